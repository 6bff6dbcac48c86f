<?xml version="1.0" encoding="UTF-8"?>
<!-- A printed checklist: one compact line per book, in the order printed, with an empty box to tick,
     the title, the authors, the year, the ISBN and the location; the column headings repeat on every
     page. Written for the HTML that the print engine lays out (tables, simple styles). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>

  <xsl:template match="/">
    <html>
      <head>
        <style type="text/css">
          body { font-family: sans-serif; font-size: 8pt; color: #000000; }
          h1 { font-size: 12pt; margin-top: 0px; margin-bottom: 0px; }
          .count { font-size: 8pt; color: #555555; margin-top: 0px; margin-bottom: 6px; }
          th { font-weight: bold; text-align: left; background-color: #e6e6e6; }
          .box { width: 10px; }
          .title { font-weight: bold; }
          .number { text-align: right; }
        </style>
      </head>
      <body>
        <h1>Checklist</h1>
        <p class="count"><xsl:value-of select="count(bookinfo/booklist/book)"/> books</p>
        <table width="100%" border="1" cellspacing="0" cellpadding="2"
               style="border-collapse: collapse; border-color: #999999; border-style: solid;">
          <thead>
            <tr>
              <th class="box" width="14"></th>
              <th width="4%" class="number">#</th>
              <th width="35%">Title</th>
              <th width="22%">Author</th>
              <th width="6%">Year</th>
              <th width="13%">ISBN</th>
              <th width="20%">Location</th>
            </tr>
          </thead>
          <xsl:apply-templates select="bookinfo/booklist/book"/>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="book">
    <xsl:variable name="main" select="mainsection"/>
    <tr>
      <td class="box"></td>
      <td class="number"><xsl:value-of select="position()"/></td>
      <td>
        <span class="title"><xsl:value-of select="$main/title"/></span>
        <xsl:if test="$main/subtitle">: <xsl:value-of select="$main/subtitle"/></xsl:if>
      </td>
      <td>
        <xsl:for-each select="$main/credits/credit[not(role) or role = 'Author']">
          <xsl:if test="position() > 1">; </xsl:if>
          <xsl:value-of select="person/displayname"/>
        </xsl:for-each>
      </td>
      <td><xsl:value-of select="publicationdate/year"/></td>
      <td><xsl:value-of select="isbn"/></td>
      <td><xsl:value-of select="location/displayname"/></td>
    </tr>
  </xsl:template>
</xsl:stylesheet>
