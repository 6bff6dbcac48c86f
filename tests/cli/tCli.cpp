// tomekeep-cli run as its own process, the way the build and users run it: info, export-xml, build-demo,
// their errors and exit codes.

#include "book/cBookData.h"
#include "model/cXmlDocument.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/xpath.h>
#include <sys/stat.h>

namespace {

// The outcome of one run of the command: its exit code, its standard output as raw bytes so
// exports can be compared byte for byte with files, and its standard error decoded as UTF-8 so
// tests can look for messages in it.
struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QString Err;
};

// The test programs are built into <build>/tests/, the cli into <build>/bin/.
TRun RunCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tomekeep-cli"), arguments);
    // Waits at most 60 seconds. On a timeout waitForFinished returns false, and the failure is
    // recorded with EXPECT rather than ASSERT, so the caller still gets whatever output was
    // produced and its own checks report too.
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished) << "tomekeep-cli " << qPrintable(arguments.join(' ')) << " did not end";
    // A crashed process has CrashExit status, and its exit code means nothing then, so this
    // catches crashes that would otherwise show up only as a wrong code.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "tomekeep-cli crashed";
    // Output is read only after the wait. Nothing is read while the process runs, so both streams
    // come back whole in a single read.
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Gives empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one. Checks that need the file to exist test for a size above zero instead.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT inside a void helper leaves only this helper, not the calling test. The file closes, and
// is written out, when `file` goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening with WriteOnly alone replaces any earlier contents. The loops that rewrite
    // source.json and damaged.tmk for each case rely on this.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The string value of an XPath expression over the document.
QString XPath(xmlDoc* doc, const char* expression)
{
    xmlXPathContext* context = xmlXPathNewContext(doc);
    // A failed parse or evaluation gives a null result, which falls through to an empty QString
    // rather than a crash.
    xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST expression, context);
    // Casting to a string is what makes count() come back as "2" and a comparison as "true", the
    // forms the tests compare against.
    xmlChar* text = result ? xmlXPathCastToString(result) : nullptr;
    const QString value = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    // The string, the result object and the context are each freed here, in the reverse of the
    // order they were made.
    xmlFree(text);
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return value;
}

