/*
 * Shows the current item as an HTML page that TDetailsPage renders from an XSL template, in a text
 * browser that never follows links itself. SetRoot and SetItem set the shared FRoot and FItem.
 * ShowDetails renders the page again on each item change, resize, show, collapse change and
 * template change, and is skipped while the widget is collapsed or has no area. Link clicks go
 * through DecideLink, which ignores, opens, asks about or refuses them. Clicks on pictures open a
 * full-size window, and dropped local files raise a menu to link the first one as the item's front
 * cover, directly or after copying it to the image folder.
 */
#include "views/fDetails.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "model/cData.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "views/cDetails.h"
#include "views/fFullSizeImage.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The viewer: never follows links itself, reports clicks on pictures and accepts dropped files.
class THtmlView : public QTextBrowser {
public:
    // Set by TfmDetails; called with the picture's source name after a plain left click on a
    // picture.
    std::function<void(const QString& source)> OnImageClick;
    // Called with the dropped local files and the drop point in the parent's coordinates.
    std::function<void(const QStringList& files, const QPoint& at)> OnDrop;

    explicit THtmlView(QWidget* parent) : QTextBrowser(parent)
    {
        // Clicked links reach only anchorClicked, so OpenLink decides what opens.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setAcceptDrops(true);
        // Raises customContextMenuRequested instead of the default menu, so the details menu
        // replaces it.
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTextBrowser::mouseReleaseEvent(event);
        // A release that ends a text selection is not a picture click.
        if (event->button() != Qt::LeftButton || textCursor().hasSelection())
            return;
        const QString source = ImageAt(event->position().toPoint());
        if (!source.isEmpty() && OnImageClick)
            OnImageClick(source);
    }

    void dragEnterEvent(QDragEnterEvent* event) override { AcceptFiles(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { AcceptFiles(event); }
    void dropEvent(QDropEvent* event) override
    {
        // Only local files count; a drop of web links alone is left unaccepted.
        const QStringList files = LocalFiles(event->mimeData());
        if (files.isEmpty())
            return;
        event->acceptProposedAction();
        if (OnDrop)
            OnDrop(files, mapToParent(event->position().toPoint()));
    }

private:
    static QStringList LocalFiles(const QMimeData* data)
    {
        QStringList files;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        return files;
    }

    void AcceptFiles(QDropEvent* event)
    {
        // The drag is taken only when it may copy or link and carries at least one local file.
        const bool copyOrLink = event->possibleActions() & (Qt::CopyAction | Qt::LinkAction);
        if (copyOrLink && !LocalFiles(event->mimeData()).isEmpty())
            event->acceptProposedAction();
        else
            event->ignore();
    }

    // The source of the picture under `at` (viewport coordinates), or nothing.
    QString ImageAt(const QPoint& at) const
    {
        // hitTest works in document coordinates, so the scroll offsets are added to the viewport
        // point.
        const QPointF point = at + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // ExactHit gives -1 when no character lies under the point, e.g. in a blank margin.
        const int position = document()->documentLayout()->hitTest(point, Qt::ExactHit);
        if (position < 0)
            return {};
        QTextCursor cursor(document());
        cursor.setPosition(position);
        // Selecting the one character at the position makes charFormat report that character,
        // which for a picture is an image format carrying its source name.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        return format.isImageFormat() ? format.toImageFormat().name() : QString();
    }
};

// Makes a named action whose hint serves as both its status tip and its tooltip.
QAction* NewAction(QObject* owner, const char* name, const QString& text, const QString& hint)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint);
    action->setToolTip(hint);
    return action;
}

}  // namespace

TfmDetails::TfmDetails(const QString& templatePath, QWidget* parent)
    : QWidget(parent), FPage(std::make_unique<TDetailsPage>(templatePath)),
      FOpenUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("pnDetails"));
    auto* view = new THtmlView(this);
    htDetails = view;
    htDetails->setObjectName(QStringLiteral("htDetails"));
    // Relative paths in the page resolve against the template's folder.
    htDetails->setSearchPaths({FPage->TemplateFolder()});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(htDetails);

    // These hooks call back into this widget, and the view is its child, so the view never
    // outlives them.
    view->OnImageClick = [this](const QString& source) { ShowImage(source); };
    view->OnDrop = [this](const QStringList& files, const QPoint& at) { DropFiles(files, at); };
    connect(htDetails, &QTextBrowser::anchorClicked, this, &TfmDetails::OpenLink);
    CreateActions();
}

TfmDetails::~TfmDetails() = default;

