// Every question the program asks, answered with Return in the real message box: the answer taken is
// the one that changes and exposes nothing.

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/cInternetConnection.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "edit/cItemCommands.h"
#include "edit/cItemEdit.h"
#include "online/LoopbackServer.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cDetails.h"
#include "views/fDetails.h"
#include "views/fMain.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Asks each question once and checks that pressing Return leaves everything as it was. Each case
// builds its own objects, raises the question, and returns from AskAndKeep whether the state is
// unchanged. The loop reinstalls a modal hook for each case; the hook records the box's default
// button and presses Return on the real message box. It then checks that exactly one box appeared
// and that its default matched. Bytes reads a whole file, or returns an empty array if the file
// cannot be opened, so that a picture can be compared before and after. A loopback server serves
// the version file that triggers the update question.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(Questions, ReturnTakesTheSafeAnswer)
{
    QTemporaryDir dir;
    // Writes an 8×8 solid picture, creating any missing folders, and returns its path.
    auto picture = [&](const QString& name, QRgb colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path);
        return path;
    };
    // Makes the start-up check due now, so that it reaches the server.
    Prefs().NrDaysBetweenUpdateChecks = 0;
    Prefs().LastUpdateCheck = 0;
    TLoopbackServer server;
    server.On("/versioninfo.txt", {200, "LatestVersion=99.0\r\nLatestBuild=1\r\n"});

    const struct {
        const char* Question;
        QMessageBox::StandardButton Default;
        std::function<bool()> AskAndKeep;  // asks the question; whether everything stayed as it was
    } cases[] = {
        {"a dropped cover over another picture", QMessageBox::No,
         [&] {
             const QString kept = picture("Images/cover.png", qRgb(1, 2, 3));
             const QByteArray before = Bytes(kept);
             const auto copied =
                 CopyCoverToFolder(picture("Drop/cover.png", qRgb(200, 0, 0)), dir.filePath("Images"));
             // Declining must still copy the dropped picture, but under a new name, leaving the
             // old file's bytes untouched.
             return copied && *copied != kept && Bytes(kept) == before;
         }},
        {"a link to a local document", QMessageBox::No,
         [&] {
             // Creates an empty file, so that the link points to a document that exists.
             QFile(dir.filePath("notes.pdf")).open(QIODevice::WriteOnly);
             TfmDetails panel{QString()};
             bool opened = false;
             // Replaces the opener, so a granted request would only set the flag.
             panel.SetUrlOpener([&](const QUrl&) { opened = true; });
             panel.OpenLink(QUrl::fromLocalFile(dir.filePath("notes.pdf")));
             return !opened;
         }},
        {"a newer version at start", QMessageBox::No,
         [&] {
             // Points the check at the loopback server; the section is erased afterwards, so no
             // later code uses it.
             Prefs().Settings().WriteString("Update", "VersionInfoURL",
                                            server.BaseURL() + "/versioninfo.txt");
             TInternetConnection connection;
             bool shown = false;
             RunStartUpdateCheck(connection, [&](const QStringList&, int) { shown = true; });
             Prefs().Settings().EraseSection("Update");
             return !shown;
         }},
        {"removing a book", QMessageBox::No,
         [&] {
             auto root = TRootItem::New<TBookRoot>();
             TDataItem* book = root->Items->NewItem();
             TItemCommands(*root).Remove({book}, true, {});
             return root->Items->Count() == 1;
         }},
        {"removing a lent book", QMessageBox::No,
         [&] {
             auto root = TRootItem::New<TBookRoot>();
             TDataItem* book = root->Items->NewItem();
             auto* loan = static_cast<TLoanInfo*>(root->Loans->NewItem());
             // Linking the loan in both directions makes the book count as lent.
             loan->SetItem(book);
             book->CurrentLoan = loan;
             TItemCommands(*root).Remove({book}, false, {});
             return root->Items->Count() == 1 && root->Loans->Count() == 1;
         }},
        {"cancelling a changed book", QMessageBox::No,
         [&] {
             auto root = TRootItem::New<TBookRoot>();
             auto* book = static_cast<TBook*>(root->Items->NewItem());
             const TItemEditSession session(*book, 1);
             // Still open, and the book as it was.
             return !session.MayCancel([](TDataItem& item,
                                          TEntryResolver&) { static_cast<TBook&>(item).Main().Title = "x"; },
                                       true)
                    && book->Main().Title.isEmpty();
         }},
        {"closing a collection never saved", QMessageBox::Cancel,
         [&] {
             TfmMain form{QString()};
             form.show();
             form.Root().Items->NewItem();
             // The new, unsaved item makes the collection changed; close() returns false while the
             // form stays open.
             return !form.close();
         }},
    };

    InstallWidgetServices();
    for (const auto& c : cases) {
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        int asked = 0;
        // The hook captures this case's counters by reference. An ASSERT failure inside it only
        // leaves the hook.
        SetModalHook([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            ++asked;
            // Reads the default button before Return is pressed, since the press closes the box.
            shownDefault = box->standardButton(box->defaultButton());
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_TRUE(c.AskAndKeep()) << c.Question;
        EXPECT_EQ(asked, 1) << c.Question;
        EXPECT_EQ(shownDefault, c.Default) << c.Question;
    }
    // Resets the global services this test and InstallWidgetServices changed.
    SetModalHook({});
    SetMessenger(nullptr);
    SetFileDialogs(nullptr);
}