// The number after "Label: " on its own line of an info text; -1 when there is none.
int InfoNumber(const QByteArray& info, const QString& label)
{
    // The label is escaped, so it matches literally. MultilineOption lets ^ and $ match at each
    // line, so a label must take its whole line up to the colon. "Books" matches "Books: 2" but
    // not a pick-list line, and "  Author", with its two leading spaces, matches only the indented
    // pick-list line "  Author: 1", giving 1.
    const QRegularExpression line(QStringLiteral("^%1: (\\d+)$").arg(QRegularExpression::escape(label)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(info));
    // Only the first matching line counts. A missing line gives -1, so it cannot be mistaken for a
    // real count of 0.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Each test gets its own temporary folder, which is removed with the fixture, so the files one
// test writes never reach another.
class CliTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Two books by one author, the first with two stories as sections, the second lent out and with a
    // title outside Windows-1252.
    QString SmallCollection()
    {
        auto root = TRootItem::New<TBookRoot>();
        // FindOrAdd returns the same entry on each later call. The book and both stories therefore
        // share one author, and the Author list grows by exactly one, as the info test expects.
        TLookupItem* poe = root->List("Author")->FindOrAdd("Edgar Allan Poe");
        auto* tales = static_cast<TBook*>(root->Books().NewItem());
        tales->Main().Title = "Tales of the Grotesque and Arabesque";
        tales->Main().Credits.AddCredit(bfAuthor, poe);
        // Adds a genre entry that the collection did not have before, next to the built-in genres.
        tales->Genres.Add(root->List("Genre")->FindOrAdd("Gothic Tales"));
        for (const char* title : {"The Fall of the House of Usher", "William Wilson"}) {
            // These two stories are the "Sections: 2" of the info output and the section elements
            // of the XML export.
            auto* story = static_cast<TBookSection*>(tales->Sections->NewItem());
            story->Title = title;
            story->Credits.AddCredit(bfAuthor, poe);
        }
        auto* raven = static_cast<TBook*>(root->Books().NewItem());
        // The Cyrillic half of this title is what the XML round trip, the HTML character
        // references and the CSV sort are checked against.
        raven->Main().Title = QStringLiteral("The Raven — Ворон");
        raven->Main().Credits.AddCredit(bfAuthor, poe);
        raven->Main().Credits.AddCredit(bfTranslator,
                                        root->List("Translator")->FindOrAdd("Konstantin Balmont"));
        // The one loan behind "Loans: 1". It points at the second book, and that book points back
        // at it through CurrentLoan, so both sides of the link are stored.
        auto* loan = static_cast<TLoanInfo*>(root->Loans->NewItem());
        loan->SetItem(raven);
        loan->LoanedTo = root->LoanPersons->FindOrAdd("Dana Reyes");
        loan->LoanDate = DateToDayNumber(QDate(2026, 3, 1));
        raven->CurrentLoan = loan;
        root->Renumber();
        const QString path = Path("small.tmk");
        // Failure is recorded but the path is still returned. A test that goes on then fails when
        // it reads or runs the command on the file.
        EXPECT_TRUE(root->SaveToFile(path));
        return path;
    }
};

TEST_F(CliTest, InfoShowsTypeVersionsCountsAndEveryPickListInRegistryOrder)
{
    const QString collection = SmallCollection();
    const TRun run = RunCli({"info", collection});
    ASSERT_EQ(run.ExitCode, 0) << qPrintable(run.Err);
    EXPECT_TRUE(run.Err.isEmpty()) << qPrintable(run.Err);

    // The fixed header lines. The format version comes from the class itself, so a new file format
    // does not need this test to change.
    QString expected = QStringLiteral("Type: Book (Book Collection)\nFormat version: %1\nData version: 100\n"
                                      "Books: 2\nSections: 2\nLoans: 1\nPick lists:\n")
                           .arg(TRootItem::FormatVersion);
    // The expected pick-list lines are built from the same file loaded in this process. They
    // follow the order of MetaInfo's lookup-list rows and use each list's real count, built-in
    // entries included.
    auto loaded = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(loaded->LoadFromFile(collection));
    for (int i = 0; i < loaded->MetaInfo->LookupLists.Count(); ++i) {
        const TLookupListInfo* row = loaded->MetaInfo->LookupLists.Row(i);
        expected += QStringLiteral("  %1: %2\n").arg(row->Caption).arg(row->List->Count());
    }
    // The whole of standard output must match, so any extra, missing or reordered line fails here.
    EXPECT_EQ(QString::fromUtf8(run.Out), expected);
    // The entries the collection added, beside the built-in ones.
    for (const auto& [caption, count] : {std::pair{"  Author", 1},
                                         {"  Translator", 1},
                                         {"  Loaned To", 1},
                                         {"  Genre", 23},
                                         {"  Illustrator", 0}})
        EXPECT_EQ(InfoNumber(run.Out, caption), count) << caption;
}

TEST_F(CliTest, ExportXmlWritesTheSameCollectionXmlToAFileOrToStandardOutput)
{
    const QString collection = SmallCollection();
    // Given an output path, the export writes there and prints nothing. Without one it prints the
    // XML, and both must be the same bytes.
    const TRun toFile = RunCli({"export-xml", collection, Path("books.xml")});
    ASSERT_EQ(toFile.ExitCode, 0) << qPrintable(toFile.Err);
    EXPECT_TRUE(toFile.Out.isEmpty());
    const TRun toStdout = RunCli({"export-xml", collection});
    ASSERT_EQ(toStdout.ExitCode, 0) << qPrintable(toStdout.Err);
    EXPECT_EQ(toStdout.Out, ReadFile(Path("books.xml")));

    // The exported bytes must parse as XML before any XPath check can run on them.
    const TXmlDocument document = ParseXmlSafely(toStdout.Out);
    ASSERT_TRUE(document);
    xmlDoc* doc = document.get();
    // Checks only that field metadata is present, not how many fields there are.
    EXPECT_EQ(XPath(doc, "count(/bookinfo/bookmetadata/field) > 0"), "true");
    EXPECT_EQ(XPath(doc, "count(/bookinfo/booklist/book)"), "2");
    EXPECT_EQ(XPath(doc, "count(/bookinfo/booklist/book[1]/sections/section)"), "2");
    // XPath positions count from 1, so section[2] is the second story.
    EXPECT_EQ(XPath(doc, "/bookinfo/booklist/book[1]/sections/section[2]/title"), "William Wilson");
    EXPECT_EQ(XPath(doc, "/bookinfo/booklist/book[2]/mainsection/title"),
              QStringLiteral("The Raven — Ворон"));
    // The loan is exported inside its book, with the borrower's display name.
    EXPECT_EQ(XPath(doc, "/bookinfo/booklist/book[2]/loan/loanedto"), "Dana Reyes");
}

TEST_F(CliTest, ExportsWriteSpreadsheetCsvAnHtmlTableAndAWebSite)
{
    const QString collection = SmallCollection();
    // "--sort -Title" sorts by title, descending. "The Raven" sorts after "Tales…", since 'h'
    // comes after 'a', so in descending order it is the first data row, right after the quoted
    // header.
    const TRun csv = RunCli(
        {"export-csv", collection, Path("books.csv"), "--columns", "Title,Publisher", "--sort", "-Title"});
    ASSERT_EQ(csv.ExitCode, 0) << qPrintable(csv.Err);
    const QByteArray text = ReadFile(Path("books.csv"));
    EXPECT_TRUE(text.startsWith("\xef\xbb\xbf\"Title\",\"Publisher\"\r\n\"The Raven")) << text.constData();
    // Three line ends: the header and one row for each of the two books. Every line, the last
    // included, ends with CR LF.
    EXPECT_EQ(text.count("\r\n"), 3);

    const TRun html = RunCli({"export-html", collection});
    ASSERT_EQ(html.ExitCode, 0) << qPrintable(html.Err);
    EXPECT_TRUE(html.Out.startsWith("<HTML>\r\n"));
    // The Cyrillic capital that opens the second half of the title must be written as a decimal
    // character reference, not as raw bytes.
    EXPECT_TRUE(html.Out.contains("&#1042;")) << "other than ASCII as references";

    const TRun site = RunCli({"export-site", collection, Path("site")});
    ASSERT_EQ(site.ExitCode, 0) << qPrintable(site.Err);
    // The site export writes three HTML pages for the two-book collection, and its summary counts
    // the two books exported.
    EXPECT_EQ(QDir(Path("site")).entryList({"*.html"}).size(), 3);
    EXPECT_TRUE(site.Err.contains("2 items have been exported succesfully."));

    // An unknown column, an unknown encoding and a missing index template are refused as argument
    // errors with code 64, not as file errors with code 1.
    for (const QStringList& wrong :
         {QStringList{"export-csv", collection, "--columns", "No Such Field"},
          QStringList{"export-csv", collection, "--encoding", "EBCDIC"},
          QStringList{"export-site", collection, Path("site"), "--index", "none.xsl"}}) {
        const TRun run = RunCli(wrong);
        EXPECT_EQ(run.ExitCode, 64) << qPrintable(wrong.join(' '));
    }
}

// The text of page `page` of a PDF file, or of all pages (0), as pdftotext reads it; the page count and
// size as pdfinfo reports them. Empty when poppler-utils is missing.
QString PdfText(const QString& fileName, int page = 0)
{
    QProcess process;
    // -layout keeps the columns of a table on one line. -f and -l set the same page as both first
    // and last, giving one page only. "-" sends the text to standard output.
    QStringList arguments{"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    process.start("pdftotext", arguments << fileName << "-");
    // The result of the wait is ignored. If poppler-utils is missing the process never starts, and
    // the text comes out empty.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
QString PdfInfo(const QString& fileName, const QString& key)
{
    QProcess process;
    process.start("pdfinfo", {fileName});
    process.waitForFinished(30000);
    // The key is not escaped, so it must hold no regex characters. "Pages" and "Page size" hold
    // none, and the space matches itself.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    // A failed match captures an empty string, so a missing key gives "" rather than an error.
    return line.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).trimmed();
}

TEST_F(CliTest, ReportWritesTheListReportOrTheDetailsAsPdf)
{
    // GTEST_SKIP returns from the test, so nothing below runs without both tools.
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()
        || QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP()
            << "pdfinfo and pdftotext (poppler-utils, in make deps) are needed to read the PDF files";
    const QString collection = SmallCollection();

    const TRun list = RunCli({"report", collection, "--pdf", Path("list.pdf"), "--columns", "Title,Author",
                              "--sort", "-Title", "--title", "Shelf One"});
    ASSERT_EQ(list.ExitCode, 0) << qPrintable(list.Err);
    // Two books fit on one page of the list report.
    EXPECT_EQ(PdfInfo(Path("list.pdf"), "Pages"), "1");
    const QString listText = PdfText(Path("list.pdf"));
    for (const char* text : {"Shelf One", "Title", "Author", "Edgar Allan Poe"})
        EXPECT_TRUE(listText.contains(QLatin1String(text))) << text << "\n" << qPrintable(listText);
    // Descending by title puts "The Raven" before "Tales of the Grotesque". For example, the text
    // offset of the first must be lower than that of the second.
    EXPECT_LT(listText.indexOf("The Raven"), listText.indexOf("Tales of the Grotesque"))
        << "sorted descending";

    const TRun landscape = RunCli({"report", collection, "--pdf", Path("wide.pdf"), "--landscape"});
    ASSERT_EQ(landscape.ExitCode, 0) << qPrintable(landscape.Err);
    // pdfinfo reports the page size as width x height, so the first captured number is the width.
    const QRegularExpressionMatch size =
        QRegularExpression("([\\d.]+) x ([\\d.]+)").match(PdfInfo(Path("wide.pdf"), "Page size"));
    ASSERT_TRUE(size.hasMatch());
    // In landscape the page is wider than it is tall.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());

    // Ascending by title, "Tales…" comes first, so with one page per book it is on page 1 and "The
    // Raven" is on page 2.
    const TRun details = RunCli(
        {"report", collection, "--pdf", Path("details.pdf"), "--template", "Details.xsl", "--sort", "Title"});
    ASSERT_EQ(details.ExitCode, 0) << qPrintable(details.Err);
    EXPECT_EQ(PdfInfo(Path("details.pdf"), "Pages"), "2");  // a page a book, in sort order
    EXPECT_TRUE(PdfText(Path("details.pdf"), 1).contains("Tales of the Grotesque"));
    // A story title on page 1 shows that the details template lists a book's sections on that
    // book's page.
    EXPECT_TRUE(PdfText(Path("details.pdf"), 1).contains("William Wilson"));  // the contents table
    EXPECT_TRUE(PdfText(Path("details.pdf"), 2).contains("The Raven"));

    // The checklist template is named without ".xsl", unlike Details.xsl above.
    const TRun checklist =
        RunCli({"report", collection, "--pdf", Path("checklist.pdf"), "--template", "checklist"});
    ASSERT_EQ(checklist.ExitCode, 0) << qPrintable(checklist.Err);
    EXPECT_EQ(PdfInfo(Path("checklist.pdf"), "Pages"), "1");
    const QString lines = PdfText(Path("checklist.pdf"));
    // "2 books" is the checklist's count of the collection's two books.
    for (const char* text : {"Checklist", "2 books", "Title", "Tales of the Grotesque", "The Raven"})
        EXPECT_TRUE(lines.contains(QLatin1String(text))) << text << "\n" << qPrintable(lines);
}

TEST_F(CliTest, ReportRefusesWrongChoicesAndLeavesNoPartialFile)
{
    const QString collection = SmallCollection();
    // The same output path is used by every case. None of them may leave a file there, even if it
    // fails after the template or columns have been checked.
    const QString out = Path("report.pdf");
    const struct {
        QStringList Arguments;
        int ExitCode;
        const char* Error;
    } cases[] = {
        {{"report", collection, "--pdf", out, "--template", "Nothing.xsl"},
         64,
         "no print template is called"},
        {{"report", collection, "--pdf", out, "--template", "Details.xsl", "--columns", "Title"},
         64,
         "--columns is for the list report"},
        {{"report", collection, "--pdf", out, "--columns", "No Such Field"}, 64, "no book field"},
        {{"report", collection, "--landscape", "--title", "T"}, 64, "needs --pdf OUT"},
        {{"report", collection, "--pdf", Path("missing/report.pdf")}, 1, "Cannot write the file"},
        {{"report", collection, "--pdf", Path("missing/report.pdf"), "--template", "Details.xsl"},
         1,
         "Cannot write the file"},
        {{"report", collection, "--pdf", collection}, 1, "is the collection itself"},
    };
    // Argument mistakes end with code 64 and failures to write end with code 1. Each case also has
    // its own part of the error message to look for.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Arguments.join(' ')));
        const TRun run = RunCli(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Error))) << qPrintable(run.Err);
        // A refused report leaves nothing behind, not even a partly written file.
        EXPECT_FALSE(QFile::exists(out));
        // The writer must not create a missing parent folder to make room for the report.
        EXPECT_FALSE(QDir(Path("missing")).exists());
    }
    // Asking to write the report over the collection itself must leave the collection's bytes in
    // place.
    EXPECT_TRUE(ReadFile(collection).size() > 0);
}