void TfmDetails::CreateActions()
{
    FSelectTemplate =
        NewAction(this, "acSelectXslTemplate", QStringLiteral("&XSL Template for Details View..."),
                  QStringLiteral("Select XSL Template for Details View"));
    connect(FSelectTemplate, &QAction::triggered, this, &TfmDetails::acSelectXslTemplateExecute);
    auto* refresh = NewAction(this, "acRefreshTemplate", QStringLiteral("&Refresh Template"),
                              QStringLiteral("Refresh XSL Template"));
    connect(refresh, &QAction::triggered, this, &TfmDetails::RefreshTemplate);
    auto* copy = NewAction(this, "acCopyText", QStringLiteral("&Copy"), QStringLiteral("Copy Selected Text"));
    // Copy acts directly on the viewer's selection.
    connect(copy, &QAction::triggered, htDetails, &QTextBrowser::copy);
    FPrint = NewAction(this, "acPrint", QStringLiteral("&Print..."), QStringLiteral("Print"));
    auto* saveHtml = NewAction(this, "acSaveAsHTML", QStringLiteral("Save as &HTML..."),
                               QStringLiteral("Save Details as HTML"));
    connect(saveHtml, &QAction::triggered, this, &TfmDetails::acSaveAsHTMLExecute);
    auto* saveXml = NewAction(this, "acSaveAsXML", QStringLiteral("Save as X&ML..."),
                              QStringLiteral("Save Details as XML"));
    connect(saveXml, &QAction::triggered, this, &TfmDetails::acSaveAsXMLExecute);

    pmDetailsView = new QMenu(this);
    pmDetailsView->setObjectName(QStringLiteral("pmDetailsView"));
    pmDetailsView->addActions({FSelectTemplate, refresh});
    pmDetailsView->addSeparator();
    pmDetailsView->addActions({copy, FPrint});
    pmDetailsView->addSeparator();
    pmDetailsView->addActions({saveHtml, saveXml});
    // The menu opens at the click point, mapped from the viewer to the screen.
    connect(htDetails, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmDetailsView->popup(htDetails->mapToGlobal(at)); });

    pmDroppedFile = new QMenu(this);
    pmDroppedFile->setObjectName(QStringLiteral("pmDroppedFile"));
    QAction* link = pmDroppedFile->addAction(QStringLiteral("Link to dropped file"));
    link->setObjectName(QStringLiteral("miLinkDroppedFile"));
    connect(link, &QAction::triggered, this, &TfmDetails::LinkDroppedFile);
    QAction* copyFile =
        pmDroppedFile->addAction(QStringLiteral("Copy dropped file to default image folder, then link"));
    copyFile->setObjectName(QStringLiteral("miCopyDroppedFile"));
    connect(copyFile, &QAction::triggered, this, &TfmDetails::CopyDroppedFile);
}

// ---------------------------------------------------------------------------------------------------
// Rendering

void TfmDetails::SetRoot(TRootItem* root)
{
    // The old item may belong to the previous root, so it is dropped; nothing is rendered until
    // SetItem.
    FRoot = root;
    FItem = nullptr;
}

void TfmDetails::SetItem(TDataItem* item)
{
    FItem = item;
    ShowDetails();
}

void TfmDetails::SetCollapsed(bool collapsed)
{
    FCollapsed = collapsed;
    ShowDetails();
}

// Hidden or zero-sized also counts as collapsed, so no page is rendered for space nobody sees.
bool TfmDetails::IsCollapsed() const { return FCollapsed || !isVisible() || height() <= 0 || width() <= 0; }

QSize TfmDetails::PageSize() const
{
    // The frame and the document margin come off each side, giving the viewer's usable area for
    // the page.
    const int margin = htDetails->frameWidth() + int(htDetails->document()->documentMargin());
    return {width() - 2 * margin, height() - 2 * margin};
}

void TfmDetails::ShowDetails()
{
    if (IsCollapsed())
        return;
    // Without a root or an item the viewer is hidden, so it does not go on showing an old page.
    if (!FRoot || !FItem) {
        htDetails->hide();
        return;
    }
    // A page that could not be made leaves the viewer empty: it never goes on showing another item.
    FPageSource = FPage->Render(*FRoot, FItem, PageSize()).value_or(QString());
    // Set again each time because the template, and so its folder, may have changed.
    htDetails->setSearchPaths({FPage->TemplateFolder()});
    htDetails->setHtml(FPageSource);
    htDetails->show();
}

void TfmDetails::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ShowDetails();
}

void TfmDetails::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowDetails();
}

// ---------------------------------------------------------------------------------------------------
// Template commands

QString TfmDetails::TemplatePath() const { return FPage->TemplatePath(); }

bool TfmDetails::ChooseTemplate(const QString& path)
{
    // A template that fails to load changes neither the preference nor the page.
    if (!FPage->ChooseTemplate(path))
        return false;
    // Stored in the preferences so that later sessions use the same template.
    Prefs().DetailsTemplate = path;
    ShowDetails();
    return true;
}

void TfmDetails::RefreshTemplate()
{
    // Reads the template again, so edits to its file show without choosing it anew.
    FPage->ReloadTemplate();
    ShowDetails();
}

