/*
 * Supplies the book program's parts of the shared main window: its collection kind, what Enter
 * does in the list, and the book edit dialog. Both constructors install the online commands before
 * FormCreate builds or takes over the collection.
 */
#include "views/fMain.h"

#include "app/cBookPrefs.h"
#include "book/cBookData.h"
#include "edit/fBook.h"
#include "online/cScannerInput.h"

TfmMain::TfmMain(const QString& startFile, QWidget* parent) : TfmMainBaseBook(parent)
{
    InstallOnlineCommands();
    FormCreate(nullptr, startFile);
}

TfmMain::TfmMain(std::unique_ptr<TBookRoot> root, QWidget* parent) : TfmMainBaseBook(parent)
{
    InstallOnlineCommands();
    FormCreate(std::move(root), QString());
}

TfmMain::~TfmMain() = default;

std::unique_ptr<TRootItem> TfmMain::CreateRoot() { return TRootItem::New<TBookRoot>(); }

int TfmMain::EnterAction() const
{
    // Preferences of any other kind give 0, so Enter then edits the item; only book preferences
    // that choose 1 make it open the item in the folder tree.
    const auto* prefs = dynamic_cast<const TBookPrefs*>(&Prefs());
    return prefs ? prefs->DoubleClickAction : 0;
}

bool TfmMain::EditItemDialog(TDataItem& item, bool editing, int sectionRow)
{
    return TfmBook::Execute(this, Root(), item, editing, sectionRow);
}