TEST_F(CliTest, UnusableFilesFailWithCode1AndTheUsage)
{
    // Text with no collection signature, and below it an empty file: both must be rejected as "not
    // a collection file".
    WriteFile(Path("notes.txt"), "Books to buy: The Raven\n");
    WriteFile(Path("empty.tmk"), "");
    // A folder whose name ends like a collection must be reported as a folder, not opened.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.tmk"));
    // A named pipe blocks a reader until some writer opens it. The command must therefore tell it
    // apart without reading it, or the run would only end at RunCli's 60-second limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.tmk")).constData(), 0600), 0);
    QFile huge(Path("huge.tmk"));  // sparse: takes no room on the disk
    // The size is 2^30 + 1 bytes, one byte past 1024 MB. The expected message reports it as 1025
    // MB against the 1024 MB limit.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(1) << 30) + 1));
    huge.close();
    // A valid file saved from the generic root type. It loads as a collection but must be refused
    // for not holding books.
    auto generic = TRootItem::New<TRootItem>();
    ASSERT_TRUE(generic->SaveToFile(Path("objects.col")));
    const QString collection = SmallCollection();

    const struct {
        QStringList Arguments;
        const char* Message;
    } cases[] = {
        {{"info", Path("missing.tmk")}, "missing.tmk: no such file"},
        {{"export-xml", Path("missing.tmk")}, "missing.tmk: no such file"},
        {{"info", Path("notes.txt")}, "notes.txt: not a collection file"},
        {{"info", Path("empty.tmk")}, "empty.tmk: not a collection file"},
        {{"info", Path("folder.tmk")}, "folder.tmk\" is a folder, not a collection file"},
        {{"info", Path("pipe.tmk")}, "pipe.tmk\" is a device or a pipe, not a collection file"},
        {{"info", Path("huge.tmk")}, "holds 1025 MB, more than the 1024 MB a collection file may have"},
        {{"info", Path("objects.col")}, "This is not a Book database"},
        {{"export-xml", collection, Path("no-such-folder/books.xml")}, "books.xml: cannot be written"},
        {{"export-xml", collection, collection}, "is the collection itself"},
        {{"export-xml", collection, Dir.path() + "/./" + QFileInfo(collection).fileName()},
         "is the collection itself"},
    };
    // Every unusable file ends with code 1 and nothing on standard output, and standard error
    // shows the usage as well as the message.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Arguments.join(' ')));
        const TRun run = RunCli(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << qPrintable(run.Err);
        EXPECT_TRUE(run.Err.contains(QLatin1String("Usage: tomekeep-cli"))) << qPrintable(run.Err);
    }
}

