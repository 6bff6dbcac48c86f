// The table exports without a window: the exact bytes of delimited text and of the HTML table, the
// stored choices, the preview, and what happens when the file cannot be written or the user says No.

#include "QtPrinters.h"
#include "book/cBookData.h"
#include "export/cExport.h"
#include "model/cData_FieldRefs.h"
#include "model/cXmlDocument.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/tree.h>

namespace {

class ExportTest : public ::testing::Test {
protected:
    // Stands in for message boxes: infos, questions and errors are recorded as text. With no
    // answer queued, the overwrite question counts as No, and the failure test relies on that.
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    // Must stay declared before Columns, because members are initialised in declaration order and
    // Columns is built from Root.get().
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TDataRefList Items;
    TColumnFieldRefList Columns{Root.get(), ikMain};

    void SetUp() override
    {
        // Installed before any run so that every report an exporter makes lands in Messages.
        SetMessenger(&Messages);
        // An empty factory matches the window-less runs these tests make.
        SetProgressWindowFactory({});
        // Column order fixes field order on each line: title first, then notes, as in "A,
        // B";"120".
        Columns.AddField(Root->FieldByID(bfTitle), 100);
        Columns.AddField(Root->FieldByID(bfNotes), 100);
    }
    void TearDown() override
    {
        SetMessenger(nullptr);
        // Cleared here as well, because a failed ASSERT between setting and clearing the hook in a
        // test would otherwise leave it installed for later tests.
        TAtomicFile::SetFaultHookForTesting({});
    }
    // The book is made by Root's item collection and only referenced from Items, which is the list
    // the exporter walks.
    TBook* NewBook(const QString& title, const QString& notes = QString())
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->MainSection->Title = title;
        book->MainSection->EditRare().Notes = notes;
        Items.Add(book);
        return book;
    }
    // The exporter keeps pointers to the fixture's list and columns, so the fixture must outlive
    // the run. The file name is resolved inside the temporary folder.
    void Attach(TExport& exporter, const QString& name = QStringLiteral("out.txt"))
    {
        exporter.Items = &Items;
        exporter.Columns = &Columns;
        exporter.FileName = Dir.filePath(name);
    }
    // An unreadable file yields "<missing>" rather than an empty array, so a file that was never
    // written cannot match an empty expectation.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// Each case exports one book with the title and notes columns and compares every byte written,
// including the closing CR LF.
TEST_F(ExportTest, DelimitedTextLinesAreWrittenExactly)
{
    // Holds one CR LF, one lone CR and one lone LF. A CR LF counts as one break, so the "spaces"
    // case gives exactly three spaces.
    const QString note2 = QStringLiteral("line1\r\nline2\rline3\nline4");
    const struct {
        const char* Why;
        QString Delimiter, Qualifier, LineBreak;
        TExportEncoding Encoding;
        QString Title, Notes;
        QByteArray Expected;
        // How many characters Windows-1252 could not hold, each written as '?'. The Omega and the
        // emoji give 2: the emoji counts once, although it takes two UTF-16 units.
        int Unencodable;
    } cases[] = {
        {"semicolon and quotes", ";", "\"", " ", TExportEncoding::Windows1252, "A, B", "120",
         "\"A, B\";\"120\"\r\n", 0},
        {"no qualifier leaves commas", ",", "", " ", TExportEncoding::Windows1252, "A, B", "120",
         "A, B,120\r\n", 0},
        {"qualifier doubled inside", ",", "\"", " ", TExportEncoding::Windows1252, "The \"Best\" Stories", "",
         "\"The \"\"Best\"\" Stories\",\"\"\r\n", 0},
        {"single quote doubled", "\t", "'", " ", TExportEncoding::Windows1252, "O'Brien", "x",
         "'O''Brien'\t'x'\r\n", 0},
        {"empty values", ";", "\"", " ", TExportEncoding::Windows1252, "", "", "\"\";\"\"\r\n", 0},
        {"markup is no concern of text", " ", "", " ", TExportEncoding::Windows1252, "A<B", "&", "A<B &\r\n",
         0},
        {"line breaks become spaces", ";", "", " ", TExportEncoding::Windows1252, "T", note2,
         "T;line1 line2 line3 line4\r\n", 0},
        {"line breaks become markers", ";", "", "\\n", TExportEncoding::Windows1252, "T", note2,
         "T;line1\\nline2\\nline3\\nline4\r\n", 0},
        {"line breaks kept as CR LF", ";", "\"", "\r\n", TExportEncoding::Windows1252, "T", note2,
         "\"T\";\"line1\r\nline2\r\nline3\r\nline4\"\r\n", 0},
        {"Windows-1252", ";", "", " ", TExportEncoding::Windows1252, "Caf\u00e9 \u20ac", "",
         "Caf\xe9 \x80;\r\n", 0},
        {"a character the code page lacks is counted", ";", "", " ", TExportEncoding::Windows1252,
         "\u03a9 \U0001F600", "", "? ?;\r\n", 2},
        {"UTF-8", ";", "", " ", TExportEncoding::Utf8, "Caf\u00e9 \u03a9", "", "Caf\xc3\xa9 \xce\xa9;\r\n",
         0},
        {"UTF-8 with BOM", ";", "", " ", TExportEncoding::Utf8Bom, "Caf\u00e9", "",
         "\xef\xbb\xbf"
         "Caf\xc3\xa9;\r\n",
         0},
    };
    for (const auto& c : cases) {
        // Emptied so that each case exports exactly one book.
        Items.Clear();
        NewBook(c.Title, c.Notes);
        TExportAscii exporter;
        // The case index (&c - cases) names the file, for example "3.txt". Each case then writes a
        // new file and no overwrite question is asked.
        Attach(exporter, QStringLiteral("%1.txt").arg(&c - cases));
        exporter.Delimiter = c.Delimiter;
        exporter.Qualifier = c.Qualifier;
        exporter.LineBreak = c.LineBreak;
        exporter.Encoding = c.Encoding;
        // Cleared so that the single-info check below sees only this case's message.
        Messages.Reset();
        ASSERT_TRUE(exporter.Run(INT_MAX, etFile)) << c.Why;
        EXPECT_EQ(Read(exporter.FileName), c.Expected) << c.Why;
        EXPECT_EQ(exporter.UnencodableCount, c.Unencodable) << c.Why;
        // Each successful run reports once. The count of unwritable characters is part of that
        // same message, not a second one.
        ASSERT_EQ(Messages.Infos.size(), 1) << c.Why;
        EXPECT_TRUE(Messages.Infos[0].startsWith(
            QStringLiteral("1 Items exported to \"%1\"").arg(exporter.FileName)));
        // Only the case with two unwritable characters may carry the notice, and its count and
        // code page appear in the text.
        EXPECT_EQ(Messages.Infos[0].contains("2 characters could not be written in Windows-1252"),
                  c.Unencodable == 2)
            << c.Why;
    }
}

TEST_F(ExportTest, HeaderRowAndPreviewOfTwentyFiveItems)
{
    // Titles are padded to two digits so that text order equals numeric order: i = 0 gives "Book
    // 99" and i = 99 gives "Book 00".
    for (int i = 0; i < 100; ++i)
        NewBook(QStringLiteral("Book %1").arg(99 - i, 2, 10, QLatin1Char('0')));
    // The ampersand is a menu mnemonic in the caption. The header line must show it stripped.
    Root->FieldByID(bfTitle)->UserName = QStringLiteral("&Name");
    TExportAscii exporter;
    // The session keeps its own column and sort lists and reads its choices under "fmExportAscii".
    // The fixture's Columns play no part here.
    TTableExportSession session(*Root, Items, ikMain, QStringLiteral("fmExportAscii"), exporter);
    session.Columns().AddField(Root->FieldByID(bfTitle), 100);
    session.SortFields().AddField(Root->FieldByID(bfTitle), 1);
    // Sorting reorders Items itself, so the preview starts at "Book 00" although the books were
    // added from "Book 99".
    session.Sort();
    exporter.IncludeFieldNames = true;
    exporter.Qualifier = QString();
    // The preview holds the header plus the first 25 items, 26 lines in all, ending at "Book 24".
    const QStringList lines = session.Preview();
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[0], "Name") << "captions lose their ampersand";
    EXPECT_EQ(lines[1], "Book 00") << "the items are sorted in place";
    EXPECT_EQ(lines[25], "Book 24");
    EXPECT_TRUE(Messages.Questions.isEmpty() && Messages.Infos.isEmpty())
        << "a preview asks and tells nothing";
    // The status counts all 100 items, not the 25 shown.
    EXPECT_EQ(session.StatusText(), "100 items to be exported");

