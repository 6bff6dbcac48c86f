/*
 * Reads and writes the list report's settings and fonts through a settings store, and lays out and
 * draws the report in report units of UnitsPerInch to the inch. Fonts are given pixel sizes in
 * those units, so band heights, rows per page, page counts and the rows of any page follow from
 * font metrics and the page layout alone, whatever the device. Print gives the device a page
 * layout without margins and calls DrawPage once per page with the device's dpi, which scales
 * report units to device pixels. SaveAsPdf checks the layout first and writes through a QSaveFile.
 * CellText reads the referenced item list on demand, so that list must outlive the report.
 */
#include "export/rListBase.h"

#include "export/cProcess.h"
#include "model/cData.h"
#include "model/cData_FieldRefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace {

// The bands' padding and the columns' widths are given in screen pixels, 96 an inch.
constexpr double ScreenUnits = TrpListBase::UnitsPerInch / 96;
// Space below the title and column heading text: 16 screen pixels, each 1200 / 96 = 12.5 report
// units, so 200 units.
constexpr double BandPadding = 16 * ScreenUnits;
// Upper bound for margins read from the settings, in the settings' units: 500 mm, or 500 tenths of
// an inch.
constexpr int MaxMargin = 500;

// The fill behind shaded rows.
const QColor RowShade(192, 192, 192);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Settings

