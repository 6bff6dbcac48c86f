// The web-site export without a window, through the program's own Bookshelf templates: which files each
// choice writes, the thumbnail's geometry, cover names made on Windows, that every link and picture of
// the site exists, failures, the details pages made on worker threads, and where templates are found.

#include "QtPrinters.h"
#include "book/cBookData.h"
#include "export/cExportXSL.h"
#include "model/cModelOptions.h"
#include "model/cXmlDocument.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "views/cDetails.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Templates = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates/Export/");

class ExportXslTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TDataRefList Items;
    std::unique_ptr<TScopedModelOptions> Options;

    void SetUp() override
    {
        SetMessenger(&Messages);
        SetProgressWindowFactory({});
        // A 200 x 100 black cover named as a Windows collection names it, in the image folder.
        QDir(Dir.path()).mkpath("pictures/covers");
        QImage cover(200, 100, QImage::Format_RGB32);
        cover.fill(Qt::black);
        ASSERT_TRUE(cover.save(Dir.filePath("pictures/covers/a.gif"), "PNG"));
        TModelOptions options;
        options.ImageBaseFolder = Dir.filePath("pictures") + "/";
        Options = std::make_unique<TScopedModelOptions>(options);
        TBook* first = NewBook(12, "Dune <1965> & more");
        first->FrontCover = "covers\\a.gif";
        first->URL = "javascript:alert(1)";
        NewBook(13, "No Cover");
    }
    void TearDown() override { SetMessenger(nullptr); }
    TBook* NewBook(int id, const QString& title)
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->ID = id;
        book->MainSection->Title = title;
        Items.Add(book);
        return book;
    }
    TXslExportOptions Site(bool details, bool thumbnails, bool local) const
    {
        TXslExportOptions options;
        options.Folder = Dir.filePath("site");
        options.IndexTemplate = Templates + "Index/Bookshelf.xsl";
        options.DetailsTemplate = details ? Templates + "Details/Bookshelf.xsl" : QString();
        options.Thumbnails = thumbnails;
        options.AbsoluteLinks = local;
        return options;
    }
    QStringList Written() const
    {
        QStringList files;
        QDirIterator it(Dir.filePath("site"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(Dir.filePath("site")).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

TEST_F(ExportXslTest, EachChoiceWritesItsFilesAndTheSiteHoldsTogether)
{
    const struct {
        bool Details, Thumbnails, Local;
        QStringList Files;
        const char* Message;
    } cases[] = {
        {false, false, true, {"index.html"}, "2 items have been exported succesfully."},
        {true, false, true, {"12.html", "13.html", "index.html"}, "2 items have been exported succesfully."},
        {false,
         true,
         false,
         {"images/12f.gif", "images/12t.jpg", "index.html"},
         "2 items have been exported succesfully."},
        {true,
         true,
         false,
         {"12.html", "13.html", "images/12f.gif", "images/12t.jpg", "index.html"},
         "2 items have been exported succesfully."},
    };
    for (const auto& c : cases) {
        QDir(Dir.filePath("site")).removeRecursively();
        Messages.Reset();
        TExportProcess process;
        ASSERT_TRUE(process.ExportPages(*Root, Items, Site(c.Details, c.Thumbnails, c.Local)))
            << Messages.Errors.join(' ').toStdString();
        EXPECT_EQ(Written(), c.Files);
        EXPECT_EQ(Messages.Infos, QStringList{c.Message});

        // Every relative link and picture leads to a file of the site; published pages name no local path.
        const QRegularExpression reference(R"re((?:href|src)="([^"#:]+)")re");
        for (const QString& file : Written()) {
            if (!file.endsWith(".html"))
                continue;
            QFile page(Dir.filePath("site/" + file));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(page.readAll());
            for (auto match = reference.globalMatch(html); match.hasNext();) {
                const QString target = match.next().captured(1);
                EXPECT_TRUE(QFile::exists(Dir.filePath("site/" + target)))
                    << file.toStdString() << " refers to " << target.toStdString();
            }
            if (!c.Local) {
                EXPECT_FALSE(html.contains(Dir.path())) << file.toStdString();
            }
            EXPECT_FALSE(html.contains("javascript:")) << "only web addresses become links";
            EXPECT_FALSE(html.contains("<1965>")) << "values are text, never markup";
        }
    }
    QImage thumbnail(Dir.filePath("site/images/12t.jpg"));
    ASSERT_EQ(thumbnail.size(), QSize(60, 60));
    // 60 x 30 centred at offset 15 on white.
    EXPECT_GT(qGray(thumbnail.pixel(30, 5)), 200);
    EXPECT_LT(qGray(thumbnail.pixel(30, 30)), 60);
    EXPECT_GT(qGray(thumbnail.pixel(30, 54)), 200);
}

TEST_F(ExportXslTest, ABooksPageShowsEveryFilledFieldAndNoEmptyOne)
{
    auto* book = static_cast<TBook*>(Items.Items(1));  // "No Cover", page 13.html
    auto entry = [&](const char* list, const char* name) { return Root->List(list)->FindOrAdd(name); };
    TOriginalEdition& original = book->Main().EditOriginal();
    original.OriginalTitle = "Le Titre";
    original.OriginalLanguage = entry("Language", "French");
    TBookRareValues& rare = book->EditRare();
    rare.Dedication = "For Anne";
    rare.Printing = 3;
    rare.Volume = entry("Volume", "2");
    book->EditExtras().Add(entry("Extras", "Map"));
    book->Main().EditCharacters().Add(entry("Character", "Jean Valjean"));
    book->PurchasePrice = 125000;
    book->Dewey = "843.8";
    book->ReadIt = true;
    TExportProcess process;
    ASSERT_TRUE(process.ExportPages(*Root, Items, Site(true, false, true)));
    QFile page(Dir.filePath("site/13.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* shown : {"Le Titre", "French", "For Anne", "<th>Printing</th>", "<th>Volume</th>", "Map",
                              "Jean Valjean", "12.50", "843.8", "<th>Read</th>"})
        EXPECT_TRUE(html.contains(QLatin1String(shown))) << shown;
    // The other book fills none of them: numbers stored as 0 and empty values make no row.
    QFile other(Dir.filePath("site/12.html"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QString plain = QString::fromUtf8(other.readAll());
    for (const char* hidden : {"Printing", "Height", "Width", "Original", "Extras", "Read", "Dedication"})
        EXPECT_FALSE(plain.contains(QLatin1String(hidden))) << hidden;
}

TEST_F(ExportXslTest, FailuresSayWhatFailedAndKeepWhatWasWritten)
{
    // A details template that is no style sheet: the index page stays, the job reports the failure.
    QFile broken(Dir.filePath("broken.xsl"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<html>not a template</html>");
    broken.close();
    TXslExportOptions options = Site(true, false, false);
    options.DetailsTemplate = broken.fileName();
    TExportProcess process;
    EXPECT_FALSE(process.ExportPages(*Root, Items, options));
    EXPECT_TRUE(Messages.Infos.isEmpty());
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_TRUE(Messages.Errors[0].contains(broken.fileName()));
    EXPECT_TRUE(QFile::exists(Dir.filePath("site/index.html")));

    // A cover that is gone: the site is made and the missing pictures are counted.
    Messages.Reset();
    QFile::remove(Dir.filePath("pictures/covers/a.gif"));
    EXPECT_TRUE(process.ExportPages(*Root, Items, Site(false, true, false)));
    EXPECT_EQ(Messages.Infos, QStringList{"2 items have been exported succesfully.\n"
                                          "2 pictures could not be made or copied."});

    // No index template, and a folder whose parent is missing.
    Messages.Reset();
    options = Site(false, false, false);
    options.IndexTemplate.clear();
    EXPECT_FALSE(process.ExportPages(*Root, Items, options));
    options = Site(false, false, false);
    options.Folder = Dir.filePath("missing/site");
    EXPECT_FALSE(process.ExportPages(*Root, Items, options));
    EXPECT_EQ(Messages.Errors.size(), 2);
    EXPECT_TRUE(Messages.Infos.isEmpty());

    // Cancel during the details pages: the count reached is reported.
    Messages.Reset();
    process.OnProgress = [](TProcess& job, int) { job.Cancel(); };
    EXPECT_TRUE(process.ExportPages(*Root, Items, Site(true, false, true)));
    EXPECT_EQ(Messages.Infos, QStringList{"1 items have been exported succesfully."});
}

TEST_F(ExportXslTest, DetailsPagesMadeOnWorkersAreEachItemsOwnAndStopInOrder)
{
    // A template that stops at the book with identifier 250 and declares a code page of its own.
    QFile stopping(Dir.filePath("stopping.xsl"));
    ASSERT_TRUE(stopping.open(QIODevice::WriteOnly));
    stopping.write(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="ISO-8859-1"/>
  <xsl:template match="/">
    <xsl:if test="bookinfo/booklist/book/id = 250"><xsl:message terminate="yes">stop</xsl:message></xsl:if>
    <p><xsl:value-of select="bookinfo/booklist/book/mainsection/title"/></p>
  </xsl:template>
</xsl:stylesheet>)");
    stopping.close();
    Items.Clear();
    for (int id = 100; id < 300; ++id)
        NewBook(id, QStringLiteral("Caf\u00e9 %1 <&>").arg(id));
    auto page = [this](int id) { return Dir.filePath(QStringLiteral("site/%1.html").arg(id)); };
    auto pages = [this] { return QDir(Dir.filePath("site")).entryList({"*.html"}, QDir::Files).size() - 1; };
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Every page is the one its item gets from the template alone, byte for byte.
    TXslExportOptions options = Site(true, false, true);
    TExportProcess process;
    ASSERT_TRUE(process.ExportPages(*Root, Items, options)) << Messages.Errors.join(' ').toStdString();
    EXPECT_EQ(Messages.Infos, QStringList{"200 items have been exported succesfully."});
    EXPECT_EQ(pages(), 200);
    const std::unique_ptr<TXslTemplate> details = TXslTemplate::Load(options.DetailsTemplate);
    ASSERT_TRUE(details);
    for (int i = 0; i < Items.Count(); ++i) {
        TDataItem* item = Items.Items(i);
        const TXmlDocument document = Root->WriteXMLDocument(item, options.DetailsTemplate);
        const std::optional<QByteArray> expected = details->Output(document.get(), {{"absolutelinks", 1}});
        ASSERT_TRUE(expected);
        ASSERT_EQ(read(page(item->GetID())), *expected) << item->GetID();
    }

    // Cancel after 30 pages: those 30 and no more, whatever the workers had made ahead.
    QDir(Dir.filePath("site")).removeRecursively();
    Messages.Reset();
    process.OnProgress = [](TProcess& job, int) {
        if (job.Position == 30)
            job.Cancel();
    };
    EXPECT_TRUE(process.ExportPages(*Root, Items, options));
    EXPECT_EQ(Messages.Infos, QStringList{"30 items have been exported succesfully."});
    EXPECT_EQ(pages(), 30);
    EXPECT_TRUE(QFile::exists(page(129)));

    // A template failing at the 151st book: its message, the 150 pages before stay, none after.
    QDir(Dir.filePath("site")).removeRecursively();
    Messages.Reset();
    process.OnProgress = nullptr;
    options.DetailsTemplate = stopping.fileName();
    EXPECT_FALSE(process.ExportPages(*Root, Items, options));
    EXPECT_EQ(Messages.Errors,
              QStringList{QStringLiteral("The template \"%1\" could not make the page \"%2\".")
                              .arg(stopping.fileName(), page(250))});
    EXPECT_EQ(pages(), 150);
    EXPECT_TRUE(QFile::exists(page(249)));
    // The page is written in the code page it declares.
    EXPECT_TRUE(read(page(100)).contains("Caf\xe9 100 &lt;&amp;&gt;")) << read(page(100)).toStdString();
}

TEST_F(ExportXslTest, AnIndexPageThatCannotBeWrittenOutSaysSoAndLeavesNothing)
{
    // The page goes to its file as it is made: a disk that fills up half way is an error, not a short page.
    for (int id = 100; id < 200; ++id)
        NewBook(id, QStringLiteral("Book %1").arg(id));
    TAtomicFile::SetFaultHookForTesting([](qint64 written) { return written < 8192; });
    TExportProcess process;
    EXPECT_FALSE(process.ExportPages(*Root, Items, Site(true, false, true)));
    TAtomicFile::SetFaultHookForTesting({});
    EXPECT_EQ(Messages.Errors,
              QStringList{QStringLiteral("Could not write the page \"%1\": No space left on device")
                              .arg(Dir.filePath("site/index.html"))});
    EXPECT_TRUE(Messages.Infos.isEmpty());
    EXPECT_EQ(Written(), QStringList());
}

TEST(ExportXslTemplates, TheUsersOwnTemplatesJoinTheProgramsSortedByName)
{
    QTemporaryDir program, user;
    auto put = [](const QTemporaryDir& base, const char* name) {
        QDir(base.path()).mkpath("Templates/Export/Index");
        QFile file(base.filePath(QStringLiteral("Templates/Export/Index/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    put(program, "b.xsl");
    put(program, "shared.xsl");
    put(program, "notes.txt");
    put(user, "a.xsl");
    put(user, "shared.xsl");
    const QList<TTemplateFile> files = ListTemplates(program.path(), user.path(), "Templates/Export/Index");
    QStringList names, folders;
    for (const TTemplateFile& file : files) {
        names << file.Name;
        folders << (file.Path.startsWith(user.path()) ? "user" : "program");
    }
    EXPECT_EQ(names, (QStringList{"a.xsl", "b.xsl", "shared.xsl"}));
    EXPECT_EQ(folders, (QStringList{"user", "program", "user"}));
}

}  // namespace
