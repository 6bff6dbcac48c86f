/*
 * Builds and runs the main window shared by the collection programs. The constructor makes the
 * actions, views, menus and toolbars, but no collection exists until a derived constructor calls
 * FormCreate, which makes the document, the folder tree and the item commands and ties the tree
 * and list models to the views. The first show loads the settings and starts the folder tree, and
 * a close first asks about saving, then stores the columns, settings and placement. The folder
 * tree is the shared state: its tree and list models feed the three views, and its CommandState
 * drives UpdateActions.
 */
#include "views/fMainBase.h"

#include "app/cCollectionDocument.h"
#include "app/cFormPlacement.h"
#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/cInternetConnection.h"
#include "app/cProgramIcon.h"
#include "app/dGlobal.h"
#include "app/fAbout.h"
#include "app/fFormPlacement.h"
#include "app/fProxySettings.h"
#include "app/fSplash.h"
#include "app/fVersionCheck.h"
#include "edit/cItemCommands.h"
#include "edit/cLookupManager.h"
#include "model/cData_FieldRefs.h"
#include "platform/FileAssociation.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cFilterBaseNew.h"
#include "views/cFolderTree.h"
#include "views/fCollapsibleSplitter.h"
#include "views/fDetails.h"
#include "views/fFilterBaseNew.h"
#include "views/fFolderTreeView.h"
#include "views/fRestoreBackup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

namespace {

// Settings section for the window; PanelSection also uses it as the prefix for each panel's and
// toolbar's own section.
const QString Section = QStringLiteral("fmMain");
const QString NotSavedQuestion =
    QStringLiteral("This collection has not been saved yet. Do you want to save it now?");
const QString SaveFailedQuestion =
    QStringLiteral("The collection could not be saved. Do you want to save it under another name?");

// Example: PanelSection("pnTree") gives "fmMain\pnTree", the section that LoadPanels and
// SavePanels use for the folder pane.
QString PanelSection(const QString& name) { return Section + QLatin1Char('\\') + name; }

}  // namespace

// The order matters: menus use the views (pnDetails, laTreeFolders), and toolbars use the menus
// (pmToolbar, pmFolders, miView). Root() must not be called here, because FDocument is made later
// in FormCreate.
TfmMainBase::TfmMainBase(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmMain"));
    resize(1100, 720);
    CreateActions();
    CreateViews();
    CreateMenus();
    CreateToolbars();
    InstallItemCommands();
    InstallListCommands();
    InstallFieldCommands();
    InstallImportCommands();
    InstallExportCommands();
    InstallPrintCommands();
    InstallToolCommands();
}

// Valid only once FormCreate has made FDocument; every member that reaches the collection goes
// through here.
TRootItem& TfmMainBase::Root() const { return FDocument->Root(); }

TfmMainBase::~TfmMainBase()
{
    // Runs first, while every member of the window still exists.
    TLookupListNotifier::ClearHandlers(this);
    // Double-clicking a collection file in the desktop's file manager opens it with this program.
    if (FDocument)
        RegisterFileType(QCoreApplication::applicationFilePath(), Root().FileExtension(),
                         Root().TypeDisplayName(), ProgramIcon);
    // The views go with the window; the models they show go first.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(tvMain), static_cast<QAbstractItemView*>(lvMain),
          static_cast<QAbstractItemView*>(lvMainIcons)})
        view->setModel(nullptr);
    // The collection's defaults are written to the program settings, where FormCreate reads them
    // back at the next start.
    if (FDocument)
        Root().Defaults->WriteToSettings(Prefs().Settings());
    // The folder tree was built on the document's root, so it is destroyed before the document
    // that owns that root.
    FFolders.reset();
    FDocument.reset();
}

// ---------------------------------------------------------------------------------------------------
// Creation

QAction* TfmMainBase::NewAction(const QString& name, const QString& caption, const QString& hint,
                                const QString& icon)
{
    // Parented to the window, so the window owns and later destroys every action made here.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // Keys work where the window's own widgets have the focus, not in the windows it owns (F5 is
    // also "Size Window To Picture" in the full-size image window).
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // An empty hint leaves both the tooltip and the status tip unset.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // An empty icon name leaves the action without an icon; About gets its logo icon separately
    // below.
    if (!icon.isEmpty())
        action->setIcon(TdmGlobal::ActionIcon(icon));
    return action;
}

