/*
 * Prints or previews the details of items through an XSL print template. DetailsHtml applies the
 * template to the collection XML of the items, and TDetailsDocument lays that HTML out in
 * page-sized parts at a fixed resolution of 1200 units an inch. DrawPage scales one page of a part
 * onto any device's dots, and Print feeds the pages to a paged device between progress and cancel
 * checks. TPrintProcess wraps this as a printing job or a PDF file. The preview grows its item
 * count until it has five pages. The dialog session and the preview zoom keep their choices in
 * their own settings sections.
 */
#include "export/cPrintDetails.h"

#include "app/cPrefs.h"
#include "export/rListBase.h"
#include "model/cXmlDocument.h"
#include "platform/SettingsStore.h"
#include "views/cDetails.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QUrl>
#include <algorithm>
#include <cmath>

const QString TPrintDetailsSettings::Section = QStringLiteral("fmPrintHTML");

// Each value is bounded by ReadInteger, so an orientation other than 0 or 1, or a margin outside 0
// to 10000 hundredths of a millimetre (10 cm), falls back to the default already in `s`.
TPrintDetailsSettings TPrintDetailsSettings::Read(const TSettingsStore& settings)
{
    TPrintDetailsSettings s;
    s.Template = settings.ReadString(Section, QStringLiteral("Details Template"), s.Template);
    s.Orientation = settings.ReadInteger(Section, QStringLiteral("Orientation"), s.Orientation, 0, 1);
    constexpr int MaxMargin = 10000;
    s.MarginTop = settings.ReadInteger(Section, QStringLiteral("Margin Top"), s.MarginTop, 0, MaxMargin);
    s.MarginLeft = settings.ReadInteger(Section, QStringLiteral("Margin Left"), s.MarginLeft, 0, MaxMargin);
    s.MarginRight =
        settings.ReadInteger(Section, QStringLiteral("Margin Right"), s.MarginRight, 0, MaxMargin);
    s.MarginBottom =
        settings.ReadInteger(Section, QStringLiteral("Margin Bottom"), s.MarginBottom, 0, MaxMargin);
    return s;
}

void TPrintDetailsSettings::Write(TSettingsStore& settings) const
{
    settings.WriteString(Section, QStringLiteral("Details Template"), Template);
    settings.WriteInteger(Section, QStringLiteral("Orientation"), Orientation);
    settings.WriteInteger(Section, QStringLiteral("Margin Top"), MarginTop);
    settings.WriteInteger(Section, QStringLiteral("Margin Left"), MarginLeft);
    settings.WriteInteger(Section, QStringLiteral("Margin Right"), MarginRight);
    settings.WriteInteger(Section, QStringLiteral("Margin Bottom"), MarginBottom);
}

// Stored margins are hundredths of a millimetre, so 2000 becomes 20 mm. Only orientation 1 gives
// landscape.
QPageLayout TPrintDetailsSettings::PageLayout(const QPageSize& pageSize) const
{
    return QPageLayout(pageSize, Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(MarginLeft, MarginTop, MarginRight, MarginBottom) / 100.0,
                       QPageLayout::Millimeter);
}

// Each item kind gets its own section. Item kind 2, for example, gives "fmPrintHTML\SortFields2"
// with a single backslash.
QString TPrintDetailsSettings::SortFieldsKey(int itemKind)
{
    return QStringLiteral("fmPrintHTML\\SortFields%1").arg(itemKind);
}

// Only file names are returned, not paths; callers join them with the folder. A missing folder
// gives an empty list.
QStringList PrintTemplates(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.xsl")}, QDir::Files, QDir::Name);
}

// The body is the paper in millimetres less its margins; below 10 mm in either direction it is
// refused. On paper 210 mm wide, left and right margins of 100 mm leave exactly 10 and pass, while
// 101 mm each leave 8 and fail.
QString CheckPageRoom(const QPageLayout& layout)
{
    const QRectF body =
        layout.fullRect(QPageLayout::Millimeter).marginsRemoved(layout.margins(QPageLayout::Millimeter));
    return body.width() < 10 || body.height() < 10 ? QStringLiteral("The margins leave no room on the page.")
                                                   : QString();
}

