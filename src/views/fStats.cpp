/*
 * Shows statistics on a book collection: a totals table beside a bar chart, with a scroll bar that
 * pages through the bars. The chart shows either the values of one chosen field or books added and
 * read per year. The user can pick the field, the amount the bars show, the sort order and the
 * book or contents view, and each choice runs Recount, then Repage, then ShowPage, then
 * PlaceAmountLabels. The book view and the contents view each remember their own field. Settings
 * are read in the constructor and written in done. The chart can be printed, saved as PNG or SVG,
 * or copied, and the table can be copied as text.
 */
#include "views/fStats.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "export/fPrinter.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

// Settings section for every value the window keeps between sessions.
const QString Section = QStringLiteral("fmStats");
// Default widths of the Statistic and Value columns.
const int ColumnWidths[] = {110, 75};

}  // namespace

TfmStats::TfmStats(QWidget* owner, TBookItemRoot& root, const TDataField* groupField, int itemKind)
    : QDialog(owner), btSelectField(new QToolButton), pmFields(new QMenu(this)), cbAmount(new QComboBox),
      chStats(new QChartView), sbPages(new QScrollBar(Qt::Horizontal)), lvStats(new QTreeWidget),
      spStats(new QSplitter), sbStatus(new QStatusBar), btClose(new QToolButton), FRoot(root),
      FItemKind(itemKind), FFieldGroup(new QActionGroup(this))
{
    setObjectName(QStringLiteral("fmStats"));
    setWindowTitle(QStringLiteral("Statistics on Collection"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(350, 214);
    resize(1120, 560);  // room for the whole toolbar

    auto* toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("tbStats"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btSelectField->setObjectName(QStringLiteral("btSelectField"));
    btSelectField->setText(QStringLiteral("Select Field"));
    btSelectField->setMenu(pmFields);
    btSelectField->setPopupMode(QToolButton::InstantPopup);
    btSelectField->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pmFields->setObjectName(QStringLiteral("pmFields"));
    toolbar->addWidget(btSelectField);
    toolbar->addSeparator();
    cbAmount->setObjectName(QStringLiteral("cbAmount"));
    cbAmount->setToolTip(QStringLiteral("What the bars show"));
    // The combo's index doubles as the amount: SetAmount casts the index back to an amount and
    // sets the index from it. The items must therefore follow the enum's order from zero.
    for (TStatsAmount amount : {saCount, saPurchasePrice, saCurrentValue})
        cbAmount->addItem(StatsAmountCaption(amount));
    toolbar->addWidget(cbAmount);
    // Checkable toolbar actions go into an exclusive group, so only one order and one view are
    // checked at a time.
    auto checkable = [&](const char* name, const char* caption, QActionGroup* group) {
        QAction* action = toolbar->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        group->addAction(action);
        return action;
    };
    auto* sortGroup = new QActionGroup(this);
    acOrderByCount = checkable("acOrderByCount", "Order by Count", sortGroup);
    acOrderByName = checkable("acOrderByName", "Order by Name", sortGroup);
    toolbar->addSeparator();
    // Plain toolbar commands, each bound straight to a slot.
    auto command = [&](const char* name, const char* caption, void (TfmStats::*slot)()) {
        QAction* action = toolbar->addAction(QString::fromLatin1(caption), this, slot);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    acPrint = command("acPrint", "Print", &TfmStats::acPrintExecute);
    acSaveChart = command("acSaveChart", "Save Chart...", &TfmStats::acSaveChartExecute);
    acCopyChart = command("acCopyChart", "Copy Chart", &TfmStats::acCopyChartExecute);
    acCopyTable = command("acCopyTable", "Copy Table", &TfmStats::acCopyTableExecute);
    toolbar->addSeparator();
    auto* viewGroup = new QActionGroup(this);
    acBookView = checkable("acBookView", "Book View", viewGroup);
    acContentsView = checkable("acContentsView", "Contents View", viewGroup);
    toolbar->addSeparator();
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setText(QStringLiteral("&Close"));
    toolbar->addWidget(btClose);
    connect(acOrderByCount, &QAction::triggered, this, [this] { SetSort(ssByCount); });
    connect(acOrderByName, &QAction::triggered, this, [this] { SetSort(ssByName); });
    connect(acBookView, &QAction::triggered, this, [this] { SetItemKind(ikMain); });
    connect(acContentsView, &QAction::triggered, this, [this] { SetItemKind(ikChild); });
    // Close accepts, which goes through done and so saves the settings.
    connect(btClose, &QToolButton::clicked, this, &QDialog::accept);

    chStats->setObjectName(QStringLiteral("chStats"));
    chStats->setRenderHint(QPainter::Antialiasing);
    chStats->chart()->legend()->hide();
    QFont title(QStringLiteral("Arial"));
    title.setBold(true);
    chStats->chart()->setTitleFont(title);
    chStats->chart()->setLocalizeNumbers(true);
    chStats->chart()->setLocale(QLocale());
    // Whenever the chart's plot area moves, the money labels are placed again to match the bars.
    connect(chStats->chart(), &QChart::plotAreaChanged, this, &TfmStats::PlaceAmountLabels);
    // Watching the view's resizes lets the page size follow the chart width; see eventFilter.
    chStats->installEventFilter(this);
    sbPages->setObjectName(QStringLiteral("sbPages"));
    // Moving the scroll bar shows that page; Repage blocks this signal while it resets the bar.
    connect(sbPages, &QScrollBar::valueChanged, this, &TfmStats::ShowPage);
    auto* chartSide = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartSide);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(chStats, 1);
    chartLayout->addWidget(sbPages);

    lvStats->setObjectName(QStringLiteral("lvStats"));
    lvStats->setRootIsDecorated(false);
    lvStats->setHeaderLabels({QStringLiteral("Statistic"), QStringLiteral("Value")});
    lvStats->header()->setSectionsClickable(false);
    spStats->setObjectName(QStringLiteral("spStats"));
    spStats->addWidget(chartSide);
    spStats->addWidget(lvStats);
    spStats->setStretchFactor(0, 1);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(spStats, 1);
    layout->addWidget(sbStatus);

    // Settings come first, because the field menu checks FField. Totals are counted once, before
    // the list that shows them. The amount index is set before its signal is connected, so it
    // starts no early Recount. setChecked on the toolbar actions does not emit triggered, so
    // SetSort and SetItemKind do not run here.
    LoadSettings(groupField);
    {
        TBusyCursor busy;
        FTotals = StatsTotals(FRoot);
    }
    BuildFieldMenu();
    FillStatsList();
    cbAmount->setCurrentIndex(FAmount);
    connect(cbAmount, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetAmount(TStatsAmount(index)); });
    Recount();
    (FSort == ssByCount ? acOrderByCount : acOrderByName)->setChecked(true);
    (FItemKind == ikChild ? acContentsView : acBookView)->setChecked(true);
    // The status line describes the totals for the current kind; SetItemKind updates it.
    sbStatus->showMessage(StatsStatusText(FTotals, FItemKind));
}

// The labels go with the chart; the chart must not place them once the window is going.
TfmStats::~TfmStats() { chStats->chart()->disconnect(this); }

// The settings are written by done when the dialog closes.
void TfmStats::Execute(QWidget* owner, TBookItemRoot& root, const TDataField* groupField, int itemKind)
{
    TfmStats form(owner, root, groupField, itemKind);
    ExecModal(form);
}

void TfmStats::LoadSettings(const TDataField* groupField)
{
    const TSettingsStore& settings = Prefs().Settings();
    FSort =
        TStatsSort(settings.ReadInteger(Section, QStringLiteral("SortMode"), ssByCount, ssByCount, ssByName));
    FAmount = TStatsAmount(
        settings.ReadInteger(Section, QStringLiteral("ChartAmount"), saCount, saCount, saCurrentValue));
    // The field for the kind shown comes from StatsChartField, which gets the caller's grouping
    // field and the stored ItemGroupField.
    FField = StatsChartField(FRoot, FItemKind, groupField,
                             settings.ReadInteger(Section, QStringLiteral("ItemGroupField"), -1));
    // The other kind's field is read from its own key, so switching views later brings back its
    // last pick. Example: opened in contents view, FField becomes FSectionField, and FBookField
    // comes from BookGroupField.
    const int otherKind = FItemKind == ikChild ? ikMain : ikChild;
    TDataField* other =
        StatsChartField(FRoot, otherKind, nullptr,
                        settings.ReadInteger(Section,
                                             otherKind == ikMain ? QStringLiteral("BookGroupField")
                                                                 : QStringLiteral("SectionGroupField"),
                                             -1));
    FBookField = FItemKind == ikMain ? FField : other;
    FSectionField = FItemKind == ikChild ? FField : other;
    const int listWidth = settings.ReadInteger(Section, QStringLiteral("ListWidth"), 185, 0, 10000);
    // The chart side gets the rest of the window width, at least 1 pixel. At the starting width of
    // 1120 with the default list width of 185, the chart gets 935.
    spStats->setSizes({std::max(width() - listWidth, 1), listWidth});
    for (int column = 0; column < 2; ++column)
        lvStats->setColumnWidth(column,
                                settings.ReadInteger(Section, QStringLiteral("Col%1Width").arg(column),
                                                     ColumnWidths[column], 0, 10000));
}

void TfmStats::SaveSettings()
{
    TSettingsStore& settings = Prefs().Settings();
    // A field is stored by its ID, and no field as -1.
    auto id = [](const TDataField* field) { return field ? field->ID : -1; };
    settings.WriteInteger(Section, QStringLiteral("ItemGroupField"), id(FField));
    settings.WriteInteger(Section, QStringLiteral("SortMode"), FSort);
    settings.WriteInteger(Section, QStringLiteral("ChartAmount"), FAmount);
    // The list width is the size of the splitter's second pane, or 0 when there is none.
    settings.WriteInteger(Section, QStringLiteral("ListWidth"), spStats->sizes().value(1));
    for (int column = 0; column < 2; ++column)
        settings.WriteInteger(Section, QStringLiteral("Col%1Width").arg(column),
                              lvStats->columnWidth(column));
    settings.WriteInteger(Section, QStringLiteral("BookGroupField"), id(FBookField));
    settings.WriteInteger(Section, QStringLiteral("SectionGroupField"), id(FSectionField));
}

// Accept and reject both end here, so closing with Close, Escape or the title-bar button always
// saves the settings.
void TfmStats::done(int result)
{
    SaveSettings();
    QDialog::done(result);
}

void TfmStats::BuildFieldMenu()
{
    // The menu is rebuilt from scratch, and the group is emptied so it holds only the entries of
    // this build.
    pmFields->clear();
    for (QAction* action : FFieldGroup->actions())
        FFieldGroup->removeAction(action);
    // The fields on offer depend on the item kind.
    for (const TStatsMenuGroup& group : StatsFieldMenu(FRoot, FItemKind)) {
        QMenu* sub = pmFields->addMenu(group.Caption);
        for (TDataField* field : group.Fields) {
            QAction* action = sub->addAction(field->GetDisplayName());
            action->setToolTip(field->GetDisplayName());
            action->setCheckable(true);
            action->setChecked(field == FField);
            // The field ID on each entry lets SelectField check the matching entry.
            action->setData(field->ID);
            FFieldGroup->addAction(action);
            connect(action, &QAction::triggered, this, [this, field] { SelectField(field); });
        }
    }
    // Books per year is offered only when StatsYears finds any years. Its entry shares the
    // exclusive group with the fields.
    if (!StatsYears(FRoot).isEmpty()) {
        pmFields->addSeparator();
        QAction* years = pmFields->addAction(StatsYearsTitle());
        years->setObjectName(QStringLiteral("miBooksPerYear"));
        years->setCheckable(true);
        years->setChecked(FYears);
        years->setData(-1);
        FFieldGroup->addAction(years);
        connect(years, &QAction::triggered, this, &TfmStats::SelectYears);
    }
}

void TfmStats::FillStatsList()
{
    // The rows come from FTotals, which is counted once in the constructor. Changes of view, field
    // or amount do not refill this list.
    lvStats->clear();
    for (const auto& [statistic, value] : StatsRows(FTotals))
        lvStats->addTopLevelItem(new QTreeWidgetItem(QStringList{statistic, value}));
}

void TfmStats::SelectYears()
{
    // FField is kept, so picking the same field again leaves years mode.
    FYears = true;
    Recount();
}

void TfmStats::SelectField(TDataField* field)
{
    // Picking the current field outside years mode changes nothing.
    if (field == FField && !FYears)
        return;
    FYears = false;
    FField = field;
    (FItemKind == ikChild ? FSectionField : FBookField) = field;
    // Checks are set by ID, so the years entry and every other field lose their check.
    for (QAction* action : FFieldGroup->actions())
        action->setChecked(field && action->data().toInt() == field->ID);
    Recount();
}

void TfmStats::SetItemKind(int itemKind)
{
    if (itemKind == FItemKind)
        return;
    FItemKind = itemKind;
    // Each kind brings back its own remembered field. The menu is rebuilt for that kind's fields,
    // and years mode stays as it was.
    FField = itemKind == ikChild ? FSectionField : FBookField;
    BuildFieldMenu();
    Recount();
    sbStatus->showMessage(StatsStatusText(FTotals, FItemKind));
}

void TfmStats::SetSort(TStatsSort sort)
{
    if (sort == FSort)
        return;
    FSort = sort;
    Recount();
}

void TfmStats::SetAmount(TStatsAmount amount)
{
    if (amount == FAmount)
        return;
    FAmount = amount;
    // Blocked so that setting the index does not re-enter through currentIndexChanged.
    const QSignalBlocker blocker(cbAmount);
    cbAmount->setCurrentIndex(amount);
    Recount();
}

void TfmStats::Recount()
{
    {
        TBusyCursor busy;
        // At most one list is filled: the years in years mode, the bars when a field is chosen,
        // and neither when no field is chosen.
        FYearBars = FYears ? StatsYears(FRoot) : QList<TStatsYear>();
        FBars = FField && !FYears ? StatsBars(FRoot, *FField, FItemKind, FSort, FAmount) : QList<TStatsBar>();
    }
    cbAmount->setEnabled(!FYears);  // the years count books
    // The title is the years title, the field's title for the chosen amount, or empty.
    chStats->chart()->setTitle(FYears   ? StatsYearsTitle()
                               : FField ? StatsChartTitle(*FField, FAmount)
                                        : QString());
    // The legend tells Added from Read, so it shows only for the two-set years chart.
    chStats->chart()->legend()->setVisible(FYears);
    Repage();
}

void TfmStats::Repage()
{
    // Bars per page follow the chart's width, and the page count follows the number of bars.
    FBarsPerPage = StatsBarsPerPage(chStats->width());
    FPages = StatsPageCount(int(FYears ? FYearBars.size() : FBars.size()), FBarsPerPage);
    // Blocked so that resetting the range and value does not call ShowPage; it is called once
    // below, for page 1.
    const QSignalBlocker blocker(sbPages);
    sbPages->setRange(1, FPages);
    // The page step is a fifth of the pages plus one: 12 pages step by 3, 4 pages by 1.
    sbPages->setPageStep(FPages / 5 + 1);
    sbPages->setValue(1);
    // The scroll bar hides when everything fits on one page.
    sbPages->setVisible(FPages > 1);
    ShowPage(1);
}

// The chart holds only the bars of the page shown, so a large pick list costs one page.
void TfmStats::ShowPage(int page)
{
    QChart* chart = chStats->chart();
    // removeAllSeries deletes the old series; the axes are removed and deleted one by one.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);  // hands the axis back
        delete axis;
    }
    // A vertical fill in bounding-box units, so every bar runs from its top colour to its bottom
    // colour whatever its height.
    auto gradient = [](QColor top, QColor bottom) {
        QLinearGradient fill(0, 0, 0, 1);
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        return fill;
    };
    QList<QBarSet*> sets;
    QStringList labels;
    double highest = 0;
    if (FYears) {
        auto* added = new QBarSet(QStringLiteral("Added"));
        auto* read = new QBarSet(QStringLiteral("Read"));
        added->setBrush(gradient(QColor(0x5b, 0x9b, 0xd5), QColor(0x1f, 0x4e, 0x79)));
        read->setBrush(gradient(QColor(0xf4, 0xb1, 0x83), QColor(0xc5, 0x5a, 0x11)));
        // The years are sliced by page: with 20 bars per page, page 2 shows entries 20 to 39.
        for (const TStatsYear& year : FYearBars.mid(qsizetype(page - 1) * FBarsPerPage, FBarsPerPage)) {
            *added << year.Added;
            *read << year.Read;
            labels << QString::number(year.Year);
            // highest is the tallest bar on the page and sets the range of the value axis.
            highest = std::max({highest, double(year.Added), double(year.Read)});
        }
        sets << added << read;
    } else {
        auto* set = new QBarSet(QString());
        set->setBrush(gradient(QColor(0x5b, 0x9b, 0xd5), QColor(0x1f, 0x4e, 0x79)));
        for (const TStatsBar& bar : StatsPage(FBars, page, FBarsPerPage)) {
            *set << StatsBarHeight(bar, FAmount);
            labels << bar.Label;
            highest = std::max(highest, StatsBarHeight(bar, FAmount));
        }
        sets << set;
    }
    auto* series = new QBarSeries;
    series->setObjectName(QStringLiteral("srStats"));
    series->append(sets);
    // A bar width of 1.0 makes each bar fill its category.
    series->setBarWidth(1.0);
    // Money amounts hide the series' own labels, because PlaceAmountLabels writes formatted ones.
    // Counts and years keep the series labels.
    const bool amounts = !FYears && FAmount != saCount;
    series->setLabelsVisible(!amounts);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // Category names run upright.
    categories->setLabelsAngle(-90);
    categories->setTruncateLabels(false);  // the labels are cut to 30 characters already
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // The range is at least 0 to 1, so an empty or all-zero page still has a usable axis.
    values->setRange(0, std::max(highest, 1.0));
    // Example: highest 3 gives 4 ticks, 0 to 3, and highest 0 gives 2 ticks, 0 and 1. Anything
    // larger, or any money amount, gets Qt's nice numbers.
    if (!amounts && highest <= 5)
        values->setTickCount(int(std::max(highest, 1.0)) + 1);  // small counts: a line per whole number
    else
        values->applyNiceNumbers();
    // With the system's number form the chart takes only formats with a precision: "%.0f", not "%d".
    values->setLabelFormat(amounts ? StatsAmountAxisFormat() : QStringLiteral("%.0f"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // FPage is set before the labels are placed, because PlaceAmountLabels slices the page with
    // it.
    FPage = page;
    PlaceAmountLabels();
}

void TfmStats::PlaceAmountLabels()
{
    // The old labels are deleted each time; this runs on every page shown and on every move of the
    // plot area.
    qDeleteAll(FAmountLabels);
    FAmountLabels.clear();
    QChart* chart = chStats->chart();
    // Only the money amounts of a field chart get these labels.
    if (FYears || FAmount == saCount || chart->series().isEmpty())
        return;
    auto* series = static_cast<QBarSeries*>(chart->series().first());
    const QBarSet* set = series->barSets().first();
    const QList<TStatsBar> page = StatsPage(FBars, FPage, FBarsPerPage);
    // The vertical axis, when there is one, gives the colour for labels that sit above a bar.
    const QList<QAbstractAxis*> values = chart->axes(Qt::Vertical, series);
    for (int i = 0; i < page.size(); ++i) {
        // Upright along the bar and centred on it, as the series writes counts; above the bar, in the
        // axis' colour, when the bar is too short to hold it.
        auto* label = new QGraphicsSimpleTextItem(StatsBarText(page.at(i), FAmount), chart);
        label->setFont(set->labelFont());
        // Turned upright, so the text's width runs up the bar; a z value of 1000 keeps it above
        // the bars.
        label->setRotation(-90);
        label->setZValue(1000);
        const QRectF box = label->boundingRect();
        const qreal height = StatsBarHeight(page.at(i), FAmount);
        // Pixel top and bottom of bar i, found from its category index and its height.
        const QPointF top = chart->mapToPosition(QPointF(i, height), series);
        const QPointF bottom = chart->mapToPosition(QPointF(i, 0), series);
        // The label goes inside when the bar's pixel height holds the text plus 4. Example: top
        // 100, bottom 300, text 60 wide. Since 200 ≥ 64, the label's base goes to (100 + 300 + 60)
        // / 2 = 230, so the text spans 170 to 230, centred on 200.
        const bool inside = bottom.y() - top.y() >= box.width() + 4;
        label->setBrush(inside || values.isEmpty() ? set->labelBrush() : values.first()->labelsBrush());
        // Across the bar, the text's height is centred on it. A label outside the bar ends 2
        // pixels above the bar's top.
        label->setPos(top.x() - box.height() / 2,
                      inside ? (top.y() + bottom.y() + box.width()) / 2 : top.y() - 2);
        FAmountLabels << label;
    }
}

// Returns the texts of the labels now placed, in bar order.
QStringList TfmStats::AmountLabels() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem* label : FAmountLabels)
        texts << label->text();
    return texts;
}

// Counts the bars on the page shown from the first set; gives 0 before any chart exists.
int TfmStats::ShownBars() const
{
    const QList<QAbstractSeries*> series = chStats->chart()->series();
    if (series.isEmpty())
        return 0;
    const QList<QBarSet*> sets = static_cast<QBarSeries*>(series.first())->barSets();
    return sets.isEmpty() ? 0 : int(sets.first()->count());
}

bool TfmStats::eventFilter(QObject* watched, QEvent* event)
{
    // Only a width change that alters the bars per page repages, which goes back to page 1. Other
    // resizes are left to the chart, whose plotAreaChanged moves the labels.
    if (watched == chStats && event->type() == QEvent::Resize
        && StatsBarsPerPage(chStats->width()) != FBarsPerPage)
        Repage();
    return QDialog::eventFilter(watched, event);
}

void TfmStats::RenderChart(QPainter& painter, const QRectF& target)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Draws the chart's own scene area into target, keeping its proportions; printing and SVG
    // saving use this.
    chStats->scene()->render(&painter, target, chStats->chart()->sceneBoundingRect(), Qt::KeepAspectRatio);
}

