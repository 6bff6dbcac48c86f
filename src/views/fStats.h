#pragma once
// The statistics window ("Statistics on Collection"): a bar chart of how many books or sections use each
// value of a pick-list field, a page of bars at a time, beside the collection's totals and averages.

#include "views/cStats.h"

#include <QDialog>

class QAction;
class QActionGroup;
class QBarSeries;
class QChartView;
class QComboBox;
class QGraphicsSimpleTextItem;
class QMenu;
class QPainter;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTreeWidget;

class TfmStats : public QDialog {
    Q_OBJECT

public:
    // `groupField`: the field charted first, or none; `itemKind` 2 books, 3 sections.
    static void Execute(QWidget* owner, TBookItemRoot& root, const TDataField* groupField, int itemKind);
    ~TfmStats() override;

    // The bars on the chart now: the page shown.
    int ShownBars() const;
    int PageCount() const { return FPages; }
    TDataField* ChartField() const { return FField; }
    void SelectField(TDataField* field);
    // "Books per Year" in place of a field.
    void SelectYears();
    bool ShowsYears() const { return FYears; }
    void SetItemKind(int itemKind);
    void SetSort(TStatsSort sort);
    // What the bars show: the count, or the purchase prices or current values summed.
    void SetAmount(TStatsAmount amount);
    TStatsAmount Amount() const { return FAmount; }
    void ShowPage(int page);
    // The amounts the window wrote on the bars of the page shown (counts are the series' own labels).
    QStringList AmountLabels() const;
    // "Print": the chart through the print dialog.
    void acPrintExecute();
    // "Save Chart...": the chart shown as a PNG or an SVG picture, by the file's type; "Copy Chart" and
    // "Copy Table": to the clipboard.
    void acSaveChartExecute();
    void acCopyChartExecute();
    void acCopyTableExecute();

    QToolButton* btSelectField;
    QMenu* pmFields;
    QAction *acOrderByCount, *acOrderByName, *acBookView, *acContentsView;
    QComboBox* cbAmount;
    QAction *acPrint, *acSaveChart, *acCopyChart, *acCopyTable;
    QChartView* chStats;
    QScrollBar* sbPages;
    QTreeWidget* lvStats;
    QSplitter* spStats;
    QStatusBar* sbStatus;
    QToolButton* btClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    TfmStats(QWidget* owner, TBookItemRoot& root, const TDataField* groupField, int itemKind);

    void LoadSettings(const TDataField* groupField);
    void SaveSettings();
    void BuildFieldMenu();
    // Counts and sorts the chart field's values, then shows page 1.
    void Recount();
    void Repage();
    void FillStatsList();
    // Amounts are written on the bars by the window, in the currency form the series' labels lack.
    void PlaceAmountLabels();
    // The chart drawn into `target` of `painter`, as sharp as the device allows.
    void RenderChart(QPainter& painter, const QRectF& target);
    bool SaveChart(const QString& fileName);

    TBookItemRoot& FRoot;
    int FItemKind;
    TStatsSort FSort = ssByCount;
    TStatsAmount FAmount = saCount;
    TDataField* FField = nullptr;
    TDataField* FBookField = nullptr;
    TDataField* FSectionField = nullptr;
    TStatsTotals FTotals;
    QList<TStatsBar> FBars;
    bool FYears = false;
    QList<TStatsYear> FYearBars;
    int FBarsPerPage = 1;
    int FPages = 1;
    int FPage = 1;
    QList<QGraphicsSimpleTextItem*> FAmountLabels;
    QActionGroup* FFieldGroup;
};