TEST_F(CliTest, ADamagedCollectionShowsWhatWasRecoveredAndEndsWithCode2)
{
    // A whole small collection, cut at two points below. Twelve bytes off the end reaches only the
    // loan records, so both books survive. Thirteen bytes keeps the signature but no book.
    const QByteArray whole = ReadFile(SmallCollection());
    const struct {
        const char* what;
        qsizetype size;
        int books;
    } cases[] = {
        {"cut into the loan records at the end", whole.size() - 12, 2},
        {"cut inside the header, after the signature", 13, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same damaged file with its own cut.
        WriteFile(Path("damaged.tmk"), whole.left(c.size));

        const TRun info = RunCli({"info", Path("damaged.tmk")});
        // Code 2 marks a damaged file whose recovered part was still used, unlike code 1 for files
        // that cannot be used at all.
        EXPECT_EQ(info.ExitCode, 2);
        EXPECT_TRUE(info.Err.contains(QStringLiteral("%1 items have been recovered").arg(c.books)))
            << qPrintable(info.Err);
        // Damage is not a usage mistake, so no usage text is printed.
        EXPECT_FALSE(info.Err.contains(QLatin1String("Usage:")));
        // The info lines still appear and count only what was recovered.
        EXPECT_EQ(InfoNumber(info.Out, "Books"), c.books) << info.Out.constData();

        const TRun xml = RunCli({"export-xml", Path("damaged.tmk")});
        EXPECT_EQ(xml.ExitCode, 2);
        // The export of a damaged file still writes well-formed XML, holding the books that were
        // recovered.
        const TXmlDocument document = ParseXmlSafely(xml.Out);
        ASSERT_TRUE(document);
        EXPECT_EQ(XPath(document.get(), "count(/bookinfo/booklist/book)"), QString::number(c.books));
    }
}

TEST_F(CliTest, WrongArgumentsFailWithCode64AndTheUsage)
{
    // In order: no arguments, an unknown command, an option without a command, missing files, one
    // file too many, and build-demo without its output path.
    const QList<QStringList> cases{{},
                                   {"frobnicate"},
                                   {"--verbose"},
                                   {"info"},
                                   {"info", "a.tmk", "b.tmk"},
                                   {"export-xml"},
                                   {"export-xml", "a.tmk", "out.xml", "more"},
                                   {"build-demo", "demo-books.json"}};
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(' ')));
        const TRun run = RunCli(arguments);
        // Wrong arguments end with code 64 and print nothing on standard output.
        EXPECT_EQ(run.ExitCode, 64);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(QLatin1String("Usage: tomekeep-cli"))) << qPrintable(run.Err);
    }
}