void TfmDetails::acSelectXslTemplateExecute()
{
    const QString path = FileDialogs().OpenFile(QStringLiteral("Select XSL Template"), FPage->TemplatePath(),
                                                QStringLiteral("XSL templates (*.xsl)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        ChooseTemplate(path);
}

// ---------------------------------------------------------------------------------------------------
// Saving

bool TfmDetails::SaveAsHtml(const QString& fileName) const
{
    // Writes the last rendered page as UTF-8; with no page, because nothing was shown or rendering
    // failed, it writes nothing and reports failure.
    return !FPageSource.isEmpty() && TAtomicFile::Write(fileName, FPageSource.toUtf8());
}

bool TfmDetails::SaveAsXml(const QString& fileName) const
{
    if (!FRoot || !FItem)
        return false;
    // An exception while building the XML becomes a false return, which the caller reports as a
    // write error.
    try {
        return TAtomicFile::Write(fileName, ItemXmlText(*FRoot, FItem));
    } catch (const std::exception&) {
        return false;
    }
}

QString TfmDetails::AskSaveFile(const QString& extension, const QString& filter)
{
    const QString fileName =
        FileDialogs().SaveFile(QStringLiteral("Save Details"), FLastSaveFolder, filter, extension);
    if (fileName.isEmpty())
        return {};
    // The next save dialog opens in the folder just used.
    FLastSaveFolder = QFileInfo(fileName).absolutePath();
    return fileName;
}

void TfmDetails::acSaveAsHTMLExecute()
{
    const QString fileName = AskSaveFile(QStringLiteral("html"), QStringLiteral("HTML files (*.htm *.html)"));
    if (!fileName.isEmpty() && !SaveAsHtml(fileName))
        Messenger().ShowError(QStringLiteral("Cannot write %1.").arg(fileName));
}

void TfmDetails::acSaveAsXMLExecute()
{
    const QString fileName = AskSaveFile(QStringLiteral("xml"), QStringLiteral("XML files (*.xml)"));
    if (!fileName.isEmpty() && !SaveAsXml(fileName))
        Messenger().ShowError(QStringLiteral("Cannot write %1.").arg(fileName));
}

// ---------------------------------------------------------------------------------------------------
// Links and pictures

void TfmDetails::OpenLink(const QUrl& link)
{
    // The decision comes from the link's text and the template folder; the target it carries is
    // what gets opened.
    const TLinkDecision decision = DecideLink(link.toString(), FPage->TemplateFolder());
    switch (decision.Action) {
    case TLinkAction::Ignore:
        return;
    case TLinkAction::Open:
        FOpenUrl(decision.Target);
        return;
    case TLinkAction::Confirm:
        // Only a Yes answer opens the link.
        if (Messenger().AskYesNo(ConfirmLinkQuestion(decision.Target)) == TMessageAnswer::Yes)
            FOpenUrl(decision.Target);
        return;
    case TLinkAction::Refuse:
        Messenger().ShowError(
            QStringLiteral("\"%1\" is not opened: it could start a program.").arg(link.toString()));
        return;
    }
}

TfmFullSizeImage* TfmDetails::FullSizeImage()
{
    // Made on first use and kept as a child, so later pictures reuse the same window.
    if (!FFullSizeImage)
        FFullSizeImage = new TfmFullSizeImage(this);
    return FFullSizeImage;
}

void TfmDetails::ShowImage(const QString& source)
{
    const QUrl url(source);
    // A file URL becomes its local path; any other source is used as a path as written.
    QString path = url.isLocalFile() ? url.toLocalFile() : source;
    if (QDir::isRelativePath(path))
        path = QDir(FPage->TemplateFolder()).filePath(path);
    TfmFullSizeImage* window = FullSizeImage();
    window->SetPicture(path);
    window->show();
    // raise brings a window that is already open to the front.
    window->raise();
}

// ---------------------------------------------------------------------------------------------------
// Dropped covers

void TfmDetails::DropFiles(const QStringList& files, const QPoint& at)
{
    if (files.isEmpty())
        return;
    // Only the first file is kept; the menu choice acts on it later.
    FDroppedFile = files.constFirst();
    pmDroppedFile->popup(mapToGlobal(at));
}

void TfmDetails::LinkCover(const QString& path)
{
    // The signal carries whether the item changed, and the dropped file is forgotten either way.
    const bool changed = LinkFrontCover(*FItem, path);
    FDroppedFile.clear();
    emit CoverDropped(FItem, changed);
}

void TfmDetails::LinkDroppedFile()
{
    // The item may have been cleared by SetRoot between the drop and the choice; then nothing
    // happens.
    if (FItem && !FDroppedFile.isEmpty())
        LinkCover(FDroppedFile);
}

void TfmDetails::CopyDroppedFile()
{
    if (!FItem || FDroppedFile.isEmpty())
        return;
    // When the copy fails, no cover is linked and the dropped file stays remembered.
    if (const std::optional<QString> copy = CopyCoverToFolder(FDroppedFile, Prefs().ImageBaseFolder))
        LinkCover(*copy);
}
