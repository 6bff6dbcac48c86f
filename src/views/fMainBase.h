#pragma once
// The generic main window of a collection program: folder tree, item list, details panel, status bar,
// toolbars and menus, the collection commands New, Open, Save, Save As and Exit, the close question,
// the window's settings and the refresh sequences. The grouping and listing logic lives in TFolderTree.

#include "model/cData.h"
#include "views/fQuorvaneListView.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class TCollapsibleSplitter;
class QToolBar;
class QToolButton;
class TFilterFieldRefList;
class TRootItem;
class TFolderTree;
class TfmDetails;
struct TTreeNode;
class TdmGlobal;
class TCollectionDocument;
class TItemCommands;
class TLookupListInfo;
class TDataItem;
class TSettingsStore;

class TfmMainBase : public QMainWindow {
    Q_OBJECT

public:
    ~TfmMainBase() override;

    TRootItem& Root() const;
    TCollectionDocument& Document() const { return *FDocument; }
    TFolderTree& Folders() const { return *FFolders; }

    // The collection commands; Save is also the automatic save after every change.
    void acNewExecute();
    void acOpenExecute();
    bool acSaveExecute();
    void acSaveAsExecute() { SaveAsDialog(); }
    // Opens a kept copy of a collection file as a new collection without a name.
    void acRestoreBackupExecute();
    // Asks for a file name and saves there; whether it was saved.
    bool SaveAsDialog();

    void RefreshView();
    void ResetView();
    void UpdateActions();
    // Renders the current item in the details panel.
    void ShowDetails();
    void UpdateCaption();
    void BuildFolderMenus();

    // Raises the window, restored when it was minimised (a second start asks for this).
    void BringToFront();

    // The commands on whole items, each ending in a save and a rebuild, and their undo.
    void acAddItemExecute();
    void acEditItemExecute();
    void acDuplicateItemExecute();
    void acRemoveItemExecute();
    void acUndoExecute();
    void acRedoExecute();
    // The pick-list manager on `record` (none: the list shown last); a change ends in a save and a rebuild.
    void RunListManager(TLookupListInfo* record);
    // The pick-list commands; each change ends in a save and a rebuild.
    void acEditLookupItemFromTreeExecute();
    void acEditLookupItemFromListExecute();
    void acManageLookupListFromTreeExecute();
    void acManageLookupListFromListExecute();
    TItemCommands& ItemCommands() const { return *FItemCommands; }

    // The commands on the field lists and the field names (fMainBase_Fields.cpp).
    void acColumnFieldsExecute();
    void acSortFieldsExecute();
    void acAssignIndexExecute();
    void acFieldNamesExecute();
    // File > Import From: another collection or another cataloguer's file, through the import dialog;
    // the books arrive merged, the collection is saved and the first imported book is selected.
    void acImportExecute(int format);

    // The exports of the selected items or of the whole collection (fMainBase_Export.cpp).
    enum TExportKind { ekAscii, ekHtml, ekXml, ekXsl };
    void ExportItems(TExportKind kind, bool selected);

    // The print commands (fMainBase_Print.cpp).
    void acPrintListReportofSelectedItemsExecute();
    void acPrintListReportofCollectionExecute();
    void acPrintDetailsReportOfSelectedItemsExecute();
    void acPrintDetailsReportOfCollectionExecute();
    // The details view's "&Print...": the details of the current book.
    void acPrintCurrentItemExecute();

    // The loan commands (fMainBase_Loans.cpp); each loan change is saved at once.
    void acLoanItemExecute();
    void acReturnItemExecute();
    void acLoanListExecute();
    void acLoanSettingsExecute();
    void acPrefsExecute();
    void acStatsExecute();
    void acConvertCurrencyExecute();
    void acBrowseSelectedItemsExecute();

protected:
    explicit TfmMainBase(QWidget* parent = nullptr);
    // Window creation, called by the most derived constructor: the root (made here unless one is
    // given), the data module, the field lists and, without a given root, the start collection.
    void FormCreate(std::unique_ptr<TRootItem> preparedRoot, const QString& startFile);