TEST_F(CliTest, HelpNamesTheUserCommandsAndExitCodesButNotTheBuildStep)
{
    // Help is not an error: it exits with 0 and goes to standard output.
    const TRun run = RunCli({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    const QString help = QString::fromUtf8(run.Out);
    for (const char* text : {"info FILE", "export-xml FILE [OUT]", "report FILE --pdf OUT", "64"})
        EXPECT_TRUE(help.contains(QLatin1String(text))) << text;
    // The demo build step is for the build only, so help leaves it out even though it can be run.
    EXPECT_FALSE(help.contains(QLatin1String("build-demo")));
}

// ---------------------------------------------------------------------------------------------------
// The demo collection

// A source of the demo format with the given keys.
QByteArray DemoSource(const QByteArray& rest)
{
    // A comma is added only when there are more keys. DemoSource("") gives {"format":
    // "tomekeep-demo", "version": 1}, which is valid JSON, and DemoSource(R"("x": 1)") gives the
    // same object with ", "x": 1" before the closing brace.
    return QByteArray(R"({"format": "tomekeep-demo", "version": 1)") + (rest.isEmpty() ? "" : ", ") + rest
           + "}";
}

TEST_F(CliTest, TheDemoSourceBuildsReproduciblyIntoACollectionWithBooksSectionsAndLoans)
{
    // The resources folder is fixed at build time by the TOMEKEEP_RESOURCES_DIR macro.
    const QString source = QStringLiteral(TOMEKEEP_RESOURCES_DIR "/demo/demo-books.json");
    const TRun build = RunCli({"build-demo", source, Path("demo.tmk")});
    ASSERT_EQ(build.ExitCode, 0) << qPrintable(build.Err);
    // A successful build prints nothing on standard error.
    EXPECT_TRUE(build.Err.isEmpty()) << qPrintable(build.Err);

    const TRun info = RunCli({"info", Path("demo.tmk")});
    ASSERT_EQ(info.ExitCode, 0) << qPrintable(info.Err);
    // The book count is kept and compared below with the statistics total and the XML export.
    const int books = InfoNumber(info.Out, "Books");
    EXPECT_GE(books, 50);
    EXPECT_GT(InfoNumber(info.Out, "Sections"), 0);
    EXPECT_EQ(InfoNumber(info.Out, "Loans"), 2);

    // The loan list: a header line, then the loans of the state asked for.
    for (const auto& [state, lines] : {std::pair{"all", 3}, {"outstanding", 2}}) {
        // "all" gives three lines, the header and two loans. "outstanding" gives two, so one of
        // the demo's two loans is still out.
        const TRun loans = RunCli({"loans", Path("demo.tmk"), "--state", state});
        ASSERT_EQ(loans.ExitCode, 0) << qPrintable(loans.Err);
        // Trimming drops the final line end, so that split() adds no empty last row.
        const QList<QByteArray> rows = loans.Out.trimmed().split('\n');
        EXPECT_EQ(rows.size(), lines) << state;
        EXPECT_EQ(rows.value(0), "Item\tLoaned To\tLoan Date\tReturn Date\tDue Date\tLoan Notes");
    }
    // A state that the command does not know is an argument error.
    EXPECT_EQ(RunCli({"loans", Path("demo.tmk"), "--state", "late"}).ExitCode, 64);

    // The statistics: the totals, then one line per genre in use, most used first.
    const TRun stats = RunCli({"stats", Path("demo.tmk"), "--field", "Genre"});
    ASSERT_EQ(stats.ExitCode, 0) << qPrintable(stats.Err);
    const QList<QByteArray> lines = stats.Out.split('\n');
    EXPECT_EQ(lines.value(0), "# Books\t" + QByteArray::number(books));
    // indexOf gives -1 when the heading is missing. Requiring a value above 0 checks that the
    // heading exists and that the totals come before it.
    const qsizetype chart = lines.indexOf("Number of items per Genre");
    ASSERT_GT(chart, 0);
    // The second tab-separated column of the first genre line must be at least that of the next
    // one. For example, counts of 12 then 9 pass, and 9 then 12 fail. value() gives empty bytes
    // for a missing line, and those count as 0.
    EXPECT_GE(lines.value(chart + 1).split('\t').value(1).toInt(),
              lines.value(chart + 2).split('\t').value(1).toInt());
    // Title is not a field the statistics can count by, so it is refused with 64.
    EXPECT_EQ(RunCli({"stats", Path("demo.tmk"), "--field", "Title"}).ExitCode, 64);

    const TRun xml = RunCli({"export-xml", Path("demo.tmk")});
    ASSERT_EQ(xml.ExitCode, 0) << qPrintable(xml.Err);
    const TXmlDocument document = ParseXmlSafely(xml.Out);
    ASSERT_TRUE(document);
    EXPECT_EQ(XPath(document.get(), "count(/bookinfo/booklist/book)"), QString::number(books));

    // The build reruns it whenever the program changes; the same source must give the same file.
    ASSERT_EQ(RunCli({"build-demo", source, Path("again.tmk")}).ExitCode, 0);
    // The whole output file must be identical byte for byte, not only equal in content.
    EXPECT_EQ(ReadFile(Path("again.tmk")), ReadFile(Path("demo.tmk")));
}

TEST_F(CliTest, BuildDemoStoresEveryKindOfValueOfTheSource)
{
    WriteFile(Path("source.json"), DemoSource(R"(
        "series": [{"name": "Sherlock Holmes", "issues": 9, "frequency": "Irregular", "complete": true}],
        "books": [
          {"title": "The Adventures of Sherlock Holmes", "titleSort": "Adventures of Sherlock Holmes",
           "titleThe": "The", "credits": [{"role": "Author", "name": "Doyle, Arthur Conan"}],
           "series": "Sherlock Holmes", "issue": 3, "publisher": "Geddes & Grosset", "published": "2004-01",
           "isbn": "1842055062", "isbn13": "9781842055069", "pages": 189, "language": "English",
           "format": "Paperback", "genres": ["Detective Fiction", "Fiction"], "rating": 9, "notes": "Worn",
           "location": "Study", "condition": "Good",
           "sections": [
             {"title": "A Scandal in Bohemia", "credits": [{"role": "Author", "name": "Doyle, Arthur Conan"}],
              "series": "Sherlock Holmes", "originalPublished": "1891-07"},
             {"title": "The Red-Headed League", "credits": [{"role": "Author", "name": "Doyle, Arthur Conan"}]}]},
          {"title": "Don Quixote", "subtitle": "Part One",
           "credits": [{"role": "Author", "name": "Cervantes Saavedra, Miguel de"},
                       {"role": "Translator", "name": "Grossman, Edith"}],
           "isbn": "0060934344", "published": "2005-04-26", "originalTitle": "Дон Кихот",
           "originalLanguage": "Spanish", "originalPublished": "1605"}],
        "loans": [
          {"isbn": "1842055062", "to": "Lindqvist, Jonas", "lent": "2026-06-01", "days": 21,
           "returned": "2026-06-24"},
          {"isbn": "0060934344", "to": "Okafor, Adaeze", "lent": "2026-11-20", "days": 28, "notes": "Book club"}]
    )"));
    // The source holds every key the demo format knows, and the loaded collection is checked value
    // by value below.
    ASSERT_EQ(RunCli({"build-demo", Path("source.json"), Path("demo.tmk")}).ExitCode, 0);
    auto root = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(root->LoadFromFile(Path("demo.tmk")));
    ASSERT_EQ(root->Books().Count(), 2);
    TBook* holmes = root->Books().Book(0);
    TBook* quixote = root->Books().Book(1);
    // Books are numbered from 1 in the order of the source.
    EXPECT_EQ(holmes->Index, 1);
    EXPECT_EQ(quixote->Index, 2);

    const TBookSection& main = holmes->Main();
    EXPECT_EQ(main.Title, "The Adventures of Sherlock Holmes");
    EXPECT_EQ(main.TitleSort, "Adventures of Sherlock Holmes");
    EXPECT_EQ(main.RareValues.Get().TitleThe, "The");
    EXPECT_EQ(main.Rating, 9);
    EXPECT_EQ(main.PageCount, 189);
    EXPECT_EQ(main.RareValues.Get().Notes, "Worn");
    // The source does not say whether a book is in the collection, and built books are marked as
    // in it.
    EXPECT_TRUE(holmes->InCollection);
    EXPECT_EQ(holmes->IssueNr, 3);
    EXPECT_EQ(holmes->ISBN, "1842055062");
    // A "YYYY-MM" value keeps month precision, so "2004-01" reads back as "January 2004".
    EXPECT_EQ(holmes->PublicationDate.GetText(), "January 2004");
    for (const auto& [entry, name] : {std::pair{holmes->Publisher, "Geddes & Grosset"},
                                      {holmes->Language, "English"},
                                      {holmes->Format, "Paperback"},
                                      {holmes->Location, "Study"},
                                      {holmes->Condition, "Good"},
                                      {main.Series, "Sherlock Holmes"}})
        EXPECT_TRUE(entry && entry->DisplayName == name) << name;
    // Built-in entries are used, not doubled.
    EXPECT_EQ(root->List("Format")->Count(), 4);
    // The pointer found by name in the Genre list must be the book's second genre. The build
    // reuses the entry already there instead of adding a copy.
    EXPECT_EQ(root->List("Genre")->FindByName("Fiction"), holmes->Genres.Entry(1));
    EXPECT_EQ(holmes->Genres.Count(), 2);

    // The series entry is the series subtype, which carries the issue count, completeness and
    // frequency given under "series".
    auto* series = dynamic_cast<TSeriesLookupItem*>(main.Series);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->NumberOfIssues, 9);
    EXPECT_TRUE(series->Complete);
    EXPECT_EQ(series->Frequency, root->List("Frequency")->FindByName("Irregular"));

    // The stories share the book's author entry.
    ASSERT_EQ(holmes->Sections->Count(), 2);
    // Sections keep the order of the source.
    const auto* scandal = static_cast<TBookSection*>(holmes->Sections->Section(0));
    EXPECT_EQ(scandal->Title, "A Scandal in Bohemia");
    // The same author name in a section and in its book resolves to one shared entry, so the
    // pointers are equal.
    EXPECT_EQ(scandal->Credits.FirstPerson(bfAuthor), main.Credits.FirstPerson(bfAuthor));
    EXPECT_EQ(scandal->Series, main.Series);
    EXPECT_EQ(scandal->Original.Get().OriginalPublicationDate.GetText(), "July 1891");
    EXPECT_EQ(holmes->Sections->Section(1)->Title, "The Red-Headed League");

    // Persons split at the comma, particles and all.
    auto* cervantes = dynamic_cast<TPersonLookupItem*>(quixote->Main().Credits.FirstPerson(bfAuthor));
    // The name was split at the comma. The part before it, particle and all, became Name, and the
    // part after it became FirstName. The display name puts the part after the comma first, giving
    // "Miguel de Cervantes Saavedra".
    ASSERT_TRUE(cervantes);
    EXPECT_EQ(cervantes->Name, "Cervantes Saavedra");
    EXPECT_EQ(cervantes->FirstName, "Miguel de");
    EXPECT_EQ(cervantes->DisplayName, "Miguel de Cervantes Saavedra");
    TLookupItem* grossman = quixote->Main().Credits.FirstPerson(bfTranslator);
    ASSERT_TRUE(grossman);
    EXPECT_EQ(grossman->DisplayName, "Edith Grossman");
    // Two authors in all: Doyle, shared across the book and its stories, and Cervantes. The
    // translator goes to its own list.
    EXPECT_EQ(root->List("Author")->Count(), 2);
    EXPECT_EQ(quixote->Main().SubTitle, "Part One");
    EXPECT_EQ(quixote->Main().Original.Get().OriginalTitle, QStringLiteral("Дон Кихот"));
    ASSERT_TRUE(quixote->Main().Original.Get().OriginalLanguage);
    EXPECT_EQ(quixote->Main().Original.Get().OriginalLanguage->DisplayName, "Spanish");
    EXPECT_EQ(quixote->Main().Original.Get().OriginalPublicationDate.GetText(), "1605");
    // A full "YYYY-MM-DD" value gives a complete date, unlike the month-only date of the first
    // book.
    EXPECT_TRUE(quixote->PublicationDate.IsComplete());
    // A book given no "issue" gets NoIssueNr, not 0.
    EXPECT_EQ(quixote->IssueNr, NoIssueNr);

    // One loan came back, the other is still out.
    ASSERT_EQ(root->Loans->Count(), 2);
    // Loans keep the order of the source.
    const TLoanInfo* returned = root->Loans->Loan(0);
    const TLoanInfo* open = root->Loans->Loan(1);
    EXPECT_EQ(returned->Item, holmes);
    EXPECT_EQ(returned->ReturnDate, DateToDayNumber(QDate(2026, 6, 24)));
    // The returned loan is kept in the list, but the book is no longer out, so its CurrentLoan is
    // null.
    EXPECT_EQ(holmes->CurrentLoan, nullptr);
    EXPECT_EQ(open->Item, quixote);
    EXPECT_EQ(quixote->CurrentLoan, open);
    EXPECT_EQ(open->LoanDate, DateToDayNumber(QDate(2026, 11, 20)));
    // The loan's "days" becomes LoanPeriod, and a loan with no "returned" value keeps ReturnDate
    // 0.
    EXPECT_EQ(open->LoanPeriod, 28);
    EXPECT_EQ(open->ReturnDate, 0);
    EXPECT_EQ(open->Notes, "Book club");
    ASSERT_TRUE(open->LoanedTo);
    // The borrower's name was stored as "surname, first names" and is displayed with the first
    // names first.
    EXPECT_EQ(open->LoanedTo->DisplayName, "Adaeze Okafor");
}

TEST_F(CliTest, BuildDemoRefusesABrokenSourceAndNamesThePlace)
{
    // A valid book that the loan cases point to by its ISBN. Each of those cases then fails only
    // on its loan.
    const QByteArray book = R"("books": [{"title": "Emma", "isbn": "0141439580"}])";
    const struct {
        QByteArray Source;
        const char* Message;
    } cases[] = {
        {"{\"format\": \"tomekeep-demo\",", "not valid JSON"},
        {R"({"format": "tomekeep-demo", "version": 2})", "not a demo source"},
        {"[]", "not a demo source"},
        {DemoSource(R"("shelves": [])"), R"(unknown key "shelves")"},
        {DemoSource(R"("books": [{"credits": []}])"), R"(books[0]: "title" is missing)"},
        {DemoSource(R"("books": [{"title": "Emma", "ratng": 3}])"), R"(books[0]: unknown key "ratng")"},
        {DemoSource(R"("books": [{"title": "Emma", "rating": 11}])"),
         "books[0]: \"rating\" must be a whole number"},
        {DemoSource(R"("books": [{"title": "Emma", "pages": "474"}])"),
         "books[0]: \"pages\" must be a whole number"},
        {DemoSource(R"("books": [{"title": "Emma", "genres": ["Fiction", ""]}])"),
         "books[0]: \"genres\" must hold"},
        {DemoSource(
             R"("books": [{"title": "Emma", "credits": [{"role": "Baker", "name": "Austen, Jane"}]}])"),
         R"(books[0].credits[0]: "Baker" is not a credit role)"},
        {DemoSource(R"("books": [{"title": "Emma", "credits": [{"role": "Author"}]}])"),
         R"(books[0].credits[0]: "name" is missing)"},
        {DemoSource(R"("books": [{"title": "Emma", "sections": [{"title": "I", "isbn": "1"}]}])"),
         R"(books[0].sections[0]: unknown key "isbn")"},
        {DemoSource(R"("books": [{"title": "Emma", "published": "2003-02-30"}])"),
         R"("2003-02-30" is not a date)"},
        {DemoSource(R"("books": [{"title": "Emma", "published": "2003-00"}])"), R"("2003-00" is not a date)"},
        {DemoSource(R"("books": [{"title": "Emma", "published": "May 2003"}])"),
         R"("May 2003" is not a date)"},
        {DemoSource(R"("books": [{"title": "Emma", "isbn": "1"}, {"title": "Persuasion", "isbn": "1"}])"),
         "books[1]: another book has the ISBN 1"},
        {DemoSource(R"("series": [{"issues": 3}])"), R"(series[0]: "name" is missing)"},
        {DemoSource(R"("series": [{"name": "Oz", "complete": "yes"}])"),
         R"("complete" must be true or false)"},
        {DemoSource(R"("loans": [{"isbn": "0141439580", "to": "Okafor, Adaeze", "lent": "2026-01-01"}])"),
         "loans[0]: no book has the ISBN 0141439580"},
        {DemoSource(book + R"(, "loans": [{"isbn": "0141439580", "lent": "2026-01-01"}])"),
         R"(loans[0]: "to" is missing)"},
        {DemoSource(book + R"(, "loans": [{"isbn": "0141439580", "to": "A", "lent": "1/1/2026"}])"),
         R"(loans[0]: "1/1/2026" is not a date)"},
        {DemoSource(book + R"(, "loans": [{"isbn": "0141439580", "to": "A", "lent": "2026-02-01",
                                            "returned": "2026-01-01"}])"),
         "loans[0]: the book comes back before it was lent"},
        {DemoSource(book + R"(, "loans": [{"isbn": "0141439580", "to": "A", "lent": "2026-01-01"},
                                           {"isbn": "0141439580", "to": "B", "lent": "2026-02-01"}])"),
         "loans[1]: the book is already out on another loan"},
    };
    // Every broken source ends with code 1, and its message names the place, such as
    // books[0].credits[0].
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source.constData());
        WriteFile(Path("source.json"), c.Source);
        const TRun run = RunCli({"build-demo", Path("source.json"), Path("demo.tmk")});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << qPrintable(run.Err);
        // No collection is written from a source that failed its checks.
        EXPECT_FALSE(QFile::exists(Path("demo.tmk")));
    }
}

