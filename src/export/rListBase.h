#pragma once
// The list report: a title, column headings, one row per item with the chosen columns, the page number
// and a date line, drawn with QPainter on any paged device (a printer, a PDF file, a page picture).
// Band heights follow from the fonts, so the number of pages and the rows of page n are arithmetic and
// any single page is drawn without laying out the others.

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class TDataField;
class TDataItem;
class TDataRefList;
class TColumnFieldRefList;
class TProcess;
class TSettingsStore;
class TSortFieldRefList;

// A font as the report settings keep it: name, size in points, bold and italic.
struct TReportFont {
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    bool Bold = false;
    bool Italic = false;

    QFont Font() const;
    static TReportFont FromFont(const QFont& font);
    // Sizes outside 4 to 72 points and empty names give the defaults.
    static TReportFont Read(const TSettingsStore& settings, const QString& section);
    void Write(TSettingsStore& settings, const QString& section) const;
    bool operator==(const TReportFont&) const = default;
};

// The choices of the "Print List" dialog, kept in the settings section "fmPrintList".
struct TListReportSettings {
    bool UnitsMM = true;  // false: tenths of an inch
    int TopMargin = 20;
    int LeftMargin = 20;
    int RightMargin = 20;
    int BottomMargin = 20;
    QString Title = QStringLiteral("Quorvane Tomekeep");
    int Orientation = 0;  // 0 portrait, 1 landscape
    bool RowShading = false;
    bool HideRepeatingSortValues = false;
    TReportFont TitleFont;
    TReportFont DataFont;

    static const QString Section;  // "fmPrintList"
    // Margins outside 0 to 500 units and unknown orientations give the defaults.
    static TListReportSettings Read(const TSettingsStore& settings);
    void Write(TSettingsStore& settings) const;
    // The margins in millimetres, whatever the units.
    QMarginsF MarginsMM() const;
    // The keys of the column and sort field lists of an item kind.
    static QString ColumnFieldsKey(int itemKind);
    static QString SortFieldsKey(int itemKind);
};

// The paper of a locale when no printer says otherwise: Letter where it is the custom, else A4.
QPageSize DefaultPageSize(const QLocale& locale);

// One column of the report: the field whose value it shows and its width in screen pixels (96 a inch).
struct TReportColumn {
    TDataField* Field = nullptr;
    QString Caption;
    int Width = 100;
};

class TrpListBase {
public:
    // Report coordinates: 1200 units an inch, the page's top left corner at 0, 0.
    static constexpr double UnitsPerInch = 1200;

    // `items` in the order they print; the report keeps a reference and reads rows on demand.
    TrpListBase(const TDataRefList& items, const TListReportSettings& settings, const QPageSize& pageSize);

    // The columns, in order, from a column list; the sort fields whose repeated values may be hidden.
    void SetColumns(const TColumnFieldRefList& columns);
    void SetColumns(const QList<TReportColumn>& columns) { FColumns = columns; }
    void SetSortFields(const TSortFieldRefList& sort);
    const QList<TReportColumn>& Columns() const { return FColumns; }
    QString Title() const { return FSettings.Title; }
    // The time the footer shows; by default the clock's time when the report was made.
    QDateTime PrintTime;

    // The page with its size, orientation and margins.
    QPageLayout PageLayout() const;
    // Empty when a page has room for the headings and at least one row; else why not.
    QString CheckLayout() const;
    int PageCount() const;
    // The items of a page: the first one's index and how many.
    int FirstRow(int page) const;
    int RowCount(int page) const;
    int RowsPerPage(int page) const;

    // Draws page `page` (from 1) on a painter whose device shows the whole page at `dpi` dots an inch.
    void DrawPage(QPainter& painter, int page, double dpi) const;
    // Every page on `device`, whose page layout it sets (whole page, no device margins). With a job, its
    // progress follows the pages and Cancel ends the run; false when cancelled.
    bool Print(QPagedPaintDevice& device, TProcess* process = nullptr) const;
    // The report as a PDF file, written whole or not at all; empty, or the error's text.
    QString SaveAsPdf(const QString& fileName, TProcess* process = nullptr) const;

    // The text a cell of row `row` shows (blank for a repeated sort value when those are hidden).
    QString CellText(int row, int column) const;

    // Band heights in report units.
    double TitleHeight() const;
    double HeaderHeight() const;
    double ColumnHeaderHeight() const;
    double RowHeight() const;
    double FooterHeight() const;

private:
    QFont ScaledFont(const TReportFont& font) const;
    QRectF ContentRect() const;  // the page inside the margins, in report units
    double UsableRowsHeight(int page) const;
    bool HidesRepeats(int column) const;

    const TDataRefList& FItems;
    TListReportSettings FSettings;
    QPageSize FPageSize;
    QList<TReportColumn> FColumns;
    QList<const TDataField*> FSortFields;
    QFont FTitleFont, FDataFont, FHeadingFont, FFooterFont;
};
