// The export dialogs driven by their components' names through their entry points, with messages and
// file dialogs answered beforehand, and the main window's File > Export To commands.

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "export/fExportAsciiBase.h"
#include "export/fExportHtmlBase.h"
#include "export/fExportXSL.h"
#include "export/fProcess.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFolderTree.h"
#include "views/fMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Records a failure naming the widget when no child of that name and type exists.
template <class T>
T* Find(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// "<missing>" keeps an unwritten file from matching an empty expectation.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ExportDialogsTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    // File dialogs answered from a queue in order; the title of each dialog shown is recorded in
    // Titles.
    TQueuedFileDialogs Files;
    QTemporaryDir Dir;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TDataRefList Items;

    void SetUp() override
    {
        SetMessenger(&Messages);
        SetFileDialogs(&Files);
        // Choices stored by earlier runs would change each dialog's starting state, so the three
        // sections are erased first.
        for (const char* section : {"fmExportAscii", "fmExportHtml", "fmExportXSL"})
            Prefs().Settings().EraseSection(QLatin1String(section));
        // Added from "Book 29" down to "Book 00", so an unsorted export starts with "Book 29".
        for (int i = 0; i < 30; ++i) {
            auto* book = static_cast<TBook*>(Root->Items->NewItem());
            book->Main().Title = QStringLiteral("Book %1").arg(29 - i, 2, 10, QLatin1Char('0'));
            Items.Add(book);
        }
    }
    void TearDown() override
    {
        // The hook is cleared before the dialogs and messenger it may use.
        SetModalHook({});
        SetFileDialogs(nullptr);
        SetMessenger(nullptr);
    }
};

TEST_F(ExportDialogsTest, WhileAJobRunsOnlyItsProgressWindowTakesInput)
{
    // The job lets events through so Cancel works; the main window must not get them (a book deleted
    // during an export would leave the export a dangling item).
    QWidget owner;
    owner.show();
    TProcess process(&owner);
    TfmProcess window(process, &owner);
    // While shown, the progress window is the active modal widget, so the owner gets no input.
    window.Show();
    EXPECT_EQ(QApplication::activeModalWidget(), &window);
    // Hiding it must release the modal state, or the application would stay blocked.
    window.Hide();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ExportDialogsTest, TextExportPreviewsFollowTheChoicesAndExportWritesTheFile)
{
    QStringList preview;
    bool customEnabled = true;
    QString encoding;
    bool stayedOpen = false;
    // The hook receives each dialog shown modally and drives it by widget names.
    SetModalHook([&](QDialog& dialog) {
        auto* edFileName = Find<QLineEdit>(dialog, "edFileName");
        // With the name cleared, Export must leave the dialog open.
        edFileName->clear();
        Find<QPushButton>(dialog, "btExport")->click();
        stayedOpen = dialog.isVisible();  // an empty name does nothing
        // The combo index equals the enum value fmSpreadsheet.
        Find<QComboBox>(dialog, "cbFormat")->setCurrentIndex(TExportAsciiChoices::fmSpreadsheet);
        customEnabled = Find<QComboBox>(dialog, "cbDelimiter")->isEnabled();
        encoding = Find<QComboBox>(dialog, "cbEncoding")->currentText();
        preview = Find<QPlainTextEdit>(dialog, "mePreview")->toPlainText().split('\n');
        // Browse takes this queued answer and records the dialog title checked below.
        Files.Answers << Dir.filePath("list");
        Find<QPushButton>(dialog, "btBrowse")->click();
        edFileName->setText(Dir.filePath("list"));
        // Export adds ".txt" to "list", so the file written is list.txt.
        Find<QPushButton>(dialog, "btExport")->click();
    });
    EXPECT_EQ(TfmExportAsciiBase::Execute(nullptr, *Root, Items, ikMain), mrOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(customEnabled);
    EXPECT_EQ(encoding, "UTF-8 with BOM");
    ASSERT_EQ(preview.size(), 26) << "the header and 25 items";
    // The spreadsheet preset quotes values, so the first nine characters are the quoted title.
    EXPECT_EQ(preview[1].left(9), "\"Book 29\"") << "unsorted without sort fields";
    EXPECT_EQ(Files.Titles, QStringList{"Export to ASCII file"});
    const QByteArray written = Read(Dir.filePath("list.txt"));
    EXPECT_TRUE(written.startsWith("\xef\xbb\xbf\"")) << written.left(20).constData();
    // 31 line ends: one header line and 30 rows.
    EXPECT_EQ(written.count("\r\n"), 31);
    EXPECT_EQ(Messages.Infos,
              QStringList{QStringLiteral("30 Items exported to \"%1\"").arg(Dir.filePath("list.txt"))});
    // Export stores the choices in the program's preferences, including the extended file name.
    TExportAsciiChoices stored;
    stored.Read(Prefs().Settings());
    EXPECT_EQ(stored.Format, TExportAsciiChoices::fmSpreadsheet);
    EXPECT_EQ(stored.FileName, Dir.filePath("list.txt"));
}

TEST_F(ExportDialogsTest, HtmlExportPreviewsTheTableAndCancelWritesNothing)
{
    QString bordered, plain;
    SetModalHook([&](QDialog& dialog) {
        auto* viewer = Find<QTextBrowser>(dialog, "htPreview");
        // The HTML is taken before and after unticking the border, to show the preview redraws on
        // that change.
        bordered = viewer->toHtml();
        Find<QCheckBox>(dialog, "cbBorder")->setChecked(false);
        plain = viewer->toHtml();
        Find<QLineEdit>(dialog, "edFileName")->setText(Dir.filePath("table"));
        // Cancel writes no file, yet the changed choices are stored.
        Find<QPushButton>(dialog, "btCancel")->click();
    });
    EXPECT_EQ(TfmExportHtmlBase::Execute(nullptr, *Root, Items, ikMain), mrCancel);
    EXPECT_TRUE(bordered.contains("Book 29"));
    EXPECT_NE(bordered, plain) << "the preview follows the border";
    EXPECT_FALSE(QFile::exists(Dir.filePath("table.htm")));
    TExportHtmlChoices stored;
    stored.Read(Prefs().Settings());
    EXPECT_FALSE(stored.Border) << "the choices are kept on Cancel too";
}

TEST_F(ExportDialogsTest, SiteExportOffersTheTemplatesAndWritesTheSite)
{
    // Templates in the user's folder are listed by the dialog. An existing copy is removed first
    // because QFile::copy does not overwrite.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const char* kind : {"Index", "Details"}) {
        const QString folder = user + QStringLiteral("/Templates/Export/") + kind;
        QDir().mkpath(folder);
        QFile::remove(folder + "/Bookshelf.xsl");
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Templates/Export/") + kind + "/Bookshelf.xsl",
                        folder + "/Bookshelf.xsl"));
    }
    QStringList details;
    SetModalHook([&](QDialog& dialog) {
        auto* cbDetails = Find<QComboBox>(dialog, "cbDetails");
        for (int i = 0; i < cbDetails->count(); ++i)
            details << cbDetails->itemText(i);
        Find<QComboBox>(dialog, "cbIndex")->setCurrentText("Bookshelf.xsl");
        cbDetails->setCurrentText("Bookshelf.xsl");
        Files.Answers << Dir.filePath("site");
        Find<QPushButton>(dialog, "btBrowse")->click();
        Find<QPushButton>(dialog, "btExport")->click();
    });
    EXPECT_EQ(TfmExportXSL::Execute(nullptr, *Root, Items, ikMain), mrOK);
    EXPECT_EQ(details.value(0), "<none>");
    EXPECT_TRUE(details.contains("Bookshelf.xsl"));
    EXPECT_EQ(Files.Titles, QStringList{"Select folder for exported files"});
    EXPECT_TRUE(QFile::exists(Dir.filePath("site/index.html")));
    // 31 pages: the index plus one per book.
    EXPECT_EQ(QDir(Dir.filePath("site")).entryList({"*.html"}).size(), 31);
    EXPECT_EQ(Messages.Infos, QStringList{"30 items have been exported succesfully."});
    EXPECT_EQ(Prefs().Settings().ReadString("fmExportXSL", "Details Template", QString()), "Bookshelf.xsl");
}