void TfmMainBase::CreateActions()
{
    acNew = NewAction("acNew", "&New...", "New Collection", "document-new");
    acNew->setText(QStringLiteral("&New"));  // what the File menu shows; the caption is for buttons
    acNew->setIconText(QStringLiteral("&New..."));
    acOpen = NewAction("acOpen", "&Open...", "Open Collection", "document-open");
    acSave = NewAction("acSave", "&Save", "Save Collection", "document-save");
    acSaveAs = NewAction("acSaveAs", "Save &As...", "Save Collection As...", "document-save-as");
    acRestoreBackup = NewAction("acRestoreBackup", "Restore &Backup...", "Open a Kept Copy of a Collection",
                                "document-revert");
    acExit = NewAction("acExit", "E&xit", QString(), "application-exit");
    acSelectAll = NewAction("acSelectAll", "Select All", QString(), "edit-select-all");
    // Ctrl+A selects every row of whichever list style is showing (see the handler below).
    acSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    acShowEmptyFolders = NewAction("acShowEmptyFolders", "Show &Empty Folders", QString(), QString());
    acShowEmptyFolders->setCheckable(true);
    acNoFolders = NewAction("acNoFolders", "No Folders", "No Folders", "view-list-bullet");
    acListView = NewAction("acListView", "&Details", "Details", "view-list");
    acIconView = NewAction("acIconView", "&Icons/Thumbnails", "Icons/Thumbnails", "view-grid");
    // The group is exclusive, so Details and Icons/Thumbnails are never checked together;
    // SetListStyle also sets both check marks itself.
    auto* styles = new QActionGroup(this);
    for (QAction* action : {acListView, acIconView}) {
        action->setCheckable(true);
        styles->addAction(action);
    }
    acRefresh = NewAction("acRefresh", "&Refresh", "Refresh", "view-refresh");
    acRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acUp = NewAction("acUp", "Up", "Up", "go-up");
    acEditFilter = NewAction("acEditFilter", "Set &Filter...", "Set Filter", "edit-find");
    acEnableFilter = NewAction("acEnableFilter", "Filter &On/Off", "Filter On/Off", "view-filter");
    acEnableFilter->setCheckable(true);
    acResetToolbar = NewAction("acResetToolbar", "&Reset Toolbar", "Reset Default Toolbar", QString());
    acManual = NewAction("acManual", "&Manual", "Open the manual in your browser", "help-contents");
    acManual->setShortcut(QKeySequence(Qt::Key_F1));
    acSupport = NewAction("acSupport", "&Support", QString(), "help-faq");
    acAbout = NewAction("acAbout", "&About...", "About Quorvane", QString());
    acAbout->setIcon(QIcon(TfmSplash::Logo(32)));
    // With the WidgetWithChildrenShortcut context, a shortcut works only inside a widget that
    // holds the action, and a menu is its own popup, so these three are added to the window as
    // well to make Ctrl+A, F5 and F1 work.
    addActions({acSelectAll, acRefresh, acManual});

    connect(acNew, &QAction::triggered, this, &TfmMainBase::acNewExecute);
    connect(acOpen, &QAction::triggered, this, &TfmMainBase::acOpenExecute);
    connect(acSave, &QAction::triggered, this, &TfmMainBase::acSaveExecute);
    connect(acSaveAs, &QAction::triggered, this, &TfmMainBase::acSaveAsExecute);
    connect(acRestoreBackup, &QAction::triggered, this, &TfmMainBase::acRestoreBackupExecute);
    // Exit goes through close(), so closeEvent still asks about saving first.
    connect(acExit, &QAction::triggered, this, &QWidget::close);
    connect(acSelectAll, &QAction::triggered, this, [this] {
        {
            // While Updating is true, ListSelectionChanged ignores the selection signals that
            // selectAll emits; the rollback restores the old value when the block ends, and
            // UpdateActions then runs once.
            const QScopedValueRollback<bool> updating(Folders().Updating, true);
            CurrentListView()->selectAll();
        }
        UpdateActions();
    });
    connect(acShowEmptyFolders, &QAction::triggered, this,
            [this](bool checked) { Folders().SetShowEmptyFolders(checked); });
    connect(acNoFolders, &QAction::triggered, this, [this] { acNoFoldersExecute(); });
    connect(acListView, &QAction::triggered, this, [this] { acListViewExecute(); });
    connect(acIconView, &QAction::triggered, this, [this] { acIconViewExecute(); });
    connect(acRefresh, &QAction::triggered, this, &TfmMainBase::RefreshView);
    connect(acUp, &QAction::triggered, this, [this] { Folders().GoUp(); });
    connect(acEditFilter, &QAction::triggered, this, &TfmMainBase::acEditFilterExecute);
    connect(acEnableFilter, &QAction::triggered, this, &TfmMainBase::acEnableFilterExecute);
    connect(acResetToolbar, &QAction::triggered, this, [this] { acResetToolbarExecute(); });
    // The path is the program folder, then Docs/, then the file name; the desktop opens the page
    // with its default handler.
    auto openDocument = [](const QString& name) {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(TPrefs::ProgramFolder() + QStringLiteral("Docs/") + name));
    };
    connect(acManual, &QAction::triggered, this,
            [openDocument] { openDocument(QStringLiteral("manual.html")); });
    connect(acSupport, &QAction::triggered, this,
            [openDocument] { openDocument(QStringLiteral("support.html")); });
    connect(acAbout, &QAction::triggered, this, [this] { TfmAbout::Execute(this); });
}

// Called at the end of FormCreate, since the page addresses need the collection's type name and
// the entries need the preferences.
void TfmMainBase::FillInternetMenu()
{
    // Each page template uses %1 twice; for a type name "Book" the FAQ template becomes
    // "fsbook_faq.php?from=bookmenu", which MakerWebPage then turns into the full address.
    const QString type = Root().TypeName().toLower();
    const struct {
        const char* Name;
        const char* Caption;
        const char* Page;
    } pages[] = {
        {"acWebAppHome", "Home Page", "fs%1_overview.php?from=%1menu"},
        {"acWebAppFAQ", "Frequently Asked Questions", "fs%1_faq.php?from=%1menu"},
        {"acWebAppForum", "Discussion Forum", "fs%1_forum.php?from=%1menu"},
        {"acWebAppTellaFriend", "Tell a Friend about this program", "fs%1_tellafriend.php?from=%1menu"},
        {"acWebQuorvaneHome", "More Quorvane Products", "index.php?from=%1menu"},
    };
    for (const auto& page : pages) {
        QAction* action =
            NewAction(QLatin1String(page.Name), QLatin1String(page.Caption), QString(), QString());
        // The address is worked out once here and copied into the handler.
        const QString address = MakerWebPage(QLatin1String(page.Page).arg(type));
        connect(action, &QAction::triggered, this, [address] { QDesktopServices::openUrl(QUrl(address)); });
        miInternet->addAction(action);
        // The separator divides the program's own pages from the maker's home page entry that
        // follows.
        if (qstrcmp(page.Name, "acWebAppTellaFriend") == 0)
            miInternet->addSeparator();
    }
    // The affiliate entry and its separator exist only when the preferences name a web address.
    const QUrl affiliate = VersionInfoLink(Prefs().AffiliateUrl, TVersionInfoLink::Web);
    // The separator and the entry are always created and only hidden, and the address is captured
    // when the menu is built, so a later change in the preferences does not reach this entry.
    QAction* affiliateSeparator = miInternet->addSeparator();
    acWebAffiliate = NewAction("acWebAffiliate", Prefs().AffiliateName, QString(), QString());
    connect(acWebAffiliate, &QAction::triggered, this, [affiliate] { QDesktopServices::openUrl(affiliate); });
    miInternet->addAction(acWebAffiliate);
    affiliateSeparator->setVisible(!affiliate.isEmpty());
    acWebAffiliate->setVisible(!affiliate.isEmpty());
    miInternet->addSeparator();
    // Until the preferences dialog offers it, the proxy is set here; requests use it from then on.
    acProxySettings = NewAction("acProxySettings", "&Proxy Settings...", "Proxy Settings", QString());
    connect(acProxySettings, &QAction::triggered, this, [this] { TfmProxySettings::EditProgramProxy(this); });
    miInternet->addAction(acProxySettings);
    acVersionCheck = NewAction("acVersionCheck", "Check for &Update...", QString(), QString());
    connect(acVersionCheck, &QAction::triggered, this, [this] { ShowVersionCheck(this, nullptr, 0); });
    miInternet->addAction(acVersionCheck);
}

