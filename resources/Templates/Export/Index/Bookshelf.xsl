<?xml version="1.0" encoding="UTF-8"?>
<!-- Bookshelf: an index page of the exported books. Cards with the cover or thumbnail on wide screens,
     a compact list on a phone, light and dark schemes, and a search box that narrows the books as one
     types (title, authors, series, genres, ISBN). Without script every book shows.
     Parameters: details (pages per book exist), absolutelinks (pictures stay where they are),
     thumbnails (images/<id>t.jpg exist). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" doctype-system="about:legacy-compat"/>

  <xsl:param name="details" select="0"/>
  <xsl:param name="absolutelinks" select="0"/>
  <xsl:param name="thumbnails" select="0"/>

  <xsl:variable name="books" select="bookinfo/booklist/book"/>

  <xsl:template match="/">
    <html lang="en">
      <head>
        <meta charset="UTF-8"/>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title>Books</title>
        <style>
          :root { color-scheme: light dark; --bg: #fbfaf7; --fg: #222; --dim: #6b6b6b; --card: #fff; --line: #e4e0d8; --accent: #8a4b14; }
          @media (prefers-color-scheme: dark) {
            :root { --bg: #1b1b1d; --fg: #e8e6e3; --dim: #a3a09b; --card: #26262a; --line: #3a3a40; --accent: #e0a464; }
          }
          * { box-sizing: border-box; }
          body { margin: 0; padding: 1rem; background: var(--bg); color: var(--fg); font: 15px/1.4 system-ui, sans-serif; }
          header { display: flex; flex-wrap: wrap; gap: .75rem; align-items: baseline; margin-bottom: 1rem; }
          h1 { margin: 0; font-size: 1.5rem; }
          #search { flex: 1 1 14rem; max-width: 28rem; padding: .45rem .6rem; border: 1px solid var(--line); border-radius: 6px; background: var(--card); color: var(--fg); font: inherit; }
          #count { color: var(--dim); }
          ul.shelf { list-style: none; margin: 0; padding: 0; display: grid; grid-template-columns: repeat(auto-fill, minmax(150px, 1fr)); gap: 1rem; }
          li.book { background: var(--card); border: 1px solid var(--line); border-radius: 8px; padding: .6rem; }
          li.book[hidden] { display: none; }
          .cover { display: block; width: 100%; aspect-ratio: 2 / 3; object-fit: contain; background: var(--line); border-radius: 4px; margin-bottom: .4rem; }
          .nocover { display: flex; align-items: center; justify-content: center; width: 100%; aspect-ratio: 2 / 3; background: var(--line); color: var(--dim); border-radius: 4px; margin-bottom: .4rem; font-size: 2rem; }
          .title { font-weight: 600; }
          .title a { color: var(--accent); text-decoration: none; }
          .title a:hover { text-decoration: underline; }
          .authors, .series { color: var(--dim); font-size: .9em; }
          @media (max-width: 600px) {
            body { padding: .5rem; }
            ul.shelf { display: block; }
            li.book { display: flex; gap: .6rem; align-items: center; border-radius: 0; border-width: 0 0 1px 0; padding: .45rem .2rem; background: transparent; }
            .cover, .nocover { width: 40px; min-width: 40px; margin: 0; font-size: 1rem; }
          }
        </style>
      </head>
      <body>
        <header>
          <h1>Books</h1>
          <input id="search" type="search" placeholder="Search title, author, series, genre, ISBN" aria-label="Search"/>
          <span id="count"><xsl:value-of select="concat(count($books), ' of ', count($books), ' books')"/></span>
        </header>
        <ul class="shelf">
          <xsl:apply-templates select="$books"/>
        </ul>
        <script>
          (function () {
            var box = document.getElementById('search');
            var count = document.getElementById('count');
            var books = Array.prototype.slice.call(document.querySelectorAll('li.book'));
            function narrow() {
              var words = box.value.toLowerCase().split(/\s+/).filter(function (w) { return w.length; });
              var shown = 0;
              books.forEach(function (book) {
                var text = (book.getAttribute('data-search') || '').toLowerCase();
                var match = words.every(function (w) { return text.indexOf(w) !== -1; });
                book.hidden = !match;
                if (match) shown++;
              });
              count.textContent = shown + ' of ' + books.length + ' books';
            }
            box.addEventListener('input', narrow);
          })();
        </script>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="book">
    <xsl:variable name="main" select="mainsection"/>
    <li class="book">
      <xsl:attribute name="data-search">
        <xsl:value-of select="$main/title"/><xsl:text> </xsl:text>
        <xsl:for-each select="$main/credits/credit"><xsl:value-of select="person/displayname"/><xsl:text> </xsl:text></xsl:for-each>
        <xsl:value-of select="$main/series/displayname"/><xsl:text> </xsl:text>
        <xsl:for-each select="genres/genre"><xsl:value-of select="displayname"/><xsl:text> </xsl:text></xsl:for-each>
        <xsl:value-of select="isbn"/>
      </xsl:attribute>
      <xsl:call-template name="picture"/>
      <div>
        <div class="title">
          <xsl:choose>
            <xsl:when test="$details = 1"><a href="{id}.html"><xsl:value-of select="$main/title"/></a></xsl:when>
            <xsl:otherwise><xsl:value-of select="$main/title"/></xsl:otherwise>
          </xsl:choose>
        </div>
        <xsl:if test="$main/credits/credit">
          <div class="authors">
            <xsl:for-each select="$main/credits/credit[role = 'Author']">
              <xsl:value-of select="person/displayname"/><xsl:if test="position() != last()">, </xsl:if>
            </xsl:for-each>
          </div>
        </xsl:if>
        <xsl:if test="$main/series/displayname">
          <div class="series"><xsl:value-of select="$main/series/displayname"/></div>
        </xsl:if>
      </div>
    </li>
  </xsl:template>

  <!-- The thumbnail when made, else the cover: where it lies (Local) or its copy in "images". -->
  <xsl:template name="picture">
    <xsl:choose>
      <xsl:when test="$thumbnails = 1 and coverfront">
        <img class="cover" src="images/{id}t.jpg" alt="" loading="lazy"/>
      </xsl:when>
      <xsl:when test="coverfront and $absolutelinks = 1">
        <img class="cover" src="file://{coverfront}" alt="" loading="lazy"/>
      </xsl:when>
      <xsl:when test="coverfront">
        <xsl:variable name="extension">
          <xsl:call-template name="extension"><xsl:with-param name="name" select="coverfront"/></xsl:call-template>
        </xsl:variable>
        <img class="cover" src="images/{id}f{$extension}" alt="" loading="lazy"/>
      </xsl:when>
      <xsl:otherwise><span class="nocover"><xsl:value-of select="substring(mainsection/title, 1, 1)"/></span></xsl:otherwise>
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
