<?xml version="1.0" encoding="UTF-8"?>
<!-- Printed details: one book per block with its cover, title, credits, the main facts of the edition
     and of the copy, plot and notes, and the contents as a table; each book starts on a new page.
     Written for the HTML that the print engine lays out (tables, paragraphs, simple styles). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>

  <xsl:template match="/">
    <html>
      <head>
        <style type="text/css">
          body { font-family: serif; font-size: 10pt; color: #000000; }
          h1 { font-size: 16pt; margin-top: 0px; margin-bottom: 2px; }
          .sub { font-size: 11pt; font-style: italic; margin-top: 0px; margin-bottom: 6px; }
          .credits { font-size: 11pt; margin-top: 0px; margin-bottom: 8px; }
          .label { color: #555555; padding-right: 10px; }
          h2 { font-size: 11pt; margin-top: 10px; margin-bottom: 3px; border-bottom: 1px solid #999999; }
          .text { margin-top: 0px; margin-bottom: 4px; }
          .head { font-weight: bold; background-color: #e6e6e6; }
        </style>
      </head>
      <body>
        <xsl:apply-templates select="bookinfo/booklist/book"/>
      </body>
    </html>
  </xsl:template>

  <!-- A row of the facts table, left out when the value is empty. -->
  <xsl:template name="row">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <xsl:if test="string($value) != ''">
      <tr><td class="label" valign="top"><xsl:value-of select="$name"/></td>
          <td valign="top"><xsl:value-of select="$value"/></td></tr>
    </xsl:if>
  </xsl:template>

  <xsl:template name="list">
    <xsl:param name="entries"/>
    <xsl:for-each select="$entries">
      <xsl:if test="position() > 1">, </xsl:if>
      <xsl:value-of select="displayname"/>
    </xsl:for-each>
  </xsl:template>

  <xsl:template match="book">
    <xsl:variable name="main" select="mainsection"/>
    <!-- A page break before every book but the first. -->
    <div>
      <xsl:if test="position() > 1"><xsl:attribute name="style">page-break-before: always;</xsl:attribute></xsl:if>
      <table width="100%" cellspacing="0" cellpadding="0">
        <tr>
          <td valign="top">
            <h1><xsl:value-of select="$main/title"/></h1>
            <xsl:if test="$main/subtitle"><p class="sub"><xsl:value-of select="$main/subtitle"/></p></xsl:if>
            <xsl:if test="$main/credits/credit">
              <p class="credits">
                <xsl:for-each select="$main/credits/credit">
                  <xsl:if test="position() > 1">; </xsl:if>
                  <xsl:value-of select="person/displayname"/>
                  <xsl:if test="role and role != 'Author'"> (<xsl:value-of select="role"/>)</xsl:if>
                </xsl:for-each>
              </p>
            </xsl:if>
            <table cellspacing="0" cellpadding="1">
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Series'"/>
                <xsl:with-param name="value" select="$main/series/displayname"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Publisher'"/>
                <xsl:with-param name="value" select="publisher/displayname"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Publication Date'"/>
                <xsl:with-param name="value" select="publicationdate/date"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Edition'"/>
                <xsl:with-param name="value" select="edition/displayname"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'ISBN'"/>
                <xsl:with-param name="value" select="isbn"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Format'"/>
                <xsl:with-param name="value" select="format/displayname"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Pages'"/>
                <xsl:with-param name="value" select="$main/pagecount"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Genre'"/>
                <xsl:with-param name="value"><xsl:call-template name="list">
                  <xsl:with-param name="entries" select="genres/genre"/></xsl:call-template></xsl:with-param>
              </xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Language'"/>
                <xsl:with-param name="value" select="language/displayname"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Location'"/>
                <xsl:with-param name="value" select="location/displayname"/></xsl:call-template>
              <xsl:call-template name="row"><xsl:with-param name="name" select="'Condition'"/>
                <xsl:with-param name="value" select="condition/displayname"/></xsl:call-template>
            </table>
          </td>
          <xsl:if test="coverfront">
            <td valign="top" align="right" width="160"><img src="{coverfront}" width="150"/></td>
          </xsl:if>
        </tr>
      </table>
      <xsl:if test="$main/plot">
        <h2>Plot</h2>
        <p class="text"><xsl:value-of select="$main/plot"/></p>
      </xsl:if>
      <xsl:if test="$main/notes">
        <h2>Notes</h2>
        <p class="text"><xsl:value-of select="$main/notes"/></p>
      </xsl:if>
      <xsl:if test="sections/section">
        <h2>Contents</h2>
        <table width="100%" cellspacing="0" cellpadding="2">
          <tr class="head"><td>#</td><td>Title</td><td>By</td><td align="right">Page</td></tr>
          <xsl:for-each select="sections/section">
            <tr>
              <td valign="top"><xsl:value-of select="position()"/></td>
              <td valign="top"><xsl:value-of select="title"/></td>
              <td valign="top">
                <xsl:for-each select="credits/credit">
                  <xsl:if test="position() > 1">, </xsl:if>
                  <xsl:value-of select="person/displayname"/>
                </xsl:for-each>
              </td>
              <td valign="top" align="right"><xsl:value-of select="startpage"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </xsl:if>
    </div>
  </xsl:template>
</xsl:stylesheet>