void TfmStats::acPrintExecute()
{
    if (!PrinterAvailable())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Landscape at high resolution; a cancelled printer setup prints nothing.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!Printers().Setup(printer, this))
        return;
    QPainter painter;
    const bool began = painter.begin(&printer);
    if (began) {
        RenderChart(painter, QRectF(QPointF(), printer.pageRect(QPrinter::DevicePixel).size()));
        painter.end();
    }
    // An error is shown when painting could not begin, or when the printer reports an error
    // afterwards.
    if (!began || printer.printerState() == QPrinter::Error)
        Messenger().ShowError(QStringLiteral("The printer could not print the chart."));
}

bool TfmStats::SaveChart(const QString& fileName)
{
    // QSaveFile writes aside and replaces the target only on commit. Any early return drops the
    // partial file and leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An svg suffix, in any letter case, gives a vector drawing at the chart's current size. Any
    // other name gets a PNG grab of the view.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        const QRectF box(QPointF(), chStats->chart()->size());
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(box.size().toSize());
        svg.setViewBox(box);
        svg.setTitle(chStats->chart()->title());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        RenderChart(painter, box);
        if (!painter.end())
            return false;
    } else if (!chStats->grab().save(&file, "PNG")) {
        return false;
    }
    return file.commit();
}

void TfmStats::acSaveChartExecute()
{
    const QString file = FileDialogs().SaveFile(QStringLiteral("Save Chart"), Prefs().DataFolder,
                                                QStringLiteral("PNG pictures (*.png);;SVG pictures (*.svg)"),
                                                QStringLiteral("png"));
    // An empty name means the dialog was cancelled.
    if (!file.isEmpty() && !SaveChart(file))
        Messenger().ShowError(QStringLiteral("The chart could not be saved to %1.").arg(file));
}

// Copies what the view shows, as pixels.
void TfmStats::acCopyChartExecute() { QGuiApplication::clipboard()->setPixmap(chStats->grab()); }

void TfmStats::acCopyTableExecute()
{
    // In years mode the totals table is copied without a title and followed by the years.
    // Otherwise it carries the chart title and the bars for the current amount.
    QGuiApplication::clipboard()->setText(
        FYears ? StatsTableText(StatsRows(FTotals), QString(), {}) + QLatin1Char('\n')
                     + StatsYearsText(FYearBars)
               : StatsTableText(StatsRows(FTotals), FField ? StatsChartTitle(*FField, FAmount) : QString(),
                                FBars, FAmount));
}