QString PrintTemplatesFolder() { return TPrefs::ProgramFolder() + QStringLiteral("Templates/Print/"); }

// Matching ignores letter case, and "Details" finds "details.xsl". The first match in name order
// wins.
QString FindPrintTemplate(const QString& folder, const QString& name)
{
    for (const QString& file : PrintTemplates(folder))
        if (file.compare(name, Qt::CaseInsensitive) == 0
            || file.compare(name + QStringLiteral(".xsl"), Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(file);
    return {};
}

// The template's path goes into the XML document as well as being loaded. A template that fails to
// load gives nothing, without building the XML.
std::optional<QString> DetailsHtml(TRootItem& root, TDataRefList& items, const QString& templatePath)
{
    const std::unique_ptr<TXslTemplate> style = TXslTemplate::Load(templatePath);
    if (!style)
        return std::nullopt;
    const TXmlDocument document = root.WriteXMLDocument(&items, templatePath);
    return style->Apply(document.get());
}

// ---------------------------------------------------------------------------------------------------

namespace {

// Where top-level paragraphs of `document` start a new page, as their positions.
QList<int> ForcedPageBreaks(const QTextDocument& document)
{
    QList<int> breaks;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (block.isValid() && block.position() > 0
            && (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            breaks << block.position();
    }
    return breaks;
}

}  // namespace

// FBody is the paint rectangle in inches times 1200, so pagination does not depend on any device.
TDetailsDocument::TDetailsDocument(const QString& html, const QString& baseFolder, const QPageLayout& layout)
    : FLayout(layout), FBody(layout.paintRect(QPageLayout::Inch).size() * UnitsPerInch)
{
    // Read without laying it out: only its parts are.
    auto whole = std::make_unique<QTextDocument>();
    whole->setHtml(html);
    const QList<int> breaks = ForcedPageBreaks(*whole);
    if (breaks.size() < BreaksPerPart) {
        AddPart(std::move(whole), baseFolder);
        return;
    }
    // The cuts are every hundredth break, framed by the start and the end. With 250 breaks the
    // cuts are 0, breaks[100], breaks[200] and the end: three parts, the first two holding 100
    // forced breaks each.
    QList<int> cuts{0};
    for (qsizetype i = BreaksPerPart; i < breaks.size(); i += BreaksPerPart)
        cuts << breaks.at(i);
    // characterCount counts the document's closing paragraph separator, which the last part leaves
    // out.
    cuts << whole->characterCount() - 1;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        QTextCursor range(whole.get());
        range.setPosition(cuts.at(i));
        // A part ends before the paragraph that starts the next one, whose break stays out of it.
        range.setPosition(i + 2 < cuts.size() ? cuts.at(i + 1) - 1 : cuts.at(i + 1), QTextCursor::KeepAnchor);
        auto part = std::make_unique<QTextDocument>();
        // The fragment keeps the range's formatting, so each part carries its own page breaks and
        // styles into a fresh document.
        QTextCursor(part.get()).insertFragment(QTextDocumentFragment(range));
        AddPart(std::move(part), baseFolder);
    }
}

void TDetailsDocument::AddPart(std::unique_ptr<QTextDocument> part, const QString& baseFolder)
{
    // Laid out on a device of the document's own resolution, so that pages are the same on every device.
    static QImage resolution = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(UnitsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(UnitsPerInch / 0.0254));
        return image;
    }();
    part->documentLayout()->setPaintDevice(&resolution);
    // The margins are not part of the laid-out page: DrawPage shifts each page to the paint
    // rectangle's corner instead.
    part->setDocumentMargin(0);
    // The trailing slash makes relative image names resolve inside the folder rather than
    // replacing its last path segment.
    part->setBaseUrl(QUrl::fromLocalFile(QDir(baseFolder).absolutePath() + QLatin1Char('/')));
    part->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 10));
    part->setPageSize(FBody);
    // An empty part adds no page, so a template producing nothing gives PageCount 0.
    const int pages = part->isEmpty() ? 0 : part->pageCount();
    // The ends are running totals: parts of 3 and 5 pages give {3, 8}.
    FPartEnds << (FPartEnds.isEmpty() ? 0 : FPartEnds.last()) + pages;
    FParts.push_back(std::move(part));
}