TEST_F(ExportDialogsTest, MainWindowExportMenuFollowsTheSelection)
{
    Prefs().NrDaysBetweenUpdateChecks = -1;
    Prefs().Settings().EraseSection(QStringLiteral("fmMain"));
    // Saved and loaded, so the window opens a collection read from a file. The é checks UTF-8 in
    // the XML later.
    const QString file = Dir.filePath("books.tmk");
    static_cast<TBook*>(Root->Items->Items(0))->Main().Title = QStringLiteral("Caf\u00e9");
    ASSERT_TRUE(Root->SaveToFile(file));
    ASSERT_TRUE(Root->LoadFromFile(file));
    Items.Clear();
    // The window takes Root by move; Root is empty afterwards and is not used again.
    TfmMain window(std::move(Root));
    window.show();
    window.Folders().ResetView();

    auto* exportTo = window.findChild<QMenu*>("miExportTo");
    ASSERT_NE(exportTo, nullptr);
    QStringList submenus;
    for (QAction* action : exportTo->actions())
        submenus << action->text();
    // Texts keep their & mnemonics.
    EXPECT_EQ(submenus, (QStringList{"&Text", "&HTML Table", "&XML", "X&SL"}));
    auto action = [&](const char* name) { return window.findChild<QAction*>(QLatin1String(name)); };
    const char* selected[] = {"acExportAsciiSelectedItems", "acExportHtmlSelectedItems",
                              "acExportXMLSelectedItems", "acExportXSLSelectedItems"};
    window.Folders().ResetView();
    auto* list = Find<QTreeView>(window, "lvMain");
    // The actions for selected items follow the list's selection: disabled with none selected,
    // enabled once all are selected.
    list->clearSelection();
    for (const char* name : selected)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    list->selectAll();
    for (const char* name : selected)
        EXPECT_TRUE(action(name)->isEnabled()) << name;

    // The XML of the entire collection, in UTF-8, and the name proposed again next time.
    Files.Answers << Dir.filePath("books.xml");
    action("acExportXMLAllItems")->trigger();
    EXPECT_TRUE(Read(Dir.filePath("books.xml")).contains("Caf\xc3\xa9"));
    EXPECT_EQ(Files.Titles, QStringList{"Save Details"});
}

}  // namespace