// The qualified name calls the free function of the same name, not this member.
void TfmMainBase::CheckForUpdateOnStart() { ::CheckForUpdateOnStart(this); }

void TfmMainBase::CreateViews()
{
    tvMain = new TFolderTreeView;
    tvMain->setObjectName(QStringLiteral("tvMain"));
    tvMain->setHeaderHidden(true);
    tvMain->setUniformRowHeights(true);
    tvMain->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window's eventFilter makes Backspace go up a folder in the tree; Enter is left to the
    // tree itself.
    tvMain->installEventFilter(this);

    laTreeFolders = new QToolButton;
    laTreeFolders->setObjectName(QStringLiteral("laTreeFolders"));
    laTreeFolders->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    laTreeFolders->setPopupMode(QToolButton::InstantPopup);
    laTreeFolders->setAutoRaise(true);
    laTreeFolders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    laTreeFolders->setIcon(TdmGlobal::ActionIcon(QStringLiteral("folder")));

    pnTree = new QWidget;
    pnTree->setObjectName(QStringLiteral("pnTree"));
    auto* treeLayout = new QVBoxLayout(pnTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    treeLayout->addWidget(laTreeFolders);
    treeLayout->addWidget(tvMain);

    lvMain = new TQuorvaneListView;
    lvMain->setObjectName(QStringLiteral("lvMain"));
    lvMain->setRootIsDecorated(false);
    lvMain->setItemsExpandable(false);
    lvMain->setUniformRowHeights(true);
    lvMain->setAlternatingRowColors(true);
    lvMain->setAllColumnsShowFocus(true);
    lvMainIcons = new TQuorvaneIconView;
    lvMainIcons->setObjectName(QStringLiteral("lvMainIcons"));
    lvMainIcons->setViewMode(QListView::IconMode);
    lvMainIcons->setResizeMode(QListView::Adjust);
    lvMainIcons->setMovement(QListView::Static);
    lvMainIcons->setUniformItemSizes(true);
    lvMainIcons->setWordWrap(true);
    // Every cell of the icon view is 96 by 72 pixels, with a 32 by 32 icon above its wrapped text.
    lvMainIcons->setGridSize(QSize(96, 72));
    lvMainIcons->setIconSize(QSize(32, 32));
    // Starts hidden; SetListStyle, called from LoadSettings, shows one of the two views.
    lvMainIcons->hide();
    // Both list styles get the same selection rules, filter, double-click and context menu, so
    // switching style changes nothing but the look.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(lvMain), static_cast<QAbstractItemView*>(lvMainIcons)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The filter gives both views Backspace and Enter, and for lvMain reports each resize to
        // the folder tree.
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, &TfmMainBase::ListEnter);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& position) {
            // The requested position comes in the viewport's coordinates, so the viewport maps it
            // to the screen.
            pmList->popup(view->viewport()->mapToGlobal(position));
        });
    }
    lvMain->OnKeyboardSearch =
        lvMainIcons->OnKeyboardSearch = [this](const QString& text) { ListTypeAhead(text); };
    QHeaderView* header = lvMain->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    lvMain->ImageIndexAscending = 0;
    lvMain->ImageIndexDescending = 1;
    // FGlobal does not exist until FormCreate; the lambda reads it only when the header asks for
    // an image.
    lvMain->SmallImages = [this](int index) { return FGlobal->SmallIcon(index); };
    // Otherwise the last column would fill the remaining width instead of keeping the width
    // ApplyColumnWidths gives it.
    header->setStretchLastSection(false);

    auto* listArea = new QWidget;
    listArea->setObjectName(QStringLiteral("pnList"));
    auto* listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(lvMain);
    listLayout->addWidget(lvMainIcons);

    pnDetails = new TfmDetails(Prefs().DetailsTemplate);
    connect(pnDetails, &TfmDetails::CoverDropped, this,
            [this](TDataItem*, bool changed) { DetailsCoverDropped(changed); });

    // The details panel (below the list) and the folder pane (left) close to their size bars and
    // open again from the button on it.
    pnRight = new TCollapsibleSplitter(Qt::Vertical, 1);
    pnRight->setObjectName(QStringLiteral("pnRight"));
    pnRight->addWidget(listArea);
    pnRight->addWidget(pnDetails);
    // The list takes any extra height, and the details panel keeps its own.
    pnRight->setStretchFactor(0, 1);
    pnRight->CollapseButton()->setObjectName(QStringLiteral("btCollapseInfo"));
    // The details panel learns when its splitter closes or opens it, and LoadPanels passes on the
    // state read from the settings.
    connect(pnRight, &TCollapsibleSplitter::CollapsedChanged, pnDetails, &TfmDetails::SetCollapsed);
    pnExplorer = new TCollapsibleSplitter(Qt::Horizontal, 0);
    pnExplorer->setObjectName(QStringLiteral("pnExplorer"));
    pnExplorer->addWidget(pnTree);
    pnExplorer->addWidget(pnRight);
    // The list and details side takes any extra width; the folder pane keeps its own.
    pnExplorer->setStretchFactor(1, 1);
    pnExplorer->CollapseButton()->setObjectName(QStringLiteral("btCollapseTree"));
    setCentralWidget(pnExplorer);

    // Each pane is a label at the right of the status bar; stretch 1 lets the filter pane take the
    // width left over.
    auto pane = [this](const char* name, int stretch) {
        auto* label = new QLabel;
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(60);
        // Permanent: a command's hint shown while the mouse rests on it must not blank the panes.
        statusBar()->addPermanentWidget(label, stretch);
        return label;
    };
    pnCount = pane("pnCount", 0);
    pnSelection = pane("pnSelection", 0);
    pnSearch = pane("pnSearch", 0);
    pnFilter = pane("pnFilter", 1);
    // These widths replace the 60 pixels set in the lambda for three of the four panes.
    pnCount->setMinimumWidth(120);
    pnSelection->setMinimumWidth(150);
    pnSearch->setMinimumWidth(100);
}