int TDetailsDocument::PageCount() const { return FPartEnds.isEmpty() ? 0 : FPartEnds.last(); }

void TDetailsDocument::DrawPage(QPainter& painter, int page, double dpi) const
{
    // Pages outside 1 to PageCount draw nothing.
    if (page < 1 || page > PageCount())
        return;
    // lower_bound picks the first part ending at or after `page`. With ends {3, 8}, page 5 is in
    // part 1, whose first page is 4, so the slice begins one body height down that part.
    const qsizetype part = std::lower_bound(FPartEnds.begin(), FPartEnds.end(), page) - FPartEnds.begin();
    const int first = part == 0 ? 1 : FPartEnds.at(part - 1) + 1;
    painter.save();
    // One document unit becomes dpi/1200 device dots. The translation puts the page slice's top at
    // the margin corner, and the clip rectangle keeps the neighbouring pages out.
    painter.scale(dpi / UnitsPerInch, dpi / UnitsPerInch);
    const QPointF corner = FLayout.paintRect(QPageLayout::Inch).topLeft() * UnitsPerInch;
    const double top = (page - first) * FBody.height();
    painter.translate(corner.x(), corner.y() - top);
    FParts.at(size_t(part))->drawContents(&painter, QRectF(QPointF(0, top), FBody));
    painter.restore();
}

bool TDetailsDocument::Print(QPagedPaintDevice& device, TProcess* process) const
{
    // The device gets zero margins so that painter coordinates cover the whole sheet, and DrawPage
    // adds the stored margins itself.
    QPageLayout layout = FLayout;
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    device.setPageLayout(layout);
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    const double dpi = device.logicalDpiX();
    // This cancels any offset of the paint rectangle the device still keeps, so drawing starts at
    // the paper's corner. The X resolution serves both axes.
    painter.translate(-device.pageLayout().paintRectPixels(int(dpi)).topLeft());
    for (int page = 1; page <= PageCount(); ++page) {
        if (process) {
            process->SetMessage(QStringLiteral("Printing page %1...").arg(page));
            if (process->IsCancelled())
                return false;
        }
        // The painter opened on the first page, so only later pages need newPage.
        if (page > 1)
            device.newPage();
        DrawPage(painter, page, dpi);
    }
    return true;
}

// The factor aims at about five pages. With 5 items giving 2 pages, 5/2 = 2.5 rounds to 2, so 10
// items come next. One page gives 5 times as many. Three or four pages still at least double the
// count. The product is taken in 64 bits before it is capped at `total`.
int NextPreviewItemCount(int tried, int pages, int total)
{
    if (pages > 4 || tried >= total)
        return 0;
    // Rounded half to even, as the default rounding mode does.
    const int factor = pages == 0 ? 5 : qMax(2, int(std::nearbyint(5.0 / pages)));
    return int(qMin<qint64>(total, qint64(tried) * factor));
}

std::unique_ptr<TDetailsDocument> PreviewDocument(TRootItem& root, const TDataRefList& items,
                                                  const QString& templatePath, const QPageLayout& layout,
                                                  int* itemsUsed)
{
    const QString folder = QFileInfo(templatePath).absolutePath();
    // Each round rebuilds the HTML from the first `count` items. The count at least doubles until
    // the list is used up or the pages exceed four, so the loop ends. With no items, a document of
    // no items is returned at once.
    int count = qMin(5, items.Count());
    while (true) {
        // It is set before the template runs, so after a failure it holds the count that was
        // tried.
        if (itemsUsed)
            *itemsUsed = count;
        TDataRefList first;
        for (int i = 0; i < count; ++i)
            first.Add(items.Items(i));
        const std::optional<QString> html = DetailsHtml(root, first, templatePath);
        if (!html)
            return nullptr;
        auto document = std::make_unique<TDetailsDocument>(*html, folder, layout);
        const int next = NextPreviewItemCount(count, document->PageCount(), items.Count());
        if (next == 0)
            return document;
        count = next;
    }
}

