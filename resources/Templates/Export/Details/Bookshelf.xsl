<?xml version="1.0" encoding="UTF-8"?>
<!-- Bookshelf: the page of one exported book, beside the Bookshelf index. The cover, every filled
     field, the contents as a table and a link back to the index; light and dark schemes.
     Parameter: absolutelinks (pictures stay where they are; otherwise they are in "images"). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>

  <xsl:param name="absolutelinks" select="0"/>

  <xsl:template match="/">
    <xsl:apply-templates select="bookinfo/booklist/book[1]"/>
  </xsl:template>

  <xsl:template match="book">
    <xsl:variable name="main" select="mainsection"/>
    <html lang="en">
      <head>
        <meta charset="UTF-8"/>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title><xsl:value-of select="$main/title"/></title>
        <style>
          :root { color-scheme: light dark; --bg: #fbfaf7; --fg: #222; --dim: #6b6b6b; --line: #e4e0d8; --accent: #8a4b14; }
          @media (prefers-color-scheme: dark) {
            :root { --bg: #1b1b1d; --fg: #e8e6e3; --dim: #a3a09b; --line: #3a3a40; --accent: #e0a464; }
          }
          body { margin: 0 auto; max-width: 60rem; padding: 1rem; background: var(--bg); color: var(--fg); font: 15px/1.45 system-ui, sans-serif; }
          a { color: var(--accent); }
          .back { display: inline-block; margin-bottom: 1rem; }
          h1 { margin: 0 0 .2rem; }
          .subtitle { color: var(--dim); margin: 0 0 1rem; }
          .top { display: flex; flex-wrap: wrap; gap: 1.5rem; align-items: flex-start; }
          .covers img { display: block; max-width: 220px; width: 100%; margin-bottom: .6rem; border-radius: 4px; }
          table { border-collapse: collapse; }
          table.fields th { text-align: left; vertical-align: top; color: var(--dim); font-weight: normal; padding: .15rem 1rem .15rem 0; white-space: nowrap; }
          table.fields td { padding: .15rem 0; }
          table.contents { width: 100%; margin-top: .5rem; }
          table.contents th, table.contents td { border-bottom: 1px solid var(--line); padding: .3rem .5rem .3rem 0; text-align: left; vertical-align: top; }
          .text { white-space: pre-wrap; }
          @media (max-width: 600px) { .covers img { max-width: 140px; } }
        </style>
      </head>
      <body>
        <a class="back" href="index.html">&#8592; All books</a>
        <h1><xsl:value-of select="$main/title"/></h1>
        <xsl:if test="$main/subtitle"><p class="subtitle"><xsl:value-of select="$main/subtitle"/></p></xsl:if>
        <div class="top">
          <xsl:if test="coverfront or coverback">
            <div class="covers">
              <xsl:if test="coverfront"><xsl:call-template name="picture">
                <xsl:with-param name="file" select="coverfront"/><xsl:with-param name="kind" select="'f'"/></xsl:call-template></xsl:if>
              <xsl:if test="coverback"><xsl:call-template name="picture">
                <xsl:with-param name="file" select="coverback"/><xsl:with-param name="kind" select="'b'"/></xsl:call-template></xsl:if>
            </div>
          </xsl:if>
          <table class="fields">
            <xsl:for-each select="$main/credits/credit[not(role = preceding-sibling::credit/role)]">
              <xsl:variable name="role" select="role"/>
              <tr><th><xsl:value-of select="$role"/></th>
                <td><xsl:for-each select="../credit[role = $role]"><xsl:value-of select="person/displayname"/>
                  <xsl:if test="position() != last()">, </xsl:if></xsl:for-each></td></tr>
            </xsl:for-each>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Series'"/>
              <xsl:with-param name="value" select="$main/series/displayname"/></xsl:call-template>
            <xsl:call-template name="number"><xsl:with-param name="label" select="'Volume'"/>
              <xsl:with-param name="value" select="volume/displayname"/></xsl:call-template>
            <xsl:call-template name="number"><xsl:with-param name="label" select="'Issue'"/>
              <xsl:with-param name="value" select="issuenr"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Publisher'"/>
              <xsl:with-param name="value" select="publisher/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Published'"/>
              <xsl:with-param name="value" select="publicationdate/date"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Edition'"/>
              <xsl:with-param name="value" select="edition/displayname"/></xsl:call-template>
            <xsl:call-template name="number"><xsl:with-param name="label" select="'Printing'"/>
              <xsl:with-param name="value" select="printing"/></xsl:call-template>
            <xsl:if test="firstedition = 'Yes'"><tr><th>First edition</th><td>Yes</td></tr></xsl:if>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Printed by'"/>
              <xsl:with-param name="value" select="printedby/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Format'"/>
              <xsl:with-param name="value" select="format/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Pages'"/>
              <xsl:with-param name="value" select="$main/pagecount"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Paper type'"/>
              <xsl:with-param name="value" select="papertype/displayname"/></xsl:call-template>
            <xsl:call-template name="number"><xsl:with-param name="label" select="'Height'"/>
              <xsl:with-param name="value" select="height"/></xsl:call-template>
            <xsl:call-template name="number"><xsl:with-param name="label" select="'Width'"/>
              <xsl:with-param name="value" select="width"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Language'"/>
              <xsl:with-param name="value" select="language/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Country'"/>
              <xsl:with-param name="value" select="country/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Original title'"/>
              <xsl:with-param name="value" select="$main/original/origtitle"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Original subtitle'"/>
              <xsl:with-param name="value" select="$main/original/origsubtitle"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Original publisher'"/>
              <xsl:with-param name="value" select="$main/original/origpublisher/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Original country'"/>
              <xsl:with-param name="value" select="$main/original/origcountry/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Original language'"/>
              <xsl:with-param name="value" select="$main/original/origlanguage/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'First published'"/>
              <xsl:with-param name="value" select="$main/original/origpublicationdate/date"/></xsl:call-template>
            <xsl:if test="genres/genre">
              <tr><th>Genre</th><td><xsl:for-each select="genres/genre"><xsl:value-of select="displayname"/>
                <xsl:if test="position() != last()">, </xsl:if></xsl:for-each></td></tr>
            </xsl:if>
            <xsl:if test="extras/extra">
              <tr><th>Extras</th><td><xsl:for-each select="extras/extra"><xsl:value-of select="displayname"/>
                <xsl:if test="position() != last()">, </xsl:if></xsl:for-each></td></tr>
            </xsl:if>
            <xsl:if test="$main/characters/character">
              <tr><th>Characters</th><td><xsl:for-each select="$main/characters/character"><xsl:value-of select="displayname"/>
                <xsl:if test="position() != last()">, </xsl:if></xsl:for-each></td></tr>
            </xsl:if>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'ISBN'"/>
              <xsl:with-param name="value" select="isbn"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Dewey'"/>
              <xsl:with-param name="value" select="dewey"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'LoC classification'"/>
              <xsl:with-param name="value" select="lccn"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Location'"/>
              <xsl:with-param name="value" select="location/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Condition'"/>
              <xsl:with-param name="value" select="condition/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Owner'"/>
              <xsl:with-param name="value" select="owner/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Store'"/>
              <xsl:with-param name="value" select="store/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Bought'"/>
              <xsl:with-param name="value" select="purchasedate/date"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Purchase price'"/>
              <xsl:with-param name="value" select="purchaseprice"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Cover price'"/>
              <xsl:with-param name="value" select="coverprice"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Current value'"/>
              <xsl:with-param name="value" select="currentprice"/></xsl:call-template>
            <xsl:if test="readit = 'Yes'"><tr><th>Read</th><td>Yes<xsl:if test="readingdate/date">, <xsl:value-of select="readingdate/date"/></xsl:if></td></tr></xsl:if>
            <xsl:if test="rare = 'Yes'"><tr><th>Rare</th><td>Yes</td></tr></xsl:if>
            <xsl:if test="incollection = 'No'"><tr><th>In collection</th><td>No</td></tr></xsl:if>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'Rating'"/>
              <xsl:with-param name="value" select="$main/myrating"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'User text 1'"/>
              <xsl:with-param name="value" select="$main/usertext1"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'User text 2'"/>
              <xsl:with-param name="value" select="$main/usertext2"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'User lookup 1'"/>
              <xsl:with-param name="value" select="$main/userlookup1/displayname"/></xsl:call-template>
            <xsl:call-template name="row"><xsl:with-param name="label" select="'User lookup 2'"/>
              <xsl:with-param name="value" select="$main/userlookup2/displayname"/></xsl:call-template>
            <xsl:if test="starts-with(url, 'http://') or starts-with(url, 'https://')">
              <tr><th>Web page</th><td><a href="{url}"><xsl:value-of select="url"/></a></td></tr>
            </xsl:if>
          </table>
        </div>
        <xsl:call-template name="text"><xsl:with-param name="label" select="'Plot'"/>
          <xsl:with-param name="value" select="$main/plot"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="label" select="'Notes'"/>
          <xsl:with-param name="value" select="$main/notes"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="label" select="'Dedication'"/>
          <xsl:with-param name="value" select="dedication"/></xsl:call-template>
        <xsl:if test="sections/section">
          <h2>Contents</h2>
          <table class="contents">
            <tr><th>#</th><th>Title</th><th>By</th></tr>
            <xsl:for-each select="sections/section">
              <tr>
                <td><xsl:value-of select="position()"/></td>
                <td><xsl:value-of select="title"/></td>
                <td><xsl:for-each select="credits/credit"><xsl:value-of select="person/displayname"/>
                  <xsl:if test="position() != last()">, </xsl:if></xsl:for-each></td>
              </tr>
            </xsl:for-each>
          </table>
        </xsl:if>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="row">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:if test="string($value) != ''">
      <tr><th><xsl:value-of select="$label"/></th><td><xsl:value-of select="$value"/></td></tr>
    </xsl:if>
  </xsl:template>

  <!-- A number that the document writes as 0 when there is none. -->
  <xsl:template name="number">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:if test="string($value) != '' and string($value) != '0'">
      <tr><th><xsl:value-of select="$label"/></th><td><xsl:value-of select="$value"/></td></tr>
    </xsl:if>
  </xsl:template>

  <xsl:template name="text">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:if test="string($value) != ''">
      <h2><xsl:value-of select="$label"/></h2>
      <p class="text"><xsl:value-of select="$value"/></p>
    </xsl:if>
  </xsl:template>

  <!-- A cover where it lies (Local) or its copy in "images" ("<id>f.jpg", "<id>b.jpg"). -->
  <xsl:template name="picture">
    <xsl:param name="file"/>
    <xsl:param name="kind"/>
    <xsl:choose>
      <xsl:when test="$absolutelinks = 1"><img src="file://{$file}" alt=""/></xsl:when>
      <xsl:otherwise>
        <xsl:variable name="extension">
          <xsl:call-template name="extension"><xsl:with-param name="name" select="$file"/></xsl:call-template>
        </xsl:variable>
        <img src="images/{id}{$kind}{$extension}" alt=""/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The part of a file name from its last full stop on; nothing without one. -->
  <xsl:template name="extension">
    <xsl:param name="name"/>
    <xsl:if test="contains($name, '.')">
      <xsl:call-template name="after-last-dot"><xsl:with-param name="name" select="substring-after($name, '.')"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
  <xsl:template name="after-last-dot">
    <xsl:param name="name"/>
    <xsl:choose>
      <xsl:when test="contains($name, '.')">
        <xsl:call-template name="after-last-dot"><xsl:with-param name="name" select="substring-after($name, '.')"/></xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="concat('.', $name)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