TEST_F(CliTest, BuildDemoFailsWhenTheSourceIsMissingOrTheOutputCannotBeWritten)
{
    // The smallest valid source, so that only the missing source or the unwritable output can
    // fail.
    WriteFile(Path("source.json"), DemoSource(""));
    const struct {
        QStringList Arguments;
        const char* Message;
    } cases[] = {
        {{"build-demo", Path("missing.json"), Path("demo.tmk")}, "missing.json"},
        {{"build-demo", Path("source.json"), Path("no-such-folder/demo.tmk")}, "Error writing to file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.Arguments.join(' ')));
        const TRun run = RunCli(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << qPrintable(run.Err);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Imports

namespace {

QString ImportFixture(const char* name)
{
    // The fixture folder is fixed at build time by TOMEKEEP_FIXTURES_DIR.
    return QStringLiteral(TOMEKEEP_FIXTURES_DIR "/import/") + QLatin1String(name);
}

class CliImportTest : public CliTest {
protected:
    // Runs after the base fixture has made the temporary folder, so Path() already points inside
    // it.
    void SetUp() override
    {
        // Covers go to the user's image folder: one inside the test's folder.
        ASSERT_TRUE(QDir().mkpath(Path("images")));
        // The image folder setting is written to the default settings file, which the command
        // reads. Covers saved during an import therefore land in this test's own folder, and the
        // path ends with "/".
        TSettingsStore settings(TSettingsStore::DefaultPath());
        settings.WriteString("Settings", "ImageBaseFolder", Path("images") + "/");
        ASSERT_TRUE(settings.Save());
    }
};

}  // namespace

TEST_F(CliImportTest, EachFormatIntoANewCollection)
{
    const struct {
        const char* Fixture;
        int Books;
        int Skipped;
    } cases[] = {{"goodreads.csv", 4, 0}, {"librarything.tsv", 3, 0}, {"librarything.csv", 3, 0},
                 {"tellico.tc", 2, 1},    {"tellico.xml", 2, 1},      {"semicolon-1252.csv", 3, 2}};
    // Each fixture is imported into a new collection of its own, named after it.
    for (const auto& c : cases) {
        const QString into = Path(QString::fromLatin1(c.Fixture) + ".tmk");
        const TRun run = RunCli({"import", ImportFixture(c.Fixture), "--into", into});
        ASSERT_EQ(run.ExitCode, 0) << c.Fixture << ": " << qPrintable(run.Err);
        // The summary on standard output must match exactly, with both counts and the line end.
        EXPECT_EQ(run.Out,
                  QStringLiteral("%1 books imported, %2 rows skipped\n").arg(c.Books).arg(c.Skipped).toUtf8())
            << c.Fixture;
        // The count that info reads back from the saved collection must agree with the summary.
        EXPECT_EQ(InfoNumber(RunCli({"info", into}).Out, "Books"), c.Books) << c.Fixture;
    }
    // A cover named in the fixtures is stored in the image folder that SetUp set.
    EXPECT_TRUE(QFile::exists(Path("images/3f2a9c.png")));
}

TEST_F(CliImportTest, GoodreadsBooksShowSplitNamesSeriesRatingsAndReadDates)
{
    const QString into = Path("new.tmk");
    ASSERT_EQ(RunCli({"import", ImportFixture("goodreads.csv"), "--into", into}).ExitCode, 0);
    // Four author entries. The two spellings of the same person in the additional authors collapse
    // into one entry.
    EXPECT_EQ(InfoNumber(RunCli({"info", into}).Out, "  Author"), 4);
    const TRun xml = RunCli({"export-xml", into});
    const TXmlDocument doc = ParseXmlSafely(xml.Out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(XPath(doc.get(), "count(//book)"), "4");
    // "Herbert, Frank" and "Frank Herbert" of the additional authors are one person, split.
    EXPECT_EQ(XPath(doc.get(), "count(//credit/person[firstname='Frank' and lastname='Herbert'])"), "3");
    // Checked as raw text, because these values sit in different places in the XML.
    const QByteArray text = xml.Out;
    for (const char* part : {"<title>Dune</title>", "Dune Chronicles", "<issuenr>1</issuenr>",
                             "<myrating>10</myrating>", "<readit>Yes</readit>", "2021"})
        EXPECT_TRUE(text.contains(part)) << part;
}

TEST_F(CliImportTest, ASecondImportAddsNothingAndADryRunWritesNothing)
{
    const QString into = Path("books.tmk");
    // A dry run prints the summary that a real import would print, but creates no file.
    TRun run = RunCli({"import", ImportFixture("goodreads.csv"), "--into", into, "--dry-run"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "4 books imported, 0 rows skipped\n");
    EXPECT_FALSE(QFile::exists(into));

    ASSERT_EQ(RunCli({"import", ImportFixture("goodreads.csv"), "--into", into}).ExitCode, 0);
    // Importing the same file again skips every row, because the collection already holds a book
    // with each row's ISBN.
    run = RunCli({"import", ImportFixture("goodreads.csv"), "--into", into});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "0 books imported, 4 rows skipped\n");
    EXPECT_TRUE(run.Err.contains("row 2: the collection holds a book with ISBN 0441172717"))
        << qPrintable(run.Err);
    // The second import added neither books nor authors.
    EXPECT_EQ(InfoNumber(RunCli({"info", into}).Out, "Books"), 4);
    EXPECT_EQ(InfoNumber(RunCli({"info", into}).Out, "  Author"), 4);

    // Taken before the refused imports, to show below that they leave the file untouched.
    const QByteArray before = ReadFile(into);
    // A mapping to an unknown field, an unknown format and a mapping from an unknown column are
    // all argument errors.
    const QStringList wrong[] = {{"--map", "Title=Colour"}, {"--format", "excel"}, {"--map", "Nope=Title"}};
    for (const QStringList& options : wrong) {
        run = RunCli(QStringList{"import", ImportFixture("semicolon-1252.csv"), "--into", into} + options);
        EXPECT_EQ(run.ExitCode, 64) << qPrintable(options.join(' '));
    }
    // Refused imports do not write the collection.
    EXPECT_EQ(ReadFile(into), before);
}

namespace {

// Every published CueCat scan read by the command: the ISBN-10 of the Bookland ones, the message for
// the others and for incomplete scans.
TEST(CliBarcode, EveryCueCatScanGivesItsIsbnOrTheMessage)
{
    // The table comes from the folder named by TOMEKEEP_TESTDATA. Without it the test is skipped
    // rather than failed.
    QFile table(qEnvironmentVariable("TOMEKEEP_TESTDATA") + QStringLiteral("/cuecat/cuecat-scans.tsv"));
    if (!table.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared test data cuecat/cuecat-scans.tsv is absent";
    // Skips the table's header line.
    table.readLine();
    QStringList arguments;
    QStringList expected;
    while (!table.atEnd()) {
        // chopped(1) drops the line end before the tab split. Column 1 is the scan, column 5 is
        // what the scan read as, and column 6 is the ISBN-10 if there is one.
        const QStringList row = QString::fromUtf8(table.readLine()).chopped(1).split(QLatin1Char('\t'));
        arguments << QStringLiteral("--cuecat") << row.value(1);
        // Rows with no ISBN expect the refusal message, which quotes column 5.
        expected << (row.value(6).isEmpty()
                         ? QStringLiteral("Sorry, %1 is not an ISBN barcode. Please scan the "
                                          "code that starts with 978.")
                               .arg(row.value(5))
                         : row.value(6));
    }
    // A plain digits entry is added at the end and comes back as it was given.
    arguments << QStringLiteral("--digits") << QStringLiteral("9791234567896");
    expected << QStringLiteral("9791234567896");
    // All scans go to one run, and the output must list one answer per line, in the order of the
    // arguments.
    const TRun run = RunCli(QStringList{QStringLiteral("barcode")} + arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // SkipEmptyParts drops the empty piece after the last line end.
    EXPECT_EQ(QString::fromUtf8(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    // An unknown option of the barcode command is an argument error.
    EXPECT_EQ(RunCli({QStringLiteral("barcode"), QStringLiteral("--nothing"), QStringLiteral("1")}).ExitCode,
              64);
}

}  // namespace