    // A name the user gave a field is a value like any other: its qualifier characters are doubled.
    Root->FieldByID(bfTitle)->UserName = QStringLiteral("Say \"Hi\"");
    // With the qualifier back, the header caption is quoted and escaped like a value.
    exporter.Qualifier = QStringLiteral("\"");
    // value(0) gives an empty string on an empty preview, so the comparison fails instead of
    // reading out of range.
    EXPECT_EQ(session.Preview().value(0), "\"Say \"\"Hi\"\"\"");
}

TEST_F(ExportTest, HtmlTableIsWrittenExactlyWithValuesEscaped)
{
    NewBook("Tom & Jerry <script>", "line1\r\nline2");
    NewBook("Caf\u00e9 \"Noir\"", "");
    // Neither book has a subtitle. An empty cell is written as "-", and the caption reads "Sub
    // Title".
    Columns.AddField(Root->FieldByID(bfSubTitle), 100);
    TExportHTML exporter;
    Attach(exporter, "out.htm");
    ASSERT_TRUE(exporter.Run(INT_MAX, etFile));
    // Expected bytes stop at the credit link's href, so the link target is not fixed here. The
    // tail is checked on its own below.
    const QByteArray expected =
        "<HTML>\r\n<BODY>\r\n<TABLE BORDER=1>\r\n<TR ALIGN=LEFT>\r\n<TH>Title</TH>\r\n<TH>Notes</TH>\r\n"
        "<TH>Sub Title</TH>\r\n</TR>\r\n"
        "<TR ALIGN=LEFT>\r\n<TD>Tom &amp; Jerry "
        "&lt;script&gt;</TD>\r\n<TD>line1<BR>line2</TD>\r\n<TD>-</TD>\r\n</TR>\r\n"
        "<TR ALIGN=LEFT>\r\n<TD>Caf&#233; &quot;Noir&quot;</TD>\r\n<TD>-</TD>\r\n<TD>-</TD>\r\n</TR>\r\n"
        "<TR ALIGN=CENTER>\r\n<TD COLSPAN = 3><font size=1>This list has been created with <a href=\"";
    const QByteArray written = Read(exporter.FileName);
    EXPECT_TRUE(written.startsWith(expected)) << written.constData();
    EXPECT_TRUE(written.endsWith("</a></font></TD>\r\n</TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n"));
    // The emoji becomes one reference to code point 128512, not two surrogate halves. A lone CR is
    // left alone, while the CR LF above became <BR>.
    EXPECT_EQ(TExportHTML::CellText("\U0001F600 a\rb"), "&#128512; a\rb") << "lone CR stays";

    exporter.Border = false;
    exporter.CreditLine = false;
    ASSERT_TRUE(exporter.Run(1, etMemory));
    EXPECT_EQ(exporter.Lines.mid(2, 1), QStringList{"<TABLE BORDER=0>"});
    // With CreditLine off, the last data row's </TR> comes straight before the closing tags.
    EXPECT_EQ(exporter.Lines.mid(exporter.Lines.size() - 4),
              (QStringList{"</TR>", "</TABLE>", "</BODY>", "</HTML>"}));
}

