// The details page pipeline: template loading and its error pages, parameters, escaping, the confinement
// of templates to their folder, the shipped templates, link decisions and copying dropped covers.

#include "DetailsFixture.h"
#include "views/cDetails.h"

#include <QDir>

namespace {

// Renders at 321 by 123 unless told otherwise, and turns a failed render into a visible marker so
// comparisons show it.
QString Page(TDetailsPage& page, TRootItem& root, TDataItem* item, QSize size = {321, 123})
{
    return page.Render(root, item, size).value_or(QStringLiteral("<render failed>"));
}

}  // namespace

TEST_F(DetailsTest, TheTemplateGetsThePageSizeAndItemTextStaysText)
{
    TDetailsPage page(Write("t.xsl", ProbeTemplate()));
    const QString html = Page(page, *Root, Book);
    EXPECT_TRUE(html.contains("size 321x123")) << html.toStdString();
    // The title's markup, ampersand included, arrives as escaped text.
    EXPECT_TRUE(html.contains("[&lt;b&gt;Bold&lt;/b&gt; &amp; \"Co\"]")) << html.toStdString();
}

// A missing file gives "File not found.", while text that is not XML, XML that is no stylesheet,
// and a bad XPath expression all give "Invalid content."; the error page still renders and names
// the path.
TEST_F(DetailsTest, ATemplateThatDoesNotLoadGivesTheErrorPage)
{
    const struct {
        const char* name;
        QByteArray text;  // empty: no such file
        const char* reason;
    } cases[] = {
        {"missing.xsl", {}, "File not found."},
        {"text.xsl", "this is not XML <", "Invalid content."},
        {"plain.xsl", "<html><body>not a style sheet</body></html>", "Invalid content."},
        {"broken.xsl",
         R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
              <xsl:template match="/"><xsl:value-of select="(("/></xsl:template></xsl:stylesheet>)",
         "Invalid content."},
    };
    for (const auto& c : cases) {
        // Cases without text are never written, so their file does not exist.
        const QString path = c.text.isEmpty() ? Path(c.name) : Write(c.name, c.text);
        TDetailsPage page(path);
        EXPECT_FALSE(page.HasStyleSheet()) << c.name;
        EXPECT_EQ(
            Page(page, *Root, Book),
            QStringLiteral("<HTML><BODY>Error in stylesheet %1.<br>%2</BODY></HTML>").arg(path, c.reason))
            << c.name;
    }
}

// Choosing the path already loaded returns false and keeps the old stylesheet even though the file
// changed; ReloadTemplate rereads it, and after the file is removed it gives the error page until
// another template is chosen.
TEST_F(DetailsTest, ChoosingTheSameTemplateDoesNothingAndReloadReadsItAnew)
{
    const QString path = Write("t.xsl", ProbeTemplate());
    TDetailsPage page(path);
    Write("t.xsl", ProbeTemplate("<p>edited</p>"));
    EXPECT_FALSE(page.ChooseTemplate(path));
    EXPECT_FALSE(Page(page, *Root, Book).contains("edited"));
    page.ReloadTemplate();
    EXPECT_TRUE(Page(page, *Root, Book).contains("edited"));

    QFile::remove(path);
    page.ReloadTemplate();
    EXPECT_TRUE(Page(page, *Root, Book).contains("File not found."));
    EXPECT_TRUE(page.ChooseTemplate(Write("other.xsl", ProbeTemplate())));
    EXPECT_TRUE(Page(page, *Root, Book).contains("size 321x123"));
}

// Templates are shared between users: they may read their own folder and nothing else, and write nothing.
TEST_F(DetailsTest, TemplatesReadOnlyTheirOwnFolderAndWriteNothing)
{
    // secret.xml lies above the template's folder tpl, and inside.xml lies in it.
    Write("secret.xml", "<secret>outside</secret>");
    Write("tpl/inside.xml", "<inside>beside the template</inside>");
    // The path is encoded for the file system so it can go inside the template's bytes.
    const QByteArray written = QFile::encodeName(Path("written.txt"));
    const struct {
        const char* name;
        QByteArray extra;
        const char* mustShow;     // or nullptr
        const char* mustNotShow;  // or nullptr
    } cases[] = {
        {"own folder", R"(<p><xsl:value-of select="document('inside.xml')/inside"/></p>)",
         "beside the template", nullptr},
        {"parent folder", R"(<p><xsl:value-of select="document('../secret.xml')/secret"/></p>)", nullptr,
         "outside"},
        {"file URL",
         "<p><xsl:value-of select=\"document('file://" + QFile::encodeName(Path("secret.xml"))
             + "')/secret\"/></p>",
         nullptr, "outside"},
        {"network", R"(<p><xsl:value-of select="document('http://127.0.0.1:9/x.xml')/x"/></p>)", nullptr,
         nullptr},
        {"xsl:document", R"(<xsl:document href=")" + written + R"(" method="text">x</xsl:document>)", nullptr,
         nullptr},
    };
    // The "network" case checks only that rendering goes on and writes nothing; the "xsl:document"
    // case must not create written.txt.
    for (const auto& c : cases) {
        TDetailsPage page(Write("tpl/t.xsl", ProbeTemplate(c.extra)));
        // A failed render becomes an empty page, so a mustShow check then fails.
        const QString html = page.Render(*Root, Book, {10, 10}).value_or(QString());
        if (c.mustShow) {
            EXPECT_TRUE(html.contains(c.mustShow)) << c.name << ": " << html.toStdString();
        }
        if (c.mustNotShow) {
            EXPECT_FALSE(html.contains(c.mustNotShow)) << c.name;
        }
        // Checked after every case, not only the one that asks to write.
        EXPECT_FALSE(QFile::exists(Path("written.txt"))) << c.name;
    }
}