void TfmMainBase::CreateMenus()
{
    miFile = menuBar()->addMenu(QStringLiteral("&File"));
    miFile->setObjectName(QStringLiteral("miFile"));
    miFile->addActions({acNew, acOpen, acSave, acSaveAs});
    miFile->addSeparator();
    miFile->addAction(acRestoreBackup);
    miFile->addSeparator();
    miFile->addAction(acExit);

    miEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    miEdit->setObjectName(QStringLiteral("miEdit"));
    miEdit->addAction(acSelectAll);

    miView = menuBar()->addMenu(QStringLiteral("&View"));
    miView->setObjectName(QStringLiteral("miView"));
    miView->addAction(acShowEmptyFolders);
    miFolders = miView->addMenu(QStringLiteral("&Folders"));
    miFolders->setObjectName(QStringLiteral("miFolders"));
    miView->addSeparator();
    miView->addActions({acListView, acIconView});
    miView->addSeparator();

    // Filled in CreateToolbars; the View menu's Toolbar submenu is found there by its object name
    // "miToolbar".
    pmToolbar = new QMenu(this);
    pmToolbar->setObjectName(QStringLiteral("pmToolbar"));
    QMenu* toolbarMenu = miView->addMenu(QStringLiteral("T&oolbar"));
    toolbarMenu->setObjectName(QStringLiteral("miToolbar"));
    miView->addSeparator();
    miView->addAction(acRefresh);

    miSearch = menuBar()->addMenu(QStringLiteral("&Search"));
    miSearch->setObjectName(QStringLiteral("miSearch"));
    miSearch->addActions({acEditFilter, acEnableFilter});

    miSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    miSettings->setObjectName(QStringLiteral("miSettings"));
    // Needs pnDetails, so CreateViews must have run first.
    miSettings->addAction(pnDetails->SelectTemplateAction());

    // Left empty here; FillInternetMenu fills it once a collection exists.
    miInternet = menuBar()->addMenu(QStringLiteral("&Internet"));
    miInternet->setObjectName(QStringLiteral("miInternet"));

    miHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    miHelp->setObjectName(QStringLiteral("miHelp"));
    miHelp->addActions({acManual, acSupport, acAbout});

    // pmFolders serves both laTreeFolders and the btFolders toolbar button; BuildFolderMenus fills
    // it together with the two other folder menus.
    pmFolders = new QMenu(this);
    pmFolders->setObjectName(QStringLiteral("pmFolders"));
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTreeFolders = pmTree->addMenu(QStringLiteral("&Folders"));
    pmTreeFolders->setObjectName(QStringLiteral("pmTreeFolders"));
    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    pmList->addAction(acSelectAll);
    // The folder label above the tree opens the same folder menu as the toolbar button.
    laTreeFolders->setMenu(pmFolders);
    connect(tvMain, &QWidget::customContextMenuRequested, this, &TfmMainBase::TreeContextMenu);
}

void TfmMainBase::CreateToolbars()
{
    // Without this, a right-click beside the toolbars would show the main window's default toolbar
    // menu instead of pmToolbar.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Each toolbar's show or hide action gets a caption and joins FShowBarActions, which
    // pmToolbar, the View menu's Toolbar submenu and acResetToolbarExecute all use.
    auto toolbar = [this](const char* name, const char* showName, const QString& title,
                          const QString& caption) {
        auto* bar = addToolBar(title);
        // saveState and restoreState find toolbars by object name, and the settings sections of
        // each toolbar are named after it too.
        bar->setObjectName(QLatin1String(name));
        bar->setIconSize(QSize(22, 22));
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint& position) { pmToolbar->popup(bar->mapToGlobal(position)); });
        QAction* show = bar->toggleViewAction();
        show->setText(caption);
        show->setObjectName(QLatin1String(showName));
        FShowBarActions << show;
        return bar;
    };
    tbFile = toolbar("tbFile", "acShowFileBar", QStringLiteral("File"), QStringLiteral("&File"));
    tbFile->addActions({acNew, acOpen, acSave});
    tbEdit = toolbar("tbEdit", "acShowEditBar", QStringLiteral("Edit"), QStringLiteral("&Edit"));
    tbView = toolbar("tbView", "acShowViewBar", QStringLiteral("View"), QStringLiteral("&View"));
    tbView->addAction(acNoFolders);
    btFolders = new QToolButton;
    btFolders->setObjectName(QStringLiteral("btFolders"));
    btFolders->setIcon(TdmGlobal::ActionIcon(QStringLiteral("folder")));
    btFolders->setToolTip(QStringLiteral("Folder Fields"));
    btFolders->setMenu(pmFolders);
    btFolders->setPopupMode(QToolButton::InstantPopup);
    tbView->addWidget(btFolders);
    tbView->addSeparator();
    tbView->addActions({acUp, acRefresh});
    tbView->addSeparator();
    tbView->addActions({acListView, acIconView});
    tbSearch = toolbar("tbSearch", "acShowSearchBar", QStringLiteral("Search"), QStringLiteral("&Search"));
    tbSearch->addActions({acEditFilter, acEnableFilter});
    tbLoans = toolbar("tbLoans", "acShowLoanBar", QStringLiteral("Loans"), QStringLiteral("&Loans"));
    tbLogo = toolbar("tbLogo", "acShowLogo", QStringLiteral("Logo"), QStringLiteral("&Logo"));
    // The expanding spacer pushes the About logo to the far end of its bar.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbLogo->addWidget(spacer);
    tbLogo->addAction(acAbout);
    // The Toolbar submenu gets the very same actions as pmToolbar, so both toggle the same bars
    // and show the same check marks.
    pmToolbar->addActions(FShowBarActions);
    pmToolbar->addSeparator();
    pmToolbar->addAction(acResetToolbar);
    // The search runs through all children, so it finds the submenu made in CreateMenus.
    if (QMenu* toolbarMenu = miView->findChild<QMenu*>(QStringLiteral("miToolbar")))
        toolbarMenu->addActions(pmToolbar->actions());
}

// FormCreate calls this once the collection exists, and keeps the tree it returns in FFolders.
std::unique_ptr<TFolderTree> TfmMainBase::CreateFolderTree(TRootItem& root)
{
    return std::make_unique<TFolderTree>(root);
}

void TfmMainBase::FormCreate(std::unique_ptr<TRootItem> preparedRoot, const QString& startFile)
{
    TdmGlobal::InstallStandardImages();
    // Read before the move below, which leaves preparedRoot empty.
    const bool prepared = bool(preparedRoot);
    // With no prepared root, CreateRoot supplies an empty collection of the window's own kind,
    // which OpenStart then fills.
    FDocument =
        std::make_unique<TCollectionDocument>(prepared ? std::move(preparedRoot) : CreateRoot(), Prefs());
    // The views let go of the old collection before the document replaces it.
    connect(FDocument.get(), &TCollectionDocument::AboutToReplace, this, &TfmMainBase::ReleaseCollection);
    // Read before any view shows the collection; the destructor writes them back.
    Root().Defaults->ReadFromSettings(Prefs().Settings());
    SetApplicationTitle(ProductTitle() + QLatin1Char(' ') + VersionText());
    // Must come before ConnectModels, whose icon providers capture this pointer.
    FGlobal = std::make_unique<TdmGlobal>();
    FFolders = CreateFolderTree(Root());
    FItemCommands = std::make_unique<TItemCommands>(Root());
    pnDetails->SetRoot(&Root());
    ConnectModels();
    // Runs after ConnectModels, so the collection that gets loaded reaches models that are already
    // on screen.
    if (!prepared)
        FDocument->OpenStart(startFile);
    FillInternetMenu();
}