QFont TReportFont::Font() const
{
    // The size set here is in points; ScaledFont replaces it with a pixel size in report units.
    QFont font(Name);
    font.setPointSize(Size);
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

TReportFont TReportFont::FromFont(const QFont& font)
{
    TReportFont result;
    result.Name = font.family();
    // A font sized in pixels reports a point size of -1, so the default 8 is kept; any size is
    // then clamped, so 100 points becomes 72.
    result.Size = qBound(4, font.pointSize() > 0 ? font.pointSize() : result.Size, 72);
    result.Bold = font.bold();
    result.Italic = font.italic();
    return result;
}

TReportFont TReportFont::Read(const TSettingsStore& settings, const QString& section)
{
    TReportFont font;
    font.Name = settings.ReadString(section, QStringLiteral("Name"), font.Name).trimmed();
    // A name that is blank after trimming takes the default name instead.
    if (font.Name.isEmpty())
        font.Name = TReportFont().Name;
    font.Size = settings.ReadInteger(section, QStringLiteral("Size"), font.Size, 4, 72);
    font.Bold = settings.ReadBool(section, QStringLiteral("Bold"), font.Bold);
    font.Italic = settings.ReadBool(section, QStringLiteral("Italic"), font.Italic);
    return font;
}

void TReportFont::Write(TSettingsStore& settings, const QString& section) const
{
    settings.WriteString(section, QStringLiteral("Name"), Name);
    settings.WriteInteger(section, QStringLiteral("Size"), Size);
    settings.WriteBool(section, QStringLiteral("Bold"), Bold);
    settings.WriteBool(section, QStringLiteral("Italic"), Italic);
}

const QString TListReportSettings::Section = QStringLiteral("fmPrintList");

TListReportSettings TListReportSettings::Read(const TSettingsStore& settings)
{
    TListReportSettings s;
    s.UnitsMM = settings.ReadBool(Section, QStringLiteral("UnitsMM"), s.UnitsMM);
    s.TopMargin = settings.ReadInteger(Section, QStringLiteral("TopMargin"), s.TopMargin, 0, MaxMargin);
    s.LeftMargin = settings.ReadInteger(Section, QStringLiteral("LeftMargin"), s.LeftMargin, 0, MaxMargin);
    s.RightMargin = settings.ReadInteger(Section, QStringLiteral("RightMargin"), s.RightMargin, 0, MaxMargin);
    s.BottomMargin =
        settings.ReadInteger(Section, QStringLiteral("BottomMargin"), s.BottomMargin, 0, MaxMargin);
    s.Title = settings.ReadString(Section, QStringLiteral("Title"), s.Title);
    s.Orientation = settings.ReadInteger(Section, QStringLiteral("Orientation"), s.Orientation, 0, 1);
    s.RowShading = settings.ReadBool(Section, QStringLiteral("RowShading"), s.RowShading);
    s.HideRepeatingSortValues =
        settings.ReadBool(Section, QStringLiteral("HideRepeatingSortValues"), s.HideRepeatingSortValues);
    // Each font keeps its four keys in a subsection of its own, so the title and data fonts' Name
    // and Size keys never collide.
    s.TitleFont = TReportFont::Read(settings, Section + QStringLiteral("\\TitleFont"));
    s.DataFont = TReportFont::Read(settings, Section + QStringLiteral("\\DataFont"));
    return s;
}

void TListReportSettings::Write(TSettingsStore& settings) const
{
    settings.WriteBool(Section, QStringLiteral("UnitsMM"), UnitsMM);
    settings.WriteInteger(Section, QStringLiteral("TopMargin"), TopMargin);
    settings.WriteInteger(Section, QStringLiteral("LeftMargin"), LeftMargin);
    settings.WriteInteger(Section, QStringLiteral("RightMargin"), RightMargin);
    settings.WriteInteger(Section, QStringLiteral("BottomMargin"), BottomMargin);
    settings.WriteString(Section, QStringLiteral("Title"), Title);
    settings.WriteInteger(Section, QStringLiteral("Orientation"), Orientation);
    settings.WriteBool(Section, QStringLiteral("RowShading"), RowShading);
    settings.WriteBool(Section, QStringLiteral("HideRepeatingSortValues"), HideRepeatingSortValues);
    TitleFont.Write(settings, Section + QStringLiteral("\\TitleFont"));
    DataFont.Write(settings, Section + QStringLiteral("\\DataFont"));
}

QMarginsF TListReportSettings::MarginsMM() const
{
    // For example a margin of 20 in tenths of an inch gives 20 × 2.54 = 50.8 mm; in millimetre
    // units it stays 20.
    const double unit = UnitsMM ? 1.0 : 2.54;  // a tenth of an inch is 2.54 mm
    return QMarginsF(LeftMargin * unit, TopMargin * unit, RightMargin * unit, BottomMargin * unit);
}

QString TListReportSettings::ColumnFieldsKey(int itemKind)
{
    // One key per item kind, so each kind keeps its own column list; kind 3 gives the key ending
    // in ColumnFields3.
    return QStringLiteral("fmPrintList\\ColumnFields%1").arg(itemKind);
}

QString TListReportSettings::SortFieldsKey(int itemKind)
{
    return QStringLiteral("fmPrintList\\SortFields%1").arg(itemKind);
}

QPageSize DefaultPageSize(const QLocale& locale)
{
    // Only the US imperial system gives Letter; the UK imperial system and every metric locale get
    // A4.
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

// ---------------------------------------------------------------------------------------------------
// The report

TrpListBase::TrpListBase(const TDataRefList& items, const TListReportSettings& settings,
                         const QPageSize& pageSize)
    : PrintTime(Now()), FItems(items), FSettings(settings), FPageSize(pageSize)
{
    // The scaled fonts are built once here; the headings use the data font underlined, and the
    // footer always uses the default report font, whatever the settings say.
    FTitleFont = ScaledFont(settings.TitleFont);
    FDataFont = ScaledFont(settings.DataFont);
    FHeadingFont = FDataFont;
    FHeadingFont.setUnderline(true);
    FFooterFont = ScaledFont(TReportFont());
}

// Fonts sized in report units, so that every measure is the same on every device.
QFont TrpListBase::ScaledFont(const TReportFont& font) const
{
    QFont result = font.Font();
    // Points to report units: 8 points × 1200 / 72 = 133.3, rounded to 133 pixels; at least 1, so
    // the smallest sizes still give a valid font.
    result.setPixelSize(qMax(1, qRound(font.Size * UnitsPerInch / 72)));
    return result;
}

void TrpListBase::SetColumns(const TColumnFieldRefList& columns)
{
    // Columns without a field are left out, so an index into FColumns may differ from the index in
    // the source list.
    FColumns.clear();
    for (int i = 0; i < columns.Count(); ++i)
        if (TColumnField* column = columns.Column(i); column->Field)
            FColumns.append({column->Field, column->Field->GetDisplayNamePlain(), column->Width});
}

void TrpListBase::SetSortFields(const TSortFieldRefList& sort)
{
    FSortFields.clear();
    // Sort entries without a field are left out; only the field pointers are kept, for
    // HidesRepeats.
    for (int i = 0; i < sort.Count(); ++i)
        if (sort.Sort(i)->Field)
            FSortFields.append(sort.Sort(i)->Field);
}

QPageLayout TrpListBase::PageLayout() const
{
    // Any orientation other than 1 prints portrait.
    return QPageLayout(FPageSize, FSettings.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       FSettings.MarginsMM(), QPageLayout::Millimeter);
}

QRectF TrpListBase::ContentRect() const
{
    const QPageLayout layout = PageLayout();
    // The full page in inches times 1200 gives report units with the orientation applied; the
    // margins go from millimetres to units by 1200 / 25.4. On A4 portrait, 8.27 inches wide gives
    // about 9921 units, and a 20 mm margin about 945.
    const QSizeF page = layout.fullRect(QPageLayout::Inch).size() * UnitsPerInch;
    const QMarginsF margins = FSettings.MarginsMM() * (UnitsPerInch / 25.4);
    return QRectF(QPointF(0, 0), page).marginsRemoved(margins);
}

// The title and column heading bands include BandPadding; their text is drawn top-aligned, so the
// padding is the blank space below it.
double TrpListBase::TitleHeight() const { return QFontMetricsF(FTitleFont).height() + BandPadding; }
double TrpListBase::HeaderHeight() const { return QFontMetricsF(FDataFont).height(); }
double TrpListBase::ColumnHeaderHeight() const { return QFontMetricsF(FHeadingFont).height() + BandPadding; }
double TrpListBase::RowHeight() const { return QFontMetricsF(FDataFont).height(); }
double TrpListBase::FooterHeight() const { return QFontMetricsF(FFooterFont).height(); }

double TrpListBase::UsableRowsHeight(int page) const
{
    // Every page has the page number band, the column headings and the footer; only page 1 also
    // gives up room to the title.
    return ContentRect().height() - HeaderHeight() - ColumnHeaderHeight() - FooterHeight()
           - (page == 1 ? TitleHeight() : 0);
}

int TrpListBase::RowsPerPage(int page) const
{
    const double usable = UsableRowsHeight(page);
    // A partial row does not count, and a page whose bands alone overflow holds 0 rows.
    return usable <= 0 ? 0 : int(std::floor(usable / RowHeight()));
}

QString TrpListBase::CheckLayout() const
{
    const QRectF content = ContentRect();
    // Page 1 has the least room and page 2 stands for every later page, so these two checks cover
    // the whole report.
    if (content.width() <= 0 || RowsPerPage(1) < 1 || RowsPerPage(2) < 1)
        return QStringLiteral("The margins and fonts leave no room on the page for a row of the list. "
                              "Make the margins or the fonts smaller.");
    return {};
}

int TrpListBase::PageCount() const
{
    const int first = RowsPerPage(1);
    const int other = RowsPerPage(2);
    if (first < 1 || other < 1)
        return 0;
    const int rest = FItems.Count() - first;
    // With 40 rows on page 1, 45 on the others and 100 items: rest is 60, giving 1 + (60 + 44) /
    // 45 = 3 pages. An empty list still gives one page, with headings only.
    return rest <= 0 ? 1 : 1 + (rest + other - 1) / other;
}

int TrpListBase::FirstRow(int page) const
{
    // Page 3 in that example starts at item 40 + 45 = 85.
    return page <= 1 ? 0 : RowsPerPage(1) + (page - 2) * RowsPerPage(2);
}

int TrpListBase::RowCount(int page) const
{
    if (page < 1 || page > PageCount())
        return 0;
    // The last page holds only what remains: 100 − 85 = 15 rows, never more than the page takes
    // and never fewer than 0.
    return qBound(0, FItems.Count() - FirstRow(page), RowsPerPage(page));
}

bool TrpListBase::HidesRepeats(int column) const
{
    // Hiding applies only to columns whose field is, by pointer, one of the sort fields.
    return FSettings.HideRepeatingSortValues && FSortFields.contains(FColumns.at(column).Field);
}

QString TrpListBase::CellText(int row, int column) const
{
    const TDataField* field = FColumns.at(column).Field;
    QString text = FItems.Items(row)->GetValueAsString(field);
    // The last value printed in a column is the one of the row before, whether shown or hidden.
    if (row > 0 && HidesRepeats(column) && FItems.Items(row - 1)->GetValueAsString(field) == text)
        text.clear();
    // Row indexes count over the whole list, so the first row of a later page can be blank when it
    // repeats the last row of the page before; only item 0 always shows its value.
    return text;
}

void TrpListBase::DrawPage(QPainter& painter, int page, double dpi) const
{
    // A page out of range draws nothing and leaves the painter untouched.
    if (page < 1 || page > PageCount())
        return;
    painter.save();
    // Maps report units to device pixels: at 300 dpi each unit is 0.25 pixels. Save and restore
    // keep the caller's transform, such as Print's translation, for the next page.
    painter.scale(dpi / UnitsPerInch, dpi / UnitsPerInch);
    painter.setPen(Qt::black);
    const QRectF content = ContentRect();
    // y is the top of the current band; the cell lambda captures it by reference, so each cell
    // takes the y of the moment.
    double y = content.top();
    // Text never leaves the page's printable part: a column wider than the page is cut at the margin.
    const auto cell = [&](double x, double width, double height) {
        return QRectF(x, y, width, height).intersected(content);
    };

    painter.setFont(FDataFont);
    // The page number sits right-aligned in the header band at the top of every page.
    painter.drawText(cell(content.left(), content.width(), HeaderHeight()), Qt::AlignRight | Qt::AlignTop,
                     QString::number(page));
    y += HeaderHeight();

    // The title only on page 1, matching the room UsableRowsHeight takes from that page alone.
    if (page == 1) {
        painter.setFont(FTitleFont);
        painter.drawText(cell(content.left(), content.width(), TitleHeight()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, FSettings.Title);
        y += TitleHeight();
    }

    painter.setFont(FHeadingFont);
    double x = content.left();
    for (const TReportColumn& column : FColumns) {
        // Widths are in screen pixels: 100 pixels is 1250 units. A column wholly past the right
        // margin gives an empty rectangle and is not drawn, but x still advances.
        const double width = column.Width * ScreenUnits;
        if (const QRectF r = cell(x, width, ColumnHeaderHeight()); !r.isEmpty())
            painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, column.Caption);
        x += width;
    }
    y += ColumnHeaderHeight();

    painter.setFont(FDataFont);
    const int first = FirstRow(page);
    const int count = RowCount(page);
    for (int row = first; row < first + count; ++row) {
        // Item numbers count from 1, so shading starts with the first row.
        if (FSettings.RowShading && (row + 1) % 2 == 1)
            painter.fillRect(cell(content.left(), content.width(), RowHeight()), RowShade);
        x = content.left();
        for (int c = 0; c < FColumns.size(); ++c) {
            const double width = FColumns.at(c).Width * ScreenUnits;
            if (const QRectF r = cell(x, width, RowHeight()); !r.isEmpty())
                painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, CellText(row, c));
            x += width;
        }
        y += RowHeight();
    }

    // The footer is placed at the bottom of the content area, however many rows the page held.
    y = content.bottom() - FooterHeight();
    painter.setFont(FFooterFont);
    painter.drawText(cell(content.left(), content.width(), FooterHeight()), Qt::AlignRight | Qt::AlignTop,
                     QLocale().toString(PrintTime, QLocale::ShortFormat));
    painter.restore();
}

bool TrpListBase::Print(QPagedPaintDevice& device, TProcess* process) const
{
    // Page count and layout come from the report's own page size, not from the device.
    const int pages = PageCount();
    QPageLayout layout = PageLayout();
    // The minimum margins are cleared first because the layout does not accept margins below its
    // minimum.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    device.setPageLayout(layout);
    QPainter painter(&device);
    // A painter that cannot begin on the device gives false, as a cancelled run does.
    if (!painter.isActive())
        return false;
    // Devices with margins of their own start the painter at the printable area; draw from the page's corner.
    const double dpi = device.logicalDpiX();
    painter.translate(-device.pageLayout().paintRectPixels(int(dpi)).topLeft());
    if (process) {
        // Progress runs over the pages and reaches its maximum only at Finish.
        process->Max = pages + 1;
        process->Start();
    }
    for (int page = 1; page <= pages; ++page) {
        if (process) {
            process->SetMessage(QStringLiteral("Printing page %1...").arg(page));
            process->SetProgress(page);
            // Cancel is checked before each page is drawn; pages already drawn stay on the device.
            if (process->IsCancelled())
                return false;
        }
        // The painter begins the first page; each later page needs a new one.
        if (page > 1)
            device.newPage();
        DrawPage(painter, page, dpi);
    }
    if (process)
        process->Finish();
    return true;
}

QString TrpListBase::SaveAsPdf(const QString& fileName, TProcess* process) const
{
    if (const QString problem = CheckLayout(); !problem.isEmpty())
        return problem;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // cancelled run leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString());
    bool done = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(FSettings.Title);
        writer.setCreator(QStringLiteral("Quorvane Tomekeep"));
        done = Print(writer, process);
    }
    if (!done) {
        file.cancelWriting();
        // A cancelled run returns empty, like success; only the job's state tells the two apart.
        return process && process->IsCancelled() ? QString()
                                                 : QStringLiteral("Cannot write the file %1.").arg(fileName);
    }
    // Committing can still fail, for example when the finished file cannot replace the target.
    if (!file.commit())
        return QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString());
    return {};
}