namespace {

// Why the document of the items cannot be printed on `device`; empty when it was, or was cancelled.
QString PrintItems(TProcess& job, const QString& templatePath, TRootItem& root, TDataRefList& items,
                   QPagedPaintDevice& device, const QPageLayout& layout)
{
    // The page room is checked before the template runs, so a bad layout is reported without
    // building any HTML.
    if (const QString problem = CheckPageRoom(layout); !problem.isEmpty())
        return problem;
    const std::optional<QString> html = DetailsHtml(root, items, templatePath);
    if (!html)
        return QStringLiteral("The print template %1 could not be applied.").arg(templatePath);
    const TDetailsDocument document(*html, QFileInfo(templatePath).absolutePath(), layout);
    if (document.PageCount() == 0)
        return QStringLiteral("The print template %1 produced no page.").arg(templatePath);
    // A cancelled print is not an error: the result stays empty.
    if (!document.Print(device, &job) && !job.IsCancelled())
        return QStringLiteral("The document could not be printed.");
    return {};
}

}  // namespace

QString TPrintProcess::PrintDocument(const QString& templatePath, TRootItem& root, TDataRefList& items,
                                     QPagedPaintDevice& device, const QPageLayout& layout)
{
    SetCaption(QStringLiteral("Print Details"));
    // The progress maximum is the item count, though progress is reported by page. Finish runs on
    // errors too, so the job always closes.
    Max = items.Count();
    Start();
    SetMessage(QStringLiteral("Printing documents..."));
    SetMessage(QStringLiteral("Creating print document..."));
    const QString error = PrintItems(*this, templatePath, root, items, device, layout);
    Finish();
    return error;
}

QString TPrintProcess::SaveAsPdf(const QString& templatePath, TRootItem& root, TDataRefList& items,
                                 const QPageLayout& layout, const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces `fileName` only on commit, so a failed or
    // cancelled export leaves any earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString());
    QString error;
    {
        // The writer lives in its own block so that it is destroyed, finishing its output to
        // `file`, before the file is committed or cancelled.
        QPdfWriter writer(&file);
        writer.setTitle(QFileInfo(templatePath).completeBaseName());
        writer.setCreator(QStringLiteral("Quorvane Tomekeep"));
        error = PrintDocument(templatePath, root, items, writer, layout);
    }
    // After a cancel the file is dropped and the empty error is returned.
    if (!error.isEmpty() || IsCancelled()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString());
    return {};
}

// ---------------------------------------------------------------------------------------------------
// The "Print Details" dialog's rules

TPrintDetailsSession::TPrintDetailsSession(TRootItem& root, const TDataRefList& items, int itemKind,
                                           const QString& templatesFolder)
    : Root(root), Sort(&root, itemKind), PageSize(DefaultPageSize(QLocale())),
      TemplatesFolder(templatesFolder)
{
    for (int i = 0; i < items.Count(); ++i)
        Items.Add(items.Items(i));
}

void TPrintDetailsSession::Load(TSettingsStore& settings)
{
    // The comparison is exact, including letter case. A template stored under a name the folder no
    // longer lists is cleared, which disables print, preview and PDF until one is chosen.
    Settings = TPrintDetailsSettings::Read(settings);
    Templates = PrintTemplates(TemplatesFolder);
    if (!Templates.contains(Settings.Template))
        Settings.Template.clear();
    // The old sort fields are freed first, so loading again does not add to them.
    Sort.FreeAll();
    Sort.ReadFromSettings(settings, TPrintDetailsSettings::SortFieldsKey(Sort.ItemKind));
    SortItems();
}

void TPrintDetailsSession::Save(TSettingsStore& settings)
{
    Settings.Write(settings);
    const QString key = TPrintDetailsSettings::SortFieldsKey(Sort.ItemKind);
    // The section is erased before writing so that sort fields the user removed do not linger in
    // the settings.
    settings.EraseSection(key);
    Sort.WriteToSettings(settings, key);
}

void TPrintDetailsSession::SortItems() { Items.SortByFields(Sort.Keys()); }

QString TPrintDetailsSession::CountText() const
{
    return QStringLiteral("%1 items selected").arg(Items.Count());
}