void TfmMainBase::ConnectModels()
{
    TFolderTree& folders = Folders();
    TdmGlobal* global = FGlobal.get();
    // Tree icons depend on the image, the selected image and the state together, all mapped by
    // FGlobal.
    folders.Tree.SetIconProvider(
        [global](int image, int selected, int state) { return global->TreeIcon(image, selected, state); });
    TRootItem* root = &Root();
    // Small icons come from FGlobal; large images come from the collection, and an index outside
    // its large images, such as -1 or 5 when there are 5, gives an empty value and so no image.
    folders.List.SetImageProvider([global, root](TDataObject* object, bool large) -> QVariant {
        if (!large)
            return global->SmallIcon(object->GetImageIndex());
        const int index = object->GetListImageIndex();
        return index >= 0 && index < root->LargeImages.Count()
                   ? QVariant(QPixmap::fromImage(root->LargeImages.Image(index)))
                   : QVariant();
    });

    tvMain->setModel(&folders.Tree);
    tvMain->setSelectionModel(&folders.Tree.Selection());
    lvMain->setModel(&folders.List);
    lvMain->setSelectionModel(&folders.List.Selection());
    // Both list views share one model and one selection model, so switching style keeps the
    // selection and the current row.
    lvMainIcons->setModel(&folders.List);
    lvMainIcons->setSelectionModel(&folders.List.Selection());

    connect(&folders.Tree, &TFolderTreeModel::ExpandRequested, tvMain, &QTreeView::expand);
    connect(&folders.Tree, &TFolderTreeModel::ScrollRequested, tvMain,
            [this](const QModelIndex& index) { tvMain->scrollTo(index); });
    connect(tvMain, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // The folder tree may refuse to open a node; the view then closes it again at once, so
        // view and tree agree.
        if (TTreeNode* node = TFolderTreeModel::NodeOf(index); node && !Folders().ExpandNode(node))
            tvMain->collapse(index);
    });
    // Keeps the node's own flag in step when the user closes a branch.
    connect(tvMain, &QTreeView::collapsed, this, [](const QModelIndex& index) {
        if (TTreeNode* node = TFolderTreeModel::NodeOf(index))
            node->Expanded = false;
    });
    InstallFolderDragDrop(folders, static_cast<TFolderTreeView*>(tvMain), {lvMain, lvMainIcons},
                          [this](TTreeNode* target, bool fromTree) { DropOnFolder(target, fromTree); });
    connect(&folders, &TFolderTree::Changed, this, &TfmMainBase::UpdateActions);
    // Every change to the items saves the collection at once; the value acSaveExecute returns is
    // not used here.
    connect(&folders, &TFolderTree::ItemsChanged, this, &TfmMainBase::acSaveExecute);
    connect(&folders, &TFolderTree::ListShown, this, &TfmMainBase::RefreshStatus);
    // What was typed to find a row belongs to the list it was typed in.
    connect(&folders, &TFolderTree::ListShown, this, [this] {
        FSearchText.clear();
        pnSearch->clear();
    });
    connect(&folders.List, &TItemListModel::ScrollToTopRequested, this, [this](int row) {
        // Requests go to whichever list style is showing, since both views show the same model.
        CurrentListView()->scrollTo(Folders().List.index(row, 0), QAbstractItemView::PositionAtTop);
    });
    connect(&folders.List, &TItemListModel::ScrollRequested, this,
            [this](int row) { CurrentListView()->scrollTo(Folders().List.index(row, 0)); });
    connect(&folders.List, &TItemListModel::ColumnsChanged, this, &TfmMainBase::ApplyColumnWidths);
    connect(&folders.List.Selection(), &QItemSelectionModel::selectionChanged, this,
            &TfmMainBase::ListSelectionChanged);

    QHeaderView* header = lvMain->header();
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { Folders().HeaderClicked(column); });
    // Each width the user drags is kept in the list model, which saves it with the columns.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { Folders().List.SetColumnWidth(column, width); });
    connect(header, &QHeaderView::sectionMoved, this, [this, header] {
        // The model gets the logical columns in their on-screen order; with three columns,
        // dragging column 2 to the front gives 2, 0, 1.
        QList<int> order;
        for (int visual = 0; visual < header->count(); ++visual)
            order << header->logicalIndex(visual);
        Folders().List.SetViewOrder(order);
    });
}

// ---------------------------------------------------------------------------------------------------
// Showing and closing