TEST_F(ExportTest, FailuresNeverReportSuccessAndKeepTheOldFile)
{
    NewBook("A");
    NewBook("B");
    NewBook("C");
    TExportAscii exporter;
    Attach(exporter);
    exporter.Qualifier = QString();
    // A file that already exists forces the overwrite question. Its content "old" shows whether
    // any failed run touched it.
    QFile old(exporter.FileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // Overwrite answered No.
    EXPECT_FALSE(exporter.Run(INT_MAX, etFile));
    EXPECT_EQ(
        Messages.Questions,
        QStringList{
            QStringLiteral("File %1 already exists, do you want to overwrite it?").arg(exporter.FileName)});
    EXPECT_EQ(Read(exporter.FileName), "old");

    // The device fails after some bytes.
    Messages.Reset();
    // One Yes answers this run's overwrite question. The later runs write to names that do not
    // exist yet, so they ask nothing.
    Messages.Answers = {TMessageAnswer::Yes};
    // The hook is called with the bytes written so far. The run must fail, keep "old", give no
    // info and report one error naming the full disk.
    TAtomicFile::SetFaultHookForTesting([](qint64 written) { return written < 4; });
    EXPECT_FALSE(exporter.Run(INT_MAX, etFile));
    // Cleared at once, so the following runs write normally.
    TAtomicFile::SetFaultHookForTesting({});
    EXPECT_EQ(Read(exporter.FileName), "old");
    EXPECT_TRUE(Messages.Infos.isEmpty());
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_TRUE(Messages.Errors[0].contains("No space left on device"));

    // A folder that is not there.
    Messages.Reset();
    // The parent folder does not exist, so the file cannot be created at all and the error names
    // the full path.
    exporter.FileName = Dir.filePath("missing/out.txt");
    EXPECT_FALSE(exporter.Run(INT_MAX, etFile));
    EXPECT_EQ(Messages.Errors,
              QStringList{QStringLiteral("Could not create export file: \"%1\"").arg(exporter.FileName)});

    // Cancel after two items: what was written stays and is counted.
    Messages.Reset();
    exporter.FileName = Dir.filePath("cancel.txt");
    // Cancelling once the second item is counted still returns true. The file keeps A and B, and
    // the info reports 2.
    exporter.OnProgress = [](TProcess& process, int) {
        if (static_cast<TExport&>(process).ExportedCount == 2)
            process.Cancel();
    };
    EXPECT_TRUE(exporter.Run(INT_MAX, etFile));
    // With notes empty and no qualifier, each line is the title followed by the delimiter.
    EXPECT_EQ(Read(exporter.FileName), "A,\r\nB,\r\n");
    EXPECT_EQ(Messages.Infos,
              QStringList{QStringLiteral("2 Items exported to \"%1\"").arg(exporter.FileName)});
}

TEST_F(ExportTest, ChoicesAreStoredAndTheSpreadsheetPresetFixesTheFormat)
{
    QTemporaryDir dir;
    // A private settings file, so the stored choices never mix with the program's own preferences.
    TSettingsStore settings(dir.filePath("settings.reg"));
    TExportAsciiChoices choices;
    choices.Read(settings);
    EXPECT_EQ(choices.Encoding, int(TExportEncoding::Windows1252)) << "custom starts with Windows-1252";
    // Indices set before the preset survive storage, but the spreadsheet preset ignores them when
    // applied: the delimiter is still a comma.
    choices.Delimiter = 2;
    choices.TextQualifier = 2;
    // The preset forces UTF-8 with BOM and disables the custom controls.
    choices.SetFormat(TExportAsciiChoices::fmSpreadsheet);
    EXPECT_EQ(choices.Encoding, int(TExportEncoding::Utf8Bom));
    EXPECT_FALSE(choices.CustomControlsEnabled());
    choices.Write(settings);

    TExportAsciiChoices back;
    back.Read(settings);
    EXPECT_EQ(back.Format, TExportAsciiChoices::fmSpreadsheet);
    EXPECT_EQ(back.Delimiter, 2);
    EXPECT_EQ(back.Encoding, int(TExportEncoding::Utf8Bom));
    TExportAscii exporter;
    back.ApplyTo(exporter);
    EXPECT_EQ(exporter.Delimiter, ",");
    EXPECT_EQ(exporter.Qualifier, "\"");
    EXPECT_EQ(exporter.LineBreak, "\r\n");
    EXPECT_TRUE(exporter.IncludeFieldNames);

    // Back in custom format, the stored indices apply: 2 gives a tab delimiter and no qualifier,
    // and the encoding is Windows-1252 again.
    back.SetFormat(TExportAsciiChoices::fmCustom);
    back.ApplyTo(exporter);
    EXPECT_EQ(exporter.Delimiter, "\t");
    EXPECT_EQ(exporter.Qualifier, "");
    EXPECT_EQ(exporter.Encoding, TExportEncoding::Windows1252);

    TExportHtmlChoices html;
    html.Read(settings);
    // Defaults read from a section that was never written.
    EXPECT_EQ(html.FileName, "export.htm");
    EXPECT_TRUE(html.Border && html.IncludeLink);

    // The extension is added only when the name has none. A dot in a folder name, as in "a.b",
    // does not count, and an empty name stays empty.
    for (auto [typed, extended] : {std::pair<const char*, const char*>{"list", "list.txt"},
                                   {"list.csv", "list.csv"},
                                   {"", ""},
                                   {"/tmp/a.b/list", "/tmp/a.b/list.txt"}})
        EXPECT_EQ(WithDefaultExtension(typed, "txt"), extended) << typed;
}

TEST_F(ExportTest, XmlExportIsUtf8ThatAnXmlReaderTakesBack)
{
    NewBook("Caf\u00e9 <&> \"q\"");
    QString error;
    const QString path = Dir.filePath("books.xml");
    ASSERT_TRUE(ExportXmlFile(*Root, Items, path, &error)) << error.toStdString();
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.contains("Caf\xc3\xa9")) << "UTF-8, as the declaration says";
    // Everything from <bookinfo> on must lie on one line; only what comes before it may break.
    EXPECT_FALSE(bytes.mid(bytes.indexOf("<bookinfo>")).trimmed().contains('\n'))
        << "the document in one line";
    const TXmlDocument doc = ParseXmlSafely(bytes);
    ASSERT_TRUE(doc);
    // xmlNodeGetContent returns the decoded text in a new buffer, released with xmlFree.
    xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
    EXPECT_TRUE(QString::fromUtf8(reinterpret_cast<const char*>(text)).contains("Caf\u00e9 <&> \"q\""));
    xmlFree(text);

    // A missing folder returns false and fills the error text.
    EXPECT_FALSE(ExportXmlFile(*Root, Items, Dir.filePath("missing/books.xml"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