    virtual std::unique_ptr<TRootItem> CreateRoot() = 0;
    virtual std::unique_ptr<TFolderTree> CreateFolderTree(TRootItem& root);
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual bool ShowFolderPane() const { return true; }
    // Windows of this family without a details page hide the panel.
    virtual bool HasDetailsView() const { return true; }
    // What Enter or a double click on an item row does: 0 edit, 1 open it in the tree.
    virtual int EnterAction() const { return 1; }
    // Runs the item dialog on `item` (`editing` false while adding), opening the section at
    // `sectionRow` when there is one; true when it was accepted.
    virtual bool EditItemDialog(TDataItem& item, bool editing, int sectionRow) = 0;
    // The setting that keeps the preset; empty when a layer keeps presets its own way.
    // Items dragged from the tree or the list were dropped on a node: on a folder they take its
    // values; when that changed anything the collection is saved and the tree rebuilt.
    void DropOnFolder(TTreeNode* target, bool fromTree);

    // At the first idle moment after the window is shown: looks for a newer version when one is due.
    virtual void CheckForUpdateOnStart();

    virtual void acIconViewExecute();
    virtual void acListViewExecute();
    virtual void acResetToolbarExecute();
    virtual void miFolderPresetClick(int preset);
    virtual void acNoFoldersExecute() { miFolderPresetClick(-1); }
    // The folder fields of the current view chosen by the user: the custom grouping.
    virtual void acFolderFieldsExecute();
    // The kinds of item whose fields the user may name.
    virtual TItemKinds FieldNameItemKinds() const { return Kinds({ikMain}); }
    void acEditFilterExecute();
    void acEnableFilterExecute(bool enabled);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAction* NewAction(const QString& name, const QString& caption, const QString& hint, const QString& icon);
    void SetListStyle(bool icons);

    // Components, named as the program names them.
    QWidget* pnTree = nullptr;
    QToolButton* laTreeFolders = nullptr;
    QTreeView* tvMain = nullptr;
    TQuorvaneListView* lvMain = nullptr;
    TQuorvaneIconView* lvMainIcons = nullptr;
    TfmDetails* pnDetails = nullptr;
    TCollapsibleSplitter* pnExplorer = nullptr;
    TCollapsibleSplitter* pnRight = nullptr;
    QLabel* pnCount = nullptr;
    QLabel* pnSelection = nullptr;
    QLabel* pnSearch = nullptr;
    QLabel* pnFilter = nullptr;
    QToolBar* tbFile = nullptr;
    QToolBar* tbEdit = nullptr;
    QToolBar* tbView = nullptr;
    QToolBar* tbSearch = nullptr;
    QToolBar* tbLoans = nullptr;
    QToolBar* tbLogo = nullptr;
    QToolButton* btFolders = nullptr;
    QMenu* miFile = nullptr;
    QMenu* miEdit = nullptr;
    QMenu* miView = nullptr;
    QMenu* miSearch = nullptr;
    QMenu* miSettings = nullptr;
    QMenu* miInternet = nullptr;
    QMenu* miHelp = nullptr;
    QMenu* miFolders = nullptr;
    QMenu* pmFolders = nullptr;
    QMenu* pmTreeFolders = nullptr;
    QMenu* pmTree = nullptr;
    QMenu* pmList = nullptr;
    QMenu* pmToolbar = nullptr;
    QAction *acNew, *acOpen, *acSave, *acSaveAs, *acRestoreBackup, *acExit;
    QAction *acSelectAll, *acShowEmptyFolders, *acNoFolders, *acListView, *acIconView, *acRefresh, *acUp;
    QAction *acEditFilter, *acEnableFilter;
    QAction *acAddItem, *acEditItem, *acDuplicateItem, *acRemoveItem, *acUndo, *acRedo;
    QMenu* miLists = nullptr;
    QAction *acEditLookupLists, *acEditLookupItemFromTree, *acManageLookupListFromTree,
        *acEditLookupItemFromList, *acManageLookupListFromList;
    QAction *acAddItemFromList, *acEditItemFromList, *acRemoveItemFromList, *acEditItemFromTree,
        *acRemoveItemFromTree;
    QAction *acImportOtherCollection, *acImportCsv, *acImportGoodreads, *acImportLibraryThing,
        *acImportTellico;
    QMenu* miImport = nullptr;
    QAction *acResetToolbar, *acManual, *acSupport, *acAbout;
    QAction *acVersionCheck, *acWebAffiliate, *acProxySettings;
    QAction *acColumnFields, *acSortFields, *acFolderFields, *acAssignIndex, *acFieldNames;
    QAction *acExportAsciiSelectedItems, *acExportAsciiAllItems, *acExportHtmlSelectedItems,
        *acExportHtmlAllItems, *acExportXMLSelectedItems, *acExportXMLAllItems, *acExportXSLSelectedItems,
        *acExportXSLAllItems;
    QAction *acPrintListReportofSelectedItems, *acPrintListReportofCollection, *acPrintSelectedItemsFromList,
        *acPrintDetailsReportOfSelectedItems, *acPrintDetailsReportOfCollection;
    QMenu* pmPrint = nullptr;
    QMenu* miLoans = nullptr;
    QAction *acLoanItem, *acReturnItem, *acLoanList, *acLoanSettings, *acPrefs, *acStats, *acConvertCurrency,
        *acBrowseSelectedItems;
    // The number of overdue loans; a click lists them.
    QToolButton* pnLoans = nullptr;
    QList<QAction*> FShowBarActions;
    QElapsedTimer FSearchTime;
    QString FSearchText;
    QString XmlExportFile;
    std::unique_ptr<TdmGlobal> FGlobal;

