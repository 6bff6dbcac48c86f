/*
 * A report preview dialog that draws one page of a TrpListBase at a time. TPreviewPage is only a
 * white surface: each paint asks the report to draw the form's current page at the form's PageDpi,
 * so changing the page needs just an update. LayoutPage sets the surface's size to the paper's
 * inches times PageDpi. It reruns on every zoom change and, in the two fit modes, on each viewport
 * resize caught by the event filter. Pages are numbered from 1. ShowPage clamps every request, so
 * the actions and keys can pass neighbours such as FPage + 1 without checking them.
 */
#include "export/fPreview.h"

#include "app/fFormPlacement.h"
#include "export/fPrinter.h"
#include "export/rListBase.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

// The paper: white, with the current page drawn at the preview's resolution whenever it is painted.
class TPreviewPage : public QWidget {
public:
    // Only references are held, so the form and the report must outlive this widget. Both are
    // owned above it in the dialog.
    TPreviewPage(const TfmPreview& form, const TrpListBase& report) : FForm(form), FReport(report) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Nothing is cached: each repaint draws the page afresh at the current page number and
        // dpi.
        FReport.DrawPage(painter, FForm.Page(), FForm.PageDpi());
    }

private:
    const TfmPreview& FForm;
    const TrpListBase& FReport;
};

namespace {
// This is the gap in pixels kept on every side of the page inside the viewport when fitting.
constexpr int Border = 10;
}

TfmPreview::TfmPreview(QWidget* owner, const TrpListBase& report)
    : QDialog(owner), FReport(report), FPageCount(report.PageCount())
{
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(QStringLiteral("Preview of report \"%1\"").arg(report.Title()));
    setSizeGripEnabled(true);
    resize(720, 760);

    auto* tbPreview = new QToolBar(this);
    tbPreview->setObjectName(QStringLiteral("tbPreview"));
    // If the icon theme has no icon of that name, QIcon::fromTheme gives a null icon.
    const auto action = [&](const char* name, const char* caption, const char* icon) {
        auto* result = tbPreview->addAction(QIcon::fromTheme(QLatin1String(icon)), QLatin1String(caption));
        result->setObjectName(QLatin1String(name));
        return result;
    };
    acFirst = action("acFirst", "First", "go-first");
    acPrevious = action("acPrevious", "Previous", "go-previous");
    acNext = action("acNext", "Next", "go-next");
    acLast = action("acLast", "Last", "go-last");
    tbPreview->addSeparator();
    acZoomFit = action("acZoomFit", "Zoom to Fit", "zoom-fit-best");
    acZoom100 = action("acZoom100", "Zoom to 100%", "zoom-original");
    acZoomWidth = action("acZoomWidth", "Zoom to Pagewidth", "zoom-fit-width");
    // The group is exclusive, so checking one zoom action unchecks the others. SetZoom also sets
    // all three, which covers zoom changes made in code.
    auto* zoomGroup = new QActionGroup(this);
    for (QAction* zoom : {acZoomFit, acZoom100, acZoomWidth}) {
        zoom->setCheckable(true);
        zoomGroup->addAction(zoom);
    }
    tbPreview->addSeparator();
    acPrint = action("acPrint", "Print", "document-print");
    acSavePdf = action("acSavePdf", "Save as &PDF...", "document-save-as");
    acClose = action("acClose", "&Close", "window-close");

    connect(acFirst, &QAction::triggered, this, [this] { ShowPage(1); });
    // FPage - 1 may be 0 and FPage + 1 may pass the last page; ShowPage brings both back into
    // range.
    connect(acPrevious, &QAction::triggered, this, [this] { ShowPage(FPage - 1); });
    connect(acNext, &QAction::triggered, this, [this] { ShowPage(FPage + 1); });
    connect(acLast, &QAction::triggered, this, [this] { ShowPage(FPageCount); });
    connect(acZoomFit, &QAction::triggered, this, [this] { SetZoom(TPreviewZoom::Fit); });
    connect(acZoom100, &QAction::triggered, this, [this] { SetZoom(TPreviewZoom::Actual); });
    connect(acZoomWidth, &QAction::triggered, this, [this] { SetZoom(TPreviewZoom::PageWidth); });
    connect(acPrint, &QAction::triggered, this, &TfmPreview::acPrintExecute);
    // The PDF is made from the whole report, not from the page on screen.
    connect(acSavePdf, &QAction::triggered, this, [this] { SaveReportAsPdf(FReport, this); });
    connect(acClose, &QAction::triggered, this, &QDialog::reject);

    sbPage = new QScrollArea(this);
    sbPage->setObjectName(QStringLiteral("sbPage"));
    sbPage->setAlignment(Qt::AlignCenter);
    sbPage->setBackgroundRole(QPalette::Dark);
    // Without focus, the scroll area does not take PageUp and PageDown for scrolling, so those
    // keys reach keyPressEvent and turn pages.
    sbPage->setFocusPolicy(Qt::NoFocus);
    pbPage = new TPreviewPage(*this, report);
    pbPage->setObjectName(QStringLiteral("pbPage"));
    sbPage->setWidget(pbPage);
    // The fit modes follow the room the page has, which is known only once the window is laid out.
    sbPage->viewport()->installEventFilter(this);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    laPage = new QLabel(status);
    laPage->setObjectName(QStringLiteral("laPage"));
    pbProgress = new QProgressBar(status);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setVisible(false);  // a page is drawn when it is shown: there is nothing to wait for
    status->addWidget(laPage, 1);
    status->addWidget(pbProgress);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbPreview);
    layout->addWidget(sbPage, 1);
    layout->addWidget(status);

    // The viewport has no final size yet at this point. The first sizes are therefore provisional,
    // and the resize filter corrects them once the window is laid out.
    SetZoom(TPreviewZoom::PageWidth);
    ShowPage(1);
}

