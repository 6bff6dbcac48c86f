/*
 * Shows the pages of a details document, built from a print template, inside a scroll area. A
 * toolbar offers paging, zoom choices, zoom and hand tools, a grid, one- or two-page view, PDF and
 * Print. TPrintPreviewPages paints the pages at the scale Factor gives, which comes from
 * TPrintPreviewZoom, the page layout and the viewport size. LayoutPages resizes and repaints that
 * widget after any change of page, zoom, pages shown or viewport size. Print does not print here:
 * it sets a flag and closes, and PrintPreviewDetails returns that flag. The zoom settings are read
 * from the preferences at start and written back on close.
 */
#include "export/fPrintPreview.h"

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "export/fPrinter.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both values are screen pixels and stay the same at every zoom.
constexpr int Border = 10;  // at least this much room around the pages
constexpr int Gap = 20;     // between two pages

// A magnifying glass, the zoom tool's pointer.
QCursor ZoomCursor()
{
    // Draws a wide white stroke under a narrower black one, so the glass shows against both the
    // dark desk and the white page.
    QPixmap glass(32, 32);
    glass.fill(Qt::transparent);
    QPainter painter(&glass);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    painter.end();
    // The hotspot (12, 12) is the centre of the lens, so zooming centres on what the lens shows.
    return QCursor(glass, 12, 12);
}

// Four arrows, the hand tool's picture.
QIcon MoveIcon(const QPalette& palette)
{
    QPixmap arrows(24, 24);
    arrows.fill(Qt::transparent);
    QPainter painter(&arrows);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes the pen colour from the palette's window text, so the icon matches the theme.
    painter.setPen(
        QPen(palette.color(QPalette::WindowText), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(12, 3), QPointF(12, 21));
    painter.drawLine(QPointF(3, 12), QPointF(21, 12));
    const QPointF tips[] = {{12, 3}, {21, 12}, {12, 21}, {3, 12}};
    // One up-pointing chevron is drawn at each tip, turned by 0, 90, 180 and 270 degrees, so the
    // arrowheads point up, right, down and left.
    for (int i = 0; i < 4; ++i) {
        painter.save();
        painter.translate(tips[i]);
        painter.rotate(90 * i);
        painter.drawPolyline(QPolygonF({QPointF(-3.5, 3.5), QPointF(0, 0), QPointF(3.5, 3.5)}));
        painter.restore();
    }
    painter.end();
    return QIcon(arrows);
}

}  // namespace

// The pages on their grey desk: drawn at the preview's factor whenever they are painted. The zoom tool
// clicks here; the hand tool drags the view.
class TPrintPreviewPages : public QWidget {
public:
    // The parent is the form at first; setWidget on the scroll area later reparents it.
    explicit TPrintPreviewPages(TfmPrintPreview& form) : QWidget(&form), FForm(form)
    {
        setAutoFillBackground(false);
    }