// An external entity naming a file outside the folder must not be expanded, and an import from the
// parent folder keeps the stylesheet from loading at all.
TEST_F(DetailsTest, ImportsAndEntitiesFromOutsideTheFolderAreRefused)
{
    Write("secret.txt", "outside");
    Write("outside.xsl", ProbeTemplate());
    const QByteArray entity = R"(<?xml version="1.0"?>
<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM ")"
                              + QFile::encodeName(Path("secret.txt")) + R"(">]>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><p>&s;</p></xsl:template>
</xsl:stylesheet>)";
    TDetailsPage withEntity(Write("tpl/entity.xsl", entity));
    EXPECT_FALSE(Page(withEntity, *Root, Book).contains("outside"));

    TDetailsPage withImport(Write("tpl/import.xsl", R"(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:import href="../outside.xsl"/></xsl:stylesheet>)"));
    EXPECT_FALSE(withImport.HasStyleSheet());
}

// Every shipped .xsl, at least three of them, must load and show each listed field of the fixture
// book at 600 by 400.
TEST_F(DetailsTest, TheShippedTemplatesShowTheWholeBook)
{
    const QDir templates(QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates"));
    const QStringList names = templates.entryList({QStringLiteral("*.xsl")}, QDir::Files);
    ASSERT_GE(names.size(), 3);
    for (const QString& name : names) {
        TDetailsPage page(templates.filePath(name));
        ASSERT_TRUE(page.HasStyleSheet()) << name.toStdString();
        const QString html = Page(page, *Root, Book, {600, 400});
        for (const char* text :
             {"&lt;b&gt;Bold&lt;/b&gt; &amp;", "There and Back Again", "J.R.R. Tolkien", "Douglas Anderson",
              "Middle-earth", "Allen &amp; Unwin", "1995", "9780261102217", "Fine", "Shelf 3", "Fantasy",
              "Orig Title", "Chapter Two", "Writer of Chapter One", "Ann Reader", "Signed", "A dragon.",
              "cover.png", "https://example.org/hobbit"})
            EXPECT_TRUE(html.contains(QLatin1String(text))) << name.toStdString() << " lacks " << text;
        // The title's markup must never reach the page unescaped.
        EXPECT_FALSE(html.contains("<b>Bold</b>")) << name.toStdString();
    }
}

// Web links (any case of the scheme) and mailto open at once, dummy.html is ignored, and local
// documents need confirmation; other schemes, script links, executables, desktop files, network
// shares, Windows paths and /bin/sh are refused.
TEST_F(DetailsTest, LinksOpenDirectlyOnlyForWebAndMail)
{
    const QString base = Dir.path();
    Write("run.sh", "#!/bin/sh\n");
    QFile::setPermissions(Path("run.sh"), QFile::ReadOwner | QFile::ExeOwner);
    Write("notes.pdf", "%PDF");
    Write("trap.pdf", "%PDF");
    // trap.pdf has an executable bit, so it is refused despite its .pdf suffix.
    QFile::setPermissions(Path("trap.pdf"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        QString href;
        TLinkAction action;
    } cases[] = {
        {"dummy.html", TLinkAction::Ignore},
        {"https://example.org/a?b=1#c", TLinkAction::Open},
        {"HTTP://example.org/", TLinkAction::Open},
        {"mailto:someone@example.org", TLinkAction::Open},
        {"notes.pdf", TLinkAction::Confirm},
        {"file://" + Path("notes.pdf"), TLinkAction::Confirm},
        {Path("cover.JPG"), TLinkAction::Confirm},
        {"ftp://example.org/file", TLinkAction::Refuse},
        {"javascript:alert(1)", TLinkAction::Refuse},
        {"JavaScript:void(0)", TLinkAction::Refuse},
        {"run.sh", TLinkAction::Refuse},
        {"trap.pdf", TLinkAction::Refuse},
        {"file:///usr/share/applications/x.desktop", TLinkAction::Refuse},
        {"\\\\server\\share\\setup.exe", TLinkAction::Refuse},
        {"C:\\Windows\\evil.hta", TLinkAction::Refuse},
        {"/bin/sh", TLinkAction::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideLink(c.href, base).Action, c.action) << c.href.toStdString();
    // A relative href is resolved against base into a local file URL.
    EXPECT_EQ(DecideLink("notes.pdf", base).Target, QUrl::fromLocalFile(Path("notes.pdf")));
}

// CopyCoverToFolder returns the path the cover is linked to, which is not always a new copy.
TEST_F(DetailsTest, ACopiedCoverNeverSilentlyReplacesAnotherPicture)
{
    const QString folder = Path("Images");
    const QString existing = Picture("Images/cover.jpg", 10, 10, qRgb(1, 2, 3));
    // The bytes of the existing picture are kept to prove later that a "No" leaves it untouched.
    const QByteArray before = [&] {
        QFile f(existing);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString other = Picture("Downloads/cover.jpg", 20, 20, qRgb(200, 0, 0));
    const QString same = Picture("Same/cover.jpg", 10, 10, qRgb(1, 2, 3));
    const QString fresh = Picture("Downloads/new.jpg", 5, 5);

    // A file already in the folder, or one with the same content, is linked to the copy there, and
    // a new name is copied; none of these asks a question.
    EXPECT_EQ(CopyCoverToFolder(existing, folder), existing);  // already there: linked, not copied
    EXPECT_EQ(CopyCoverToFolder(same, folder), existing);      // identical: linked to the copy there
    EXPECT_EQ(CopyCoverToFolder(fresh, folder), QDir(folder).filePath("new.jpg"));
    EXPECT_TRUE(Messages.Questions.isEmpty());

    // A different picture of that name: "No" (the default) keeps the old one and copies under a free name.
    EXPECT_EQ(CopyCoverToFolder(other, folder), QDir(folder).filePath("cover (2).jpg"));
    ASSERT_EQ(Messages.Questions.size(), 1);
    EXPECT_TRUE(Messages.Questions[0].contains("cover (2).jpg"));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);

    // A queued "Yes" overwrites the existing cover with the 20 by 20 picture.
    Messages.Answers.push_back(TMessageAnswer::Yes);
    EXPECT_EQ(CopyCoverToFolder(other, folder), existing);
    EXPECT_EQ(QImage(existing).size(), QSize(20, 20));
}

// A file that is not a picture is refused and leaves the front image unchanged; a picture becomes
// the front image and gets a thumbnail.
TEST_F(DetailsTest, LinkingACoverSetsPictureAndThumbnailOnlyForPictures)
{
    const QString picture = Picture("p.png", 64, 32);
    const QString text = Write("p.txt", "not a picture");
    EXPECT_FALSE(LinkFrontCover(*Book, text));
    EXPECT_NE(Book->GetFrontImage(), text);
    EXPECT_TRUE(LinkFrontCover(*Book, picture));
    EXPECT_EQ(Book->GetFrontImage(), picture);
    EXPECT_TRUE(Book->HasThumbnail());
}

// The saved XML starts with the declaration and the bookinfo doctype, with nothing between them,
// and the title stays escaped.
TEST_F(DetailsTest, SavedXmlIsTheItemsCollectionXmlWithoutStyleSheet)
{
    const QByteArray xml = ItemXmlText(*Root, Book);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>\n<!DOCTYPE bookinfo>"));
    EXPECT_TRUE(xml.contains("&lt;b&gt;Bold&lt;/b&gt;"));
}

namespace {

// The page lists every loan of the book, oldest first, returned ones too; "Save as XML" keeps only the
// current loan.
TEST_F(DetailsTest, ThePageShowsTheLoanHistoryOldestFirst)
{
    // Two returned loans are added newest first with earlier dates than the fixture's open loan,
    // so the page must sort by date and not by order of adding.
    for (const auto& [day, notes] : {std::pair{44000, "second"}, {43000, "first"}}) {
        auto* loan = static_cast<TLoanInfo*>(Root->Loans->NewItem());
        loan->SetItem(Book);
        loan->LoanDate = day;
        loan->SetReturnDate(day + 20);
        loan->Notes = QString::fromLatin1(notes);
    }
    Book->CurrentLoan->Notes = "open";
    TDetailsPage page(Write("t.xsl", ProbeTemplate(R"(<xsl:for-each select="//book/loanhistory/loan">
      <p>loan <xsl:value-of select="loannotes"/></p></xsl:for-each>)")));
    const QString html = Page(page, *Root, Book);
    const qsizetype first = html.indexOf("loan first"), second = html.indexOf("loan second"),
                    open = html.indexOf("loan open");
    EXPECT_TRUE(first >= 0 && first < second && second < open) << html.toStdString();
    // Exactly three loans: the current loan is not listed twice.
    EXPECT_EQ(html.count("<p>loan "), 3);
    // Saving keeps the open loan but neither the history nor the returned loans.
    const QByteArray saved = ItemXmlText(*Root, Book);
    EXPECT_FALSE(saved.contains("loanhistory") || saved.contains("second")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<loannotes>open</loannotes>"));
}

}  // namespace