QString TPrintDetailsSession::TemplatePath() const
{
    return HasTemplate() ? QDir(TemplatesFolder).filePath(Settings.Template) : QString();
}

void TPrintDetailsSession::SetPageLayout(const QPageLayout& layout)
{
    // Millimetres become hundredths, rounded and clamped to 0 to 10000: 25.4 mm is stored as 2540.
    // The page size is taken too.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const auto hundredths = [](double millimetres) { return qBound(0, qRound(millimetres * 100), 10000); };
    Settings.MarginTop = hundredths(margins.top());
    Settings.MarginLeft = hundredths(margins.left());
    Settings.MarginRight = hundredths(margins.right());
    Settings.MarginBottom = hundredths(margins.bottom());
    Settings.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    PageSize = layout.pageSize();
}

// ---------------------------------------------------------------------------------------------------
// The print preview's zoom

const QString TPrintPreviewZoom::Section = QStringLiteral("fmPrintPreview");

namespace {
// The factors of the list's fixed entries, from index 3 on.
constexpr double FixedFactors[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// Index 3 ("25%") maps to FixedFactors[0], 0.25, and index 11 ("400%") maps to FixedFactors[8].
constexpr int FirstFixed = 3;
}  // namespace

const QStringList& TPrintPreviewZoom::Names()
{
    // The order has to follow the enum for the first three entries and FixedFactors for the rest.
    static const QStringList names{
        QStringLiteral("Fit To Page"), QStringLiteral("Fit To Width"), QStringLiteral("Custom"),
        QStringLiteral("25%"),         QStringLiteral("50%"),          QStringLiteral("75%"),
        QStringLiteral("100%"),        QStringLiteral("125%"),         QStringLiteral("150%"),
        QStringLiteral("200%"),        QStringLiteral("300%"),         QStringLiteral("400%")};
    return names;
}

void TPrintPreviewZoom::Read(const TSettingsStore& settings)
{
    // Indexes outside the list fall back to Fit To Page, and units outside 0 to 1 fall back to 0.
    Index =
        settings.ReadInteger(Section, QStringLiteral("Zoom Factor"), zFitToPage, 0, int(Names().size()) - 1);
    Units = settings.ReadInteger(Section, QStringLiteral("Units"), 0, 0, 1);
}

void TPrintPreviewZoom::Write(TSettingsStore& settings) const
{
    settings.WriteInteger(Section, QStringLiteral("Zoom Factor"), Index);
    settings.WriteInteger(Section, QStringLiteral("Units"), Units);
}

void TPrintPreviewZoom::Choose(int index)
{
    // An index outside the list leaves the zoom unchanged.
    if (index >= 0 && index < Names().size())
        Index = index;
}

double TPrintPreviewZoom::Factor(const QSizeF& room, const QSizeF& pages, double screenDpi) const
{
    // 20 pixels of room stay free. In a window 800×600, with an 8.27×11.69-inch page at 96 dpi,
    // the width gives 780/793.9 ≈ 0.98 and the height 580/1122 ≈ 0.52. Fit To Page takes 0.52, and
    // neither fit goes below 0.05.
    const double width = (room.width() - 20) / (pages.width() * screenDpi);
    const double height = (room.height() - 20) / (pages.height() * screenDpi);
    switch (Index) {
    case zFitToPage:
        return qMax(0.05, qMin(width, height));
    case zFitToWidth:
        return qMax(0.05, width);
    case zCustom:
        return Custom;
    default:
        return FixedFactors[Index - FirstFixed];
    }
}

bool TPrintPreviewZoom::ZoomIn(double current)
{
    // The limit is tested on the current factor, so one last step may pass it: 19 becomes 28.5.
    if (current >= 20)
        return false;
    Custom = current * 1.5;
    Index = zCustom;
    return true;
}

bool TPrintPreviewZoom::ZoomOut(double current)
{
    // As when zooming in, the test comes before the step: 0.12 becomes 0.08.
    if (current <= 0.1)
        return false;
    Custom = current / 1.5;
    Index = zCustom;
    return true;
}

QString TPrintPreviewZoom::PercentText(double factor)
{
    // 0.517 shows as "52%".
    return QStringLiteral("%1%").arg(qRound(factor * 100));
}