    // The page's size in pixels at the factor in force.
    QSize PageSize() const { return (FForm.FLayout.fullRect(QPageLayout::Inch).size() * Dpi()).toSize(); }
    // Gives screen pixels per inch at the current zoom. For example, 96 dpi times a factor of 1.5
    // is 144 pixels per inch, and PageSize multiplies the page's inch size by this.
    double Dpi() const { return FForm.logicalDpiX() * FForm.Factor(); }
    QSize ContentSize() const
    {
        const QSize page = PageSize();
        const int shown = FForm.PagesShown();
        // The width covers the shown pages, a gap between each pair and a border on both sides.
        // For example, two pages 794 pixels wide make 2·794 + 20 + 20 = 1628 pixels.
        return {shown * page.width() + (shown - 1) * Gap + 2 * Border, page.height() + 2 * Border};
    }
    // Where the first page starts: centred in the widget.
    QPoint Origin() const
    {
        const QSize content = ContentSize();
        // Any spare room is split evenly on both sides. For example, a widget 1000 pixels wide
        // with 834 pixels of content puts the first page at 83 + 10 = 93.
        return {qMax(0, (width() - content.width()) / 2) + Border,
                qMax(0, (height() - content.height()) / 2) + Border};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Fills the whole widget with the dark desk first; with no document, nothing more is
        // drawn.
        painter.fillRect(rect(), palette().dark());
        if (!FForm.FDocument)
            return;
        if (FForm.PageCount() == 0) {
            painter.setPen(palette().brightText().color());
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("The print template produced no page."));
            return;
        }
        const QSize size = PageSize();
        const QPoint origin = Origin();
        for (int i = 0; i < FForm.PagesShown(); ++i) {
            const QRect page(origin + QPoint(i * (size.width() + Gap), 0), size);
            // A black rectangle offset by 3 pixels under the white page forms its shadow.
            painter.fillRect(page.translated(3, 3), Qt::black);
            painter.fillRect(page, Qt::white);
            painter.save();
            // The clip keeps the template's drawing inside the page, and the translation makes the
            // page's top-left corner the drawing origin.
            painter.setClipRect(page);
            painter.translate(page.topLeft());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The second page of a two-page view is FPage + 1; PagesShown allows it only when that
            // page exists.
            FForm.FDocument->DrawPage(painter, FForm.FPage + i, Dpi());
            if (FForm.GridShown())
                DrawGrid(painter, size);
            painter.restore();
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // With the zoom tool, the left button zooms in and the right button zooms out at the click
        // point; other buttons do nothing.
        if (FForm.acZoomTool->isChecked()) {
            if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
                FForm.ZoomAt(event->position().toPoint(), event->button() == Qt::LeftButton);
            return;
        }
        // Global positions are used because the widget moves as the scroll bars change, so a local
        // position would shift under a still pointer.
        FDragStart = event->globalPosition().toPoint();
        FScrollStart = {FForm.sbPages->horizontalScrollBar()->value(),
                        FForm.sbPages->verticalScrollBar()->value()};
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Dragging scrolls only with the hand tool and the left button held.
        if (FForm.acZoomTool->isChecked() || !(event->buttons() & Qt::LeftButton))
            return;
        const QPoint moved = event->globalPosition().toPoint() - FDragStart;
        // Subtracting the movement from the starting scroll values makes the pages follow the
        // pointer.
        FForm.sbPages->horizontalScrollBar()->setValue(FScrollStart.x() - moved.x());
        FForm.sbPages->verticalScrollBar()->setValue(FScrollStart.y() - moved.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!FForm.acZoomTool->isChecked())
            setCursor(Qt::OpenHandCursor);
    }

private:
    // Silver lines every inch, or every centimetre, across the page.
    void DrawGrid(QPainter& painter, const QSize& page) const
    {
        // A Units value of 1 means centimetres, matching the second item of cbUnits. At 96 dpi and
        // a factor of 1, the step is 96 / 2.54 ≈ 37.8 pixels.
        const double step = Dpi() / (FForm.FZoom.Units == 1 ? 2.54 : 1.0);
        // Antialiasing is switched off so the one-pixel grid lines stay sharp.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(192, 192, 192));
        // The lines start one step in, so no line is drawn on the page edge.
        for (double x = step; x < page.width(); x += step)
            painter.drawLine(QPointF(x, 0), QPointF(x, page.height()));
        for (double y = step; y < page.height(); y += step)
            painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
    }

    TfmPrintPreview& FForm;
    QPoint FDragStart;
    QPoint FScrollStart;
};