double TfmPreview::PageDpi() const
{
    // For example, A4 is about 8.27 × 11.69 in. A 700 × 600 viewport leaves 680 × 580. Fit takes
    // min(82.2, 49.6) = 49.6 dpi, and PageWidth takes 82.2 dpi. The floor of 8 also covers a
    // viewport smaller than the borders, where room goes negative.
    const QSizeF inches = FReport.PageLayout().fullRect(QPageLayout::Inch).size();
    const QSize room = sbPage->viewport()->size() - QSize(2 * Border, 2 * Border);
    const double screenDpi = logicalDpiX();
    switch (FZoom) {
    case TPreviewZoom::Fit:
        return qMax(8.0, qMin(room.width() / inches.width(), room.height() / inches.height()));
    case TPreviewZoom::Actual:
        return screenDpi;
    case TPreviewZoom::PageWidth:
        break;
    }
    // PageWidth falls through the switch to here, fitting the width only and letting the page
    // scroll vertically.
    return qMax(8.0, room.width() / inches.width());
}

void TfmPreview::LayoutPage()
{
    const QSizeF inches = FReport.PageLayout().fullRect(QPageLayout::Inch).size();
    // At 82.2 dpi an A4 page becomes about 680 × 961 pixels, which fills the room's width exactly.
    pbPage->setFixedSize((inches * PageDpi()).toSize());
    pbPage->update();
}

void TfmPreview::SetZoom(TPreviewZoom zoom)
{
    FZoom = zoom;
    acZoomFit->setChecked(zoom == TPreviewZoom::Fit);
    acZoom100->setChecked(zoom == TPreviewZoom::Actual);
    acZoomWidth->setChecked(zoom == TPreviewZoom::PageWidth);
    LayoutPage();
}

void TfmPreview::ShowPage(int page)
{
    // With no pages, qMax(1, 0) makes the range just 1, so FPage is 1 and the label reads "Page 1
    // of 0".
    FPage = qBound(1, page, qMax(1, FPageCount));
    laPage->setText(QStringLiteral("   Page %1 of %2").arg(FPage).arg(FPageCount));
    // Each newly shown page starts scrolled to its top.
    sbPage->verticalScrollBar()->setValue(0);
    UpdateButtons();
    pbPage->update();
}

void TfmPreview::UpdateButtons()
{
    // With zero or one page, all four navigation actions are disabled.
    acFirst->setEnabled(FPage > 1);
    acPrevious->setEnabled(FPage > 1);
    acNext->setEnabled(FPage < FPageCount);
    acLast->setEnabled(FPage < FPageCount);
}

void TfmPreview::acPrintExecute()
{
    // The preview closes only after a successful print.
    if (PrintReport(FReport, this))
        accept();
}

void TfmPreview::keyPressEvent(QKeyEvent* event)
{
    // With Ctrl, PageUp and PageDown jump to the first and last page; otherwise they step one
    // page.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        ShowPage(ctrl ? 1 : FPage - 1);
        return;
    case Qt::Key_PageDown:
        ShowPage(ctrl ? FPageCount : FPage + 1);
        return;
    case Qt::Key_Home:
        ShowPage(1);
        return;
    case Qt::Key_End:
        ShowPage(FPageCount);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The Actual zoom ignores resizes because its dpi does not depend on the viewport. The base
    // filter's result is returned, so the event is still delivered.
    if (watched == sbPage->viewport() && event->type() == QEvent::Resize && FZoom != TPreviewZoom::Actual)
        LayoutPage();
    return QDialog::eventFilter(watched, event);
}

void TfmPreview::Execute(QWidget* owner, const TrpListBase& report)
{
    // The result of the modal run is discarded.
    TfmPreview form(owner, report);
    ExecModal(form);
}