    // The item the edit commands act on: the current main item, or the book of a current section.
    TDataItem* CommandItem() const;
    // Ends an item command that changed the collection: save, rebuild, select `item`.
    void FinishItemCommand(bool changed, TDataItem* item);
    // Enables the commands a product adds; called with the item commands' own.
    virtual void UpdateProductActions() {}
    int TopRow() const;

private:
    void CreateActions();
    // The item commands: actions in the Edit menu and toolbar and in the context menus.
    void InstallItemCommands();
    void UpdateItemActions();
    // The Import From submenu of the File menu.
    void InstallImportCommands();
    // The Lists menu, the tree's and list's value commands, and the views' side of list changes.
    void InstallListCommands();
    void BuildListsMenu();
    void UpdateLookupActions();
    void EditLookupValue(const struct TLookupCommand& command);
    // The field-list and field-name commands: actions in the menus, toolbars and context menus.
    void InstallFieldCommands();
    void UpdateFieldActions();
    // The File menu's "Export To" and its commands.
    void InstallExportCommands();
    void UpdateExportActions();
    // Writes the collection XML of `items` to a file the user chooses.
    void ExportXml(TDataRefList& items);
    // The print commands: File > Print, the File toolbar's print button, the list's and the details
    // view's context menus.
    void InstallPrintCommands();
    void UpdatePrintActions();
    // The selected books or sections with their item kind; nothing unless the list shows items.
    bool SelectedItemsToPrint(TDataRefList& items, int& itemKind);
    // The Loans menu and toolbar, the overdue pane of the status bar, and the other tools.
    void InstallToolCommands();
    void UpdateToolActions();
    // The loan list, on `state` when one is given, else on the state last chosen.
    void ShowLoanList(std::optional<int> state);
    // After a loan command: save the change (unless `saved` already), refresh and show the new state.
    void FinishLoanCommand(bool changed, bool saved = false);
    void CreateMenus();
    // The maker's web pages, the affiliate entry when the preferences name one, the update check.
    void FillInternetMenu();
    void CreateToolbars();
    void CreateViews();
    void ConnectModels();
    void FormShow();
    void FormClose();
    void LoadPanels(TSettingsStore& settings);
    void SavePanels(TSettingsStore& settings);
    void LoadToolbars(TSettingsStore& settings);
    void SaveToolbars(TSettingsStore& settings);
    void HideEmptyToolbars();
    void FillFolderMenu(QMenu* menu);
    void RefreshStatus();
    void RefreshSelectionPane();
    void ShowSortIndicator();
    void ApplyColumnWidths();
    void ListEnter();
    void ListTypeAhead(const QString& text);
    void TreeContextMenu(const QPoint& position);
    void ListSelectionChanged();
    void DetailsCoverDropped(bool changed);
    // Forgets the tree, the list and the details page before the collection is emptied or replaced.
    void ReleaseCollection();
    // Does with the collection in hand what closing does: saves it, or asks about one never saved
    // (`evenEmpty`: also when it holds nothing). False: keep it, the user cancelled or saving failed.
    bool SaveBeforeLeaving(bool evenEmpty);
    // After the collection was opened, made new or came back: the views show it afresh.
    void CollectionReplaced();
    QString FileFilter() const;
    QAbstractItemView* CurrentListView() const;

    std::unique_ptr<TCollectionDocument> FDocument;
    std::unique_ptr<TFolderTree> FFolders;
    std::unique_ptr<TItemCommands> FItemCommands;
    // Set while an item command saves: any other save is a change the undo steps do not know of.
    bool FCommandSaving = false;
    // A pick list is being changed: the views let go of their rows; it changed: save and rebuild.
    bool FListsReleased = false;
    bool FListsChanged = false;
    QByteArray FDefaultToolbarState;
    bool FShown = false;
    bool FClosed = false;
};