void TfmMainBase::showEvent(QShowEvent* event)
{
    // FormShow runs only on the first show; FShown also tells FormClose whether there are loaded
    // settings to save.
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfmMainBase::FormShow()
{
    // Runs first, so the list style, the panels and the toolbars are in place before the folder
    // tree starts.
    LoadSettings();
    if (!HasDetailsView())
        pnDetails->hide();
    // The folder tree is given the list's current width when it starts.
    Folders().Start(lvMain->width());
    BuildFolderMenus();
    UpdateCaption();
    // The zero-delay timer runs the update check from the event loop, after the window has
    // appeared.
    QTimer::singleShot(0, this, [this] { CheckForUpdateOnStart(); });
}

void TfmMainBase::closeEvent(QCloseEvent* event)
{
    // A download still running (the update check at start) is not waited for.
    HttpClient().Abort();
    // FClosed is set once the window has closed, so a later close event neither asks again nor
    // runs FormClose a second time. Cancel ignores the event and the window stays open.
    if (!FClosed && !SaveBeforeLeaving(true)) {
        event->ignore();
        return;
    }
    if (!FClosed)
        FormClose();
    FClosed = true;
    event->accept();
}

// Columns are saved while the collection is still loaded, before ReleaseCollection lets it go.
void TfmMainBase::FormClose()
{
    TFolderTree& folders = Folders();
    folders.SaveColumns();
    // The views let go of the collection; nothing is selected and no selection change is acted on.
    ReleaseCollection();
    folders.Updating = true;
    folders.Tree.Selection().clearCurrentIndex();
    // Settings are only saved when they were loaded in FormShow; otherwise the defaults would
    // overwrite what is stored.
    if (FShown)
        SaveSettings();
    SavePlacement(this);
}

// Returns whether the caller may go on: with nothing to ask, or after No, it may; after Yes only
// if the Save As dialog saves; on Cancel or any other answer it may not. Closing passes true, New,
// Open and Restore Backup pass false.
bool TfmMainBase::SaveBeforeLeaving(bool evenEmpty)
{
    const TCollectionDocument::TLeave leave = FDocument->PrepareLeave(evenEmpty);
    if (leave == TCollectionDocument::TLeave::Free)
        return true;
    switch (Messenger().AskYesNoCancel(
        leave == TCollectionDocument::TLeave::AskNotSaved ? NotSavedQuestion : SaveFailedQuestion)) {
    case TMessageAnswer::Yes:
        return SaveAsDialog();
    case TMessageAnswer::No:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Collection commands

QString TfmMainBase::FileFilter() const { return Root().FileFilterCaption(); }

void TfmMainBase::acNewExecute()
{
    if (!SaveBeforeLeaving(false))
        return;
    // A new collection does not rebuild the columns or the folder menus, as Open does.
    FDocument->New();
    CollectionReplaced();
}

void TfmMainBase::acOpenExecute()
{
    const QString file =
        FileDialogs().OpenFile(QStringLiteral("Open Collection"), FDocument->Folder(), FileFilter());
    // The file is chosen before the save question, so cancelling the file dialog asks nothing and
    // changes nothing.
    if (file.isEmpty() || !SaveBeforeLeaving(false))
        return;
    // Columns and folder menus are rebuilt only for a usable collection, but the caption and view
    // are reset either way.
    if (FDocument->Open(file).Usable()) {
        Folders().BuildColumns();
        BuildFolderMenus();
    }
    CollectionReplaced();
}

void TfmMainBase::acRestoreBackupExecute()
{
    // The dialog asks for each backup's item count: the copy is loaded into a scratch collection
    // of the window's kind, which gives -1 if it cannot be loaded and is thrown away at the end of
    // the lambda.
    const QString copy = TfmRestoreBackup::Execute(this, FDocument->Backups(), [this](const QString& path) {
        const std::unique_ptr<TRootItem> scratch = CreateRoot();
        return scratch->Load(path).Usable() ? int(scratch->Items->Count()) : -1;
    });
    if (copy.isEmpty() || !SaveBeforeLeaving(false))
        return;
    // As with Open, the rebuild depends on the outcome, while CollectionReplaced always runs.
    if (FDocument->OpenBackup(copy).Usable()) {
        Folders().BuildColumns();
        BuildFolderMenus();
    }
    CollectionReplaced();
}

void TfmMainBase::CollectionReplaced()
{
    UpdateCaption();
    ResetView();
}

// Runs from AboutToReplace before the document swaps collections, and from FormClose.
void TfmMainBase::ReleaseCollection()
{
    // What undo kept aside belongs to the collection that goes.
    FItemCommands->ClearHistory();
    Folders().ReleaseCollection();
    pnDetails->SetRoot(&Root());
}

// Returns whether the collection was saved; a collection with no file name goes through the Save
// As dialog.
bool TfmMainBase::acSaveExecute()
{
    // Every change ends in a save; one the undo steps did not make would be lost by undoing them.
    if (!FCommandSaving) {
        FItemCommands->ClearHistory();
        UpdateItemActions();
    }
    if (Root().FileName.isEmpty())
        return SaveAsDialog();
    return FDocument->Save();
}

bool TfmMainBase::SaveAsDialog()
{
    // The dialog starts in the document's folder and offers the collection's own extension.
    const QString file = FileDialogs().SaveFile(QStringLiteral("Save Collection"), FDocument->Folder(),
                                                FileFilter(), Root().FileExtension());
    const bool saved = FDocument->SaveAs(file);
    if (saved) {
        // After a save under a new name, the root node of the folder tree shows the new display
        // text; the caption is updated even when the save fails.
        if (TTreeNode* node = Folders().RootNode)
            Folders().Tree.SetText(node, Root().GetDisplayText());
    }
    UpdateCaption();
    return saved;
}

// ---------------------------------------------------------------------------------------------------
// Views and refresh

int TfmMainBase::TopRow() const { return CurrentListView()->indexAt(QPoint(2, 2)).row(); }

QAbstractItemView* TfmMainBase::CurrentListView() const
{
    return Folders().List.IconStyle() ? static_cast<QAbstractItemView*>(lvMainIcons) : lvMain;
}

// The row that was on top stays on top after the refresh.
void TfmMainBase::RefreshView() { Folders().RefreshView(TopRow()); }

void TfmMainBase::ResetView() { Folders().ResetView(); }

void TfmMainBase::UpdateCaption()
{
    // The caption is the application title, a dash, then the collection's display text.
    setWindowTitle(QStringLiteral("%1 - %2").arg(ApplicationTitle(), Root().GetDisplayText()));
}

// The single place where commands, panes and the details panel follow the folder tree's state;
// many signals, from folder changes to selection changes, end here.
void TfmMainBase::UpdateActions()
{
    const TFolderCommands state = Folders().CommandState();
    // The folder pane is hidden only when ShowFolderPane() is true and the folder tree says no
    // tree should show.
    pnTree->setVisible(!ShowFolderPane() || state.ShowTree);
    acShowEmptyFolders->setEnabled(state.ShowEmptyFoldersEnabled);
    acShowEmptyFolders->setChecked(state.ShowEmptyFolders);
    acUp->setEnabled(state.Up);
    acEditFilter->setEnabled(state.EditFilter);
    acEnableFilter->setEnabled(state.EnableFilter);
    acEnableFilter->setChecked(state.FilterActive);
    UpdateItemActions();
    UpdateFieldActions();
    UpdateExportActions();
    UpdatePrintActions();
    UpdateLookupActions();
    UpdateToolActions();
    RefreshStatus();
    ShowDetails();
}

void TfmMainBase::ShowDetails() { pnDetails->SetItem(Folders().CurrentItem()); }

// A cover dropped on the details panel saves only if it changed the item; the list is refreshed
// either way to show the new cover.
void TfmMainBase::DetailsCoverDropped(bool changed)
{
    if (changed)
        acSaveExecute();
    RefreshView();
}

void TfmMainBase::DropOnFolder(TTreeNode* target, bool fromTree)
{
    Folders().Drop(target, fromTree, TopRow());
}

void TfmMainBase::RefreshStatus()
{
    pnCount->setText(Folders().CountText());
    pnFilter->setText(FilterPaneText(Folders().CurrentFilter()));
    // The selection pane is refreshed through its own method, so it can be updated alone as well.
    RefreshSelectionPane();
    ShowSortIndicator();
}

void TfmMainBase::RefreshSelectionPane() { pnSelection->setText(Folders().SelectionText()); }

void TfmMainBase::ListSelectionChanged()
{
    // Skipped while a bulk change such as Select All is running; that code calls UpdateActions
    // once when it is done.
    if (Folders().Updating)
        return;
    UpdateActions();
}

void TfmMainBase::ShowSortIndicator()
{
    // With nothing listed there is no sort to show.
    if (Folders().ListKind() == lkNothing)
        return;
    bool ascending = true;
    const int column = Folders().SortIndicatorColumn(&ascending);
    const QList<TItemListModel::TColumn>& columns = Folders().List.Columns();
    // The header indicator goes by the column's Tag, not its position: column 2 with Tag 7 gives
    // SortIndicator(7, ascending), and no sort column gives the smallest int, which matches no
    // tag.
    lvMain->SortIndicator(column >= 0 ? columns[column].Tag : std::numeric_limits<int>::min(), ascending);
}

void TfmMainBase::ApplyColumnWidths()
{
    const QList<TItemListModel::TColumn>& columns = Folders().List.Columns();
    QHeaderView* header = lvMain->header();
    // The blocker stops sectionResized, which would otherwise write each width back into the
    // column list being read here.
    const QSignalBlocker blocker(header);
    // The loop stops at the shorter of the model's columns and the header's sections.
    for (int i = 0; i < columns.size() && i < header->count(); ++i)
        header->resizeSection(i, columns[i].Width);
}

void TfmMainBase::SetListStyle(bool icons)
{
    // The model is told first, so CurrentListView and the views' visibility agree once this
    // returns.
    Folders().List.SetIconStyle(icons);
    lvMain->setVisible(!icons);
    lvMainIcons->setVisible(icons);
    acIconView->setChecked(icons);
    acListView->setChecked(!icons);
}

void TfmMainBase::acIconViewExecute()
{
    SetListStyle(true);
    UpdateActions();
}

void TfmMainBase::acListViewExecute()
{
    SetListStyle(false);
    UpdateActions();
}

void TfmMainBase::acResetToolbarExecute()
{
    // FDefaultToolbarState is the layout captured in LoadSettings before the saved one was
    // applied. Each hidden bar is then shown by triggering its action, which keeps the check marks
    // right, and bars with no commands are hidden again.
    restoreState(FDefaultToolbarState);
    for (QAction* show : FShowBarActions)
        if (!show->isChecked())
            show->trigger();
    HideEmptyToolbars();
}

// ---------------------------------------------------------------------------------------------------
// Filter

void TfmMainBase::acEditFilterExecute()
{
    TFilterFieldRefList& filter = Folders().CurrentFilter();
    // Only OK applies the edited filter and rebuilds the view; Cancel leaves the list as it was.
    if (TfmFilterBaseNew::Execute(this, Root(), filter) != mrOK)
        return;
    ApplyEditedFilter(filter);
    ResetView();
}

void TfmMainBase::acEnableFilterExecute(bool enabled) { Folders().SetFilterEnabled(enabled); }

// ---------------------------------------------------------------------------------------------------
// Folder menus

void TfmMainBase::BuildFolderMenus()
{
    // The three folder menus get the same entries, each with its own actions and group.
    for (QMenu* menu : {pmFolders, pmTreeFolders, miFolders})
        FillFolderMenu(menu);
    laTreeFolders->setText(Folders().FolderLabel());
}

void TfmMainBase::FillFolderMenu(QMenu* menu)
{
    // The entry being triggered may be the one rebuilding the menu: old entries go later.
    for (QObject* old : menu->children())
        if (qobject_cast<QAction*>(old) || qobject_cast<QActionGroup*>(old)) {
            if (auto* action = qobject_cast<QAction*>(old))
                menu->removeAction(action);
            old->deleteLater();
        }
    menu->clear();
    // The group is exclusive, so only the entry whose tag equals CurrentPreset is checked; with
    // CurrentPreset 2 that is the third preset.
    auto* group = new QActionGroup(menu);
    TFolderTree& folders = Folders();
    auto entry = [&](const QString& caption, int tag, int image) {
        QAction* action = menu->addAction(FGlobal->SmallIcon(image), caption);
        action->setCheckable(true);
        action->setChecked(tag == folders.CurrentPreset);
        action->setData(tag);
        group->addAction(action);
        // Tag -1 is No Folders, -2 is Custom, and 0 upward are the presets in the folder tree's
        // order.
        connect(action, &QAction::triggered, this, [this, tag] {
            if (tag == -1)
                acNoFoldersExecute();
            else if (tag == -2)
                acFolderFieldsExecute();
            else
                miFolderPresetClick(tag);
        });
    };
    entry(QStringLiteral("No Folders"), -1, 9);
    menu->addSeparator();
    for (int preset = 0; preset < folders.Presets().size(); ++preset)
        entry(folders.PresetCaption(preset), preset, 8);
    menu->addSeparator();
    entry(QStringLiteral("&Custom..."), -2, 8);
}

void TfmMainBase::miFolderPresetClick(int preset)
{
    Folders().SelectPreset(preset);
    BuildFolderMenus();
}

// ---------------------------------------------------------------------------------------------------
// Keyboard, mouse and type-ahead

bool TfmMainBase::eventFilter(QObject* watched, QEvent* event)
{
    // Every resize of the details list reports its new width to the folder tree.
    if (event->type() == QEvent::Resize && watched == lvMain)
        Folders().SetListViewWidth(lvMain->width());
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Backspace goes up a folder in the tree and both list views, and is consumed so the view does
    // not act on it too.
    if (key == Qt::Key_Backspace) {
        Folders().GoUp();
        return true;
    }
    // Enter opens or edits the list's focused item; in the tree it is passed on unchanged.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != tvMain) {
        ListEnter();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMainBase::ListEnter()
{
    TFolderTree& folders = Folders();
    // With no row selected, Enter and double-click do nothing.
    if (folders.List.FirstSelectedRow() < 0)
        return;
    // A list of folders always opens the folder in the tree; a list of items opens the item there
    // only when EnterAction() is 1, and otherwise edits it.
    if (folders.ListKind() == lkFolders || EnterAction() == 1)
        folders.OpenFocusedInTree();
    else
        acEditItemExecute();
}

void TfmMainBase::ListTypeAhead(const QString& text)
{
    // Keys typed within the platform's input interval build up one search text: with 400 ms, "a"
    // then "b" 200 ms later searches "ab", while "b" a second later starts over with "b".
    if (!FSearchTime.isValid() || FSearchTime.elapsed() > QApplication::keyboardInputInterval())
        FSearchText.clear();
    FSearchTime.start();
    FSearchText += text;
    pnSearch->setText(FSearchText);
    const int row = Folders().FindRow(FSearchText);
    // With no match the selection stays where it was, while the search pane still shows what was
    // typed.
    if (row >= 0)
        Folders().List.SelectRow(row);
}

void TfmMainBase::TreeContextMenu(const QPoint& position)
{
    const QModelIndex index = tvMain->indexAt(position);
    // A right-click on a node selects it first, so the menu's commands act on that node; on empty
    // space the current node stays.
    if (index.isValid())
        Folders().SelectNode(TFolderTreeModel::NodeOf(index));
    pmTree->popup(tvMain->viewport()->mapToGlobal(position));
}

void TfmMainBase::BringToFront()
{
    // Restored to what it was before it was minimised: a maximised window stays maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------------
// Settings

void TfmMainBase::LoadSettings()
{
    TSettingsStore& settings = Prefs().Settings();
    // 0 means icons and any other value details; the default 3 gives details, and SaveSettings
    // writes 0 or 3 to match.
    SetListStyle(settings.ReadInteger(Section, QStringLiteral("ListViewStyle"), 3) == 0);
    Folders().LoadSettings(settings, Section);
    XmlExportFile = settings.ReadString(Section, QStringLiteral("XML Export File"), QString());
    // Captured before the placement and the saved toolbars are applied, so Reset Toolbar returns
    // to the layout the constructor built.
    FDefaultToolbarState = saveState();
    RestorePlacement(this);
    LoadPanels(settings);
    LoadToolbars(settings);
}

void TfmMainBase::SaveSettings()
{
    TSettingsStore& settings = Prefs().Settings();
    settings.WriteInteger(Section, QStringLiteral("ListViewStyle"), Folders().List.IconStyle() ? 0 : 3);
    Folders().SaveSettings(settings, Section);
    settings.WriteString(Section, QStringLiteral("XML Export File"), XmlExportFile);
    SavePanels(settings);
    SaveToolbars(settings);
}

void TfmMainBase::LoadPanels(TSettingsStore& settings)
{
    // A panel larger than the screen would leave no room for the rest of the window.
    const QSize screen = this->screen()->availableSize();
    pnExplorer->Place(
        settings.ReadInteger(PanelSection("pnTree"), QStringLiteral("Width"), 190, 1, screen.width()),
        settings.ReadBool(PanelSection("pnTree"), QStringLiteral("Closed"), false));
    pnRight->Place(
        settings.ReadInteger(PanelSection("pnInfo"), QStringLiteral("Height"), 200, 1, screen.height()),
        settings.ReadBool(PanelSection("pnInfo"), QStringLiteral("Closed"), false));
    // The details panel is told the state its splitter was just given.
    pnDetails->SetCollapsed(pnRight->IsCollapsed());
}

void TfmMainBase::SavePanels(TSettingsStore& settings)
{
    // The list fills the rest of the window and keeps no size of its own; a closed panel keeps the size
    // it had open. A hidden folder pane (contents view without folders) is not closed: it keeps what it had.
    if (!pnTree->isHidden()) {
        settings.WriteBool(PanelSection("pnTree"), QStringLiteral("Closed"), pnExplorer->IsCollapsed());
        settings.WriteInteger(PanelSection("pnTree"), QStringLiteral("Width"), pnExplorer->OpenSize());
    }
    settings.WriteBool(PanelSection("pnInfo"), QStringLiteral("Closed"), pnRight->IsCollapsed());
    settings.WriteInteger(PanelSection("pnInfo"), QStringLiteral("Height"), pnRight->OpenSize());
}

void TfmMainBase::LoadToolbars(TSettingsStore& settings)
{
    const QByteArray state = settings.ReadBinary(Section, QStringLiteral("Toolbars"));
    // A stored layout is applied only when TFormPlacement accepts it for the current number of
    // toolbars; otherwise the constructor's layout stays.
    if (TFormPlacement::IsSoundToolbarState(state, int(findChildren<QToolBar*>().size())))
        restoreState(state);
    // Each bar's own visibility follows, shown by default.
    for (QToolBar* bar : {tbFile, tbEdit, tbView, tbSearch, tbLoans, tbLogo})
        bar->setVisible(settings.ReadBool(PanelSection(bar->objectName()), QStringLiteral("Visible"), true));
    HideEmptyToolbars();
}

void TfmMainBase::HideEmptyToolbars()
{
    // A toolbar whose commands are not there yet shows nothing but its handle.
    for (QToolBar* bar : {tbEdit, tbSearch, tbLoans})
        if (bar->actions().isEmpty()) {
            bar->hide();
            // Disabling the show action keeps the bar out of reach in the toolbar menus, and
            // SaveToolbars then leaves its stored visibility alone.
            bar->toggleViewAction()->setEnabled(false);
        }
}

void TfmMainBase::SaveToolbars(TSettingsStore& settings)
{
    settings.WriteBinary(Section, QStringLiteral("Toolbars"), saveState());
    for (QToolBar* bar : {tbFile, tbEdit, tbView, tbSearch, tbLoans, tbLogo}) {
        const QString section = PanelSection(bar->objectName());
        const QRect bounds = bar->geometry();
        settings.WriteInteger(section, QStringLiteral("Top"), bounds.top());
        settings.WriteInteger(section, QStringLiteral("Left"), bounds.left());
        // QRect's right() and bottom() are the last pixel inside, so one is added: a bar at left 0
        // that is 200 pixels wide has right() 199 and stores 200.
        settings.WriteInteger(section, QStringLiteral("Right"), bounds.right() + 1);
        settings.WriteInteger(section, QStringLiteral("Bottom"), bounds.bottom() + 1);
        // A bar hidden because none of its commands exist yet keeps the user's choice.
        if (bar->toggleViewAction()->isEnabled())
            settings.WriteBool(section, QStringLiteral("Visible"), !bar->isHidden());
    }
}