TfmPrintPreview::TfmPrintPreview(QWidget* owner, TRootItem& root, TDataRefList& items,
                                 const QString& templatePath, const QPageLayout& layout)
    : QDialog(owner), FRoot(root), FItems(items), FTemplatePath(templatePath), FLayout(layout)
{
    setObjectName(QStringLiteral("fmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setSizeGripEnabled(true);
    resize(820, 860);
    // Reads the saved zoom choice and grid units before any control shows them.
    FZoom.Read(Prefs().Settings());

    auto* tbPreview = new QToolBar(this);
    tbPreview->setObjectName(QStringLiteral("tbPreview"));
    tbPreview->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto Themed = [](const char* name) { return TdmGlobal::ActionIcon(QLatin1String(name)); };
    // Buttons show their picture, or their caption where the caption matters or there is no picture.
    const auto action = [&](const char* name, const char* caption, const char* hint, const QIcon& picture,
                            Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly) {
        auto* result = tbPreview->addAction(picture, QLatin1String(caption));
        result->setObjectName(QLatin1String(name));
        result->setStatusTip(QLatin1String(hint));
        result->setToolTip(QLatin1String(hint));
        if (auto* button = qobject_cast<QToolButton*>(tbPreview->widgetForAction(result)))
            button->setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly : style);
        return result;
    };
    acPrint = action("acPrint", "Print", "Print the Current Document", Themed("document-print"),
                     Qt::ToolButtonTextBesideIcon);
    acSavePdf = action("acSavePdf", "Save as &PDF...", "Save the Whole Document as PDF",
                       Themed("document-save-as"), Qt::ToolButtonTextBesideIcon);
    tbPreview->addSeparator();
    acFirstPage = action("acFirstPage", "First", "First Page", Themed("go-first"));
    acPriorPage = action("acPriorPage", "Previous", "Previous Page", Themed("go-previous"));
    acNextPage = action("acNextPage", "Next", "Next Page", Themed("go-next"));
    acLastPage = action("acLastPage", "Last", "Last Page", Themed("go-last"));
    tbPreview->addSeparator();
    cbZoom = new QComboBox(tbPreview);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->addItems(TPrintPreviewZoom::Names());
    cbZoom->setStatusTip(QStringLiteral("Zoom"));
    tbPreview->addWidget(cbZoom);
    acZoomTool = action("acZoomTool", "Zoom", "Zoom Tool: left click to zoom in, right click to zoom out",
                        Themed("zoom-in"));
    acHandTool = action("acHandTool", "Hand", "Hand Tool: drag to move the page", MoveIcon(palette()));
    auto* tools = new QActionGroup(this);
    // Putting both tools in one action group makes them exclusive: checking one unchecks the
    // other.
    for (QAction* tool : {acZoomTool, acHandTool}) {
        tool->setCheckable(true);
        tools->addAction(tool);
    }
    acGrid = action("acGrid", "Grid", "Toggle Grid On/Off", Themed("view-grid"));
    acGrid->setCheckable(true);
    cbUnits = new QComboBox(tbPreview);
    cbUnits->setObjectName(QStringLiteral("cbUnits"));
    cbUnits->addItems({QStringLiteral("Inches"), QStringLiteral("Centimeters")});
    cbUnits->setStatusTip(QStringLiteral("Grid Units"));
    tbPreview->addWidget(cbUnits);
    acOnePage = action("acOnePage", "&1", "One Page", QIcon());
    acTwoPages = action("acTwoPages", "&2", "Two Pages", QIcon());
    auto* pages = new QActionGroup(this);
    for (QAction* shown : {acOnePage, acTwoPages}) {
        shown->setCheckable(true);
        pages->addAction(shown);
    }
    tbPreview->addSeparator();
    acClose = action("acClose", "&Close", "Close the Preview", Themed("window-close"),
                     Qt::ToolButtonTextBesideIcon);

    // The Previous and Next handlers can pass 0 or PageCount() + 1, because ShowPage clamps the
    // number.
    connect(acFirstPage, &QAction::triggered, this, [this] { ShowPage(1); });
    connect(acPriorPage, &QAction::triggered, this, [this] { ShowPage(FPage - 1); });
    connect(acNextPage, &QAction::triggered, this, [this] { ShowPage(FPage + 1); });
    connect(acLastPage, &QAction::triggered, this, [this] { ShowPage(PageCount()); });
    // activated fires only on a user choice, not on setCurrentIndex, so setting the index in code
    // does not call ChooseZoom again.
    connect(cbZoom, &QComboBox::activated, this, &TfmPrintPreview::ChooseZoom);
    connect(acZoomTool, &QAction::triggered, this, [this] { pbPages->setCursor(ZoomCursor()); });
    connect(acHandTool, &QAction::triggered, this, [this] { pbPages->setCursor(Qt::OpenHandCursor); });
    connect(acGrid, &QAction::toggled, this, [this] { pbPages->update(); });
    // The combo index is stored as the grid units, where 0 is inches and 1 is centimetres.
    connect(cbUnits, &QComboBox::activated, this, [this](int units) {
        FZoom.Units = units;
        pbPages->update();
    });
    connect(acOnePage, &QAction::triggered, this, [this] { ShowPages(1); });
    connect(acTwoPages, &QAction::triggered, this, [this] { ShowPages(2); });
    connect(acPrint, &QAction::triggered, this, &TfmPrintPreview::acPrintExecute);
    connect(acSavePdf, &QAction::triggered, this, &TfmPrintPreview::acSavePdfExecute);
    connect(acClose, &QAction::triggered, this, &QDialog::accept);

    sbPages = new QScrollArea(this);
    sbPages->setObjectName(QStringLiteral("sbPages"));
    sbPages->setBackgroundRole(QPalette::Dark);
    pbPages = new TPrintPreviewPages(*this);
    pbPages->setObjectName(QStringLiteral("pbPages"));
    sbPages->setWidget(pbPages);
    // The fit choices follow the room the pages have, which is known only once the window is laid out.
    sbPages->viewport()->installEventFilter(this);

    auto* sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    laPage = new QLabel(sbStatus);
    laPage->setObjectName(QStringLiteral("laPage"));
    laZoom = new QLabel(sbStatus);
    laZoom->setObjectName(QStringLiteral("laZoom"));
    laZoom->setMinimumWidth(60);
    laHint = new QLabel(sbStatus);
    laHint->setObjectName(QStringLiteral("laHint"));
    sbStatus->addWidget(laPage);
    sbStatus->addWidget(laZoom);
    sbStatus->addWidget(laHint, 1);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(tbPreview);
    layoutBox->addWidget(sbPages, 1);
    layoutBox->addWidget(sbStatus);

    // The wait cursor covers building the document; restoreOverrideCursor undoes this one
    // setOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FDocument = PreviewDocument(root, items, templatePath, layout, &FItemsShown);
    QApplication::restoreOverrideCursor();

    // The combos take the saved values through setCurrentIndex, which does not emit activated, so
    // no handler runs here.
    cbZoom->setCurrentIndex(FZoom.Index);
    cbUnits->setCurrentIndex(FZoom.Units);
    acOnePage->setChecked(true);
    acZoomTool->setChecked(true);
    pbPages->setCursor(ZoomCursor());
    // ShowPage(1) sets the page number and the enabled buttons, then lays out the pages for the
    // first time.
    ShowPage(1);
}

TfmPrintPreview::~TfmPrintPreview() = default;

// Without a document the count is 0, which the rest of the form treats as no pages.
int TfmPrintPreview::PageCount() const { return FDocument ? FDocument->PageCount() : 0; }

// Two pages show only in two-page mode when a later page exists. For example, with 5 pages, page 4
// shows pages 4 and 5, but page 5 shows only itself.
int TfmPrintPreview::PagesShown() const { return acTwoPages->isChecked() && FPage < PageCount() ? 2 : 1; }

bool TfmPrintPreview::GridShown() const { return acGrid->isChecked(); }

double TfmPrintPreview::Factor() const
{
    const QSizeF page = FLayout.fullRect(QPageLayout::Inch).size();
    // This depends on the two-page button alone, not on PagesShown, so showing the last page alone
    // in two-page mode keeps the same factor.
    const int shown = acTwoPages->isChecked() ? 2 : 1;
    // The gap between two pages keeps its size whatever the zoom: it is not room for the pages.
    const QSizeF room = QSizeF(sbPages->viewport()->size()) - QSizeF((shown - 1) * Gap, 0);
    return FZoom.Factor(room, QSizeF(shown * page.width(), page.height()), logicalDpiX());
}

void TfmPrintPreview::LayoutPages()
{
    // expandedTo keeps the widget at least as large as the viewport, so Origin can centre small
    // content; larger content makes the scroll bars appear.
    pbPages->resize(pbPages->ContentSize().expandedTo(sbPages->viewport()->size()));
    laZoom->setText(TPrintPreviewZoom::PercentText(Factor()));
    pbPages->update();
}

void TfmPrintPreview::ShowPage(int page)
{
    // Clamps the number to between 1 and the page count. With no pages, qMax(1, 0) keeps FPage at
    // 1.
    FPage = qBound(1, page, qMax(1, PageCount()));
    UpdateControls();
    LayoutPages();
}

void TfmPrintPreview::UpdateControls()
{
    const int count = PageCount();
    laPage->setText(count == 0 ? QStringLiteral("The print template produced no page.")
                               : QStringLiteral("Page %1 of %2").arg(FPage).arg(count));
    // Previous and First are disabled on page 1, and Next and Last on the last page; Print and PDF
    // are disabled when there are no pages.
    acFirstPage->setEnabled(FPage > 1);
    acPriorPage->setEnabled(FPage > 1);
    acNextPage->setEnabled(FPage < count);
    acLastPage->setEnabled(FPage < count);
    acPrint->setEnabled(count > 0);
    acSavePdf->setEnabled(count > 0);
}

void TfmPrintPreview::ChooseZoom(int index)
{
    FZoom.Choose(index);
    // The combo is set back from FZoom.Index, because Choose may have settled on a different index
    // from the one chosen.
    cbZoom->setCurrentIndex(FZoom.Index);
    // Any zoom other than fit to page switches back to one page.
    if (FZoom.Index != TPrintPreviewZoom::zFitToPage)
        acOnePage->setChecked(true);
    LayoutPages();
}

void TfmPrintPreview::ShowPages(int pages)
{
    (pages == 2 ? acTwoPages : acOnePage)->setChecked(true);
    // Changing the number of pages always switches to fit to page, so the pages fill the room.
    FZoom.Choose(TPrintPreviewZoom::zFitToPage);
    cbZoom->setCurrentIndex(FZoom.Index);
    LayoutPages();
}

void TfmPrintPreview::ZoomAt(const QPoint& at, bool enlarge)
{
    const double before = Factor();
    // Converts the click into page coordinates at factor 1 before zooming. For example, 100 pixels
    // right of the origin at factor 2 gives 50.
    const QPointF onPages = QPointF(at - pbPages->Origin()) / before;
    // When ZoomIn or ZoomOut returns false, nothing changes and the view stays put.
    if (!(enlarge ? FZoom.ZoomIn(before) : FZoom.ZoomOut(before)))
        return;
    cbZoom->setCurrentIndex(FZoom.Index);
    // LayoutPages must run before the new origin is read, because the origin depends on the
    // widget's new size.
    LayoutPages();
    // Maps the same point back at the new factor and scrolls so it sits in the middle of the
    // viewport.
    const QPointF middle = QPointF(pbPages->Origin()) + onPages * Factor();
    sbPages->horizontalScrollBar()->setValue(qRound(middle.x()) - sbPages->viewport()->width() / 2);
    sbPages->verticalScrollBar()->setValue(qRound(middle.y()) - sbPages->viewport()->height() / 2);
}

void TfmPrintPreview::acPrintExecute()
{
    // The flag tells PrintPreviewDetails that the user chose Print; the printing is done by the
    // caller.
    FPrintRequested = true;
    accept();
}

// The PDF is made from the template, items and layout rather than from the document on screen; the
// preview stays open.
void TfmPrintPreview::acSavePdfExecute() { SaveDetailsAsPdf(FTemplatePath, FRoot, FItems, FLayout, this); }

bool TfmPrintPreview::event(QEvent* event)
{
    // The hints of the window's controls show in the third panel of its status line.
    if (event->type() == QEvent::StatusTip) {
        // Putting the tip into the third status panel and returning true keeps the default status
        // tip handling from running.
        laHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool TfmPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Fit zooms depend on the viewport size, so a resize recomputes the factor and layout; the
    // event still goes on to the base class.
    if (watched == sbPages->viewport() && event->type() == QEvent::Resize)
        LayoutPages();
    return QDialog::eventFilter(watched, event);
}

void TfmPrintPreview::done(int result)
{
    // The zoom settings are saved on every way of closing, Print included.
    FZoom.Write(Prefs().Settings());
    QDialog::done(result);
}

bool PrintPreviewDetails(QWidget* owner, TRootItem& root, TDataRefList& items, const QString& templatePath,
                         const QPageLayout& layout)
{
    // A non-empty text from CheckPageRoom is shown as an error, and then no preview opens.
    if (const QString problem = CheckPageRoom(layout); !problem.isEmpty()) {
        Messenger().ShowError(problem);
        return false;
    }
    TfmPrintPreview form(owner, root, items, templatePath, layout);
    // When the template could not be applied, an error names the template and false is returned
    // without showing the dialog.
    if (!form.HasDocument()) {
        Messenger().ShowError(
            QStringLiteral("The print template %1 could not be applied.").arg(templatePath));
        return false;
    }
    ExecModal(form);
    // Returns true only when the preview was closed with Print; Close or Escape returns false.
    return form.PrintRequested();
}
