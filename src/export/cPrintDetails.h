#pragma once
// Printing the details of items through a print template: the choices of "Print Details", the
// templates on offer, the HTML a template makes of the items' collection XML, that HTML laid out at the
// page size and drawn page by page, the print job, how many items the print preview tries and how it
// zooms.

#include "export/cProcess.h"
#include "model/cData.h"
#include "model/cData_FieldRefs.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class TDataRefList;
class TRootItem;
class TSettingsStore;

// The settings section "fmPrintHTML"; margins in hundredths of a millimetre.
struct TPrintDetailsSettings {
    QString Template = QStringLiteral("Details.xsl");
    int Orientation = 0;
    int MarginTop = 2000;
    int MarginLeft = 2000;
    int MarginRight = 2000;
    int MarginBottom = 2000;

    static const QString Section;  // "fmPrintHTML"
    // Margins outside 0 to 10 cm and unknown orientations give the defaults.
    static TPrintDetailsSettings Read(const TSettingsStore& settings);
    void Write(TSettingsStore& settings) const;
    QPageLayout PageLayout(const QPageSize& pageSize) const;
    static QString SortFieldsKey(int itemKind);
};

// Empty when the page inside the margins has room (a centimetre each way) for the document; else why not.
QString CheckPageRoom(const QPageLayout& layout);

// The print templates of a folder ("*.xsl"), by name.
QStringList PrintTemplates(const QString& folder);
// "Templates/Print/" in the program's folder.
QString PrintTemplatesFolder();
// The path of the template called `name` (".xsl" may be left off) in `folder`; empty when there is none.
QString FindPrintTemplate(const QString& folder, const QString& name);

// The details of `items` as HTML made by the template at `templatePath`; nothing when the template does
// not load or fails.
std::optional<QString> DetailsHtml(TRootItem& root, TDataRefList& items, const QString& templatePath);

// HTML laid out in pages of a page layout. Drawing a page draws only what lies on it.
class TDetailsDocument {
public:
    static constexpr double UnitsPerInch = 1200;
    // Relative addresses in the HTML are found in `baseFolder`.
    TDetailsDocument(const QString& html, const QString& baseFolder, const QPageLayout& layout);
    int PageCount() const;
    const QPageLayout& PageLayout() const { return FLayout; }
    // Draws page `page` (from 1) on a painter whose device shows the whole page at `dpi` dots an inch.
    void DrawPage(QPainter& painter, int page, double dpi) const;
    // Every page on `device`; the job shows "Printing page %d..." and its Cancel stops between pages.
    // False when cancelled or the device could not be painted on.
    bool Print(QPagedPaintDevice& device, TProcess* process = nullptr) const;

private:
    // Text layout keeps positions in 32-bit fixed point, which one document of a few thousand pages
    // overflows; so the HTML is laid out in parts, cut where it forces a new page anyway.
    static constexpr int BreaksPerPart = 100;
    void AddPart(std::unique_ptr<QTextDocument> part, const QString& baseFolder);

    QPageLayout FLayout;
    QSizeF FBody;  // the page inside the margins, in document units
    std::vector<std::unique_ptr<QTextDocument>> FParts;
    QList<int> FPartEnds;  // the last page of each part, counted from the first part's first page
};

// The number of items the print preview tries next after `tried` items gave `pages` pages, of `total`;
// 0 when it has enough (more than four pages, or every item). A template that gave no page at all is
// tried with five times as many items.
int NextPreviewItemCount(int tried, int pages, int total);

// The print preview's pages: the first items, more of them until there are five pages or no more items;
// `itemsUsed` learns how many it took. Nothing when the template fails.
std::unique_ptr<TDetailsDocument> PreviewDocument(TRootItem& root, const TDataRefList& items,
                                                  const QString& templatePath, const QPageLayout& layout,
                                                  int* itemsUsed = nullptr);

// The details printing job.
class TPrintProcess : public TProcess {
public:
    using TProcess::TProcess;
    // Makes the document of every item through the template and prints it on `device`; an empty text,
    // or why it failed.
    QString PrintDocument(const QString& templatePath, TRootItem& root, TDataRefList& items,
                          QPagedPaintDevice& device, const QPageLayout& layout);
    // The same document as a PDF file, written whole or not at all; empty (also when cancelled), or
    // why it failed.
    QString SaveAsPdf(const QString& templatePath, TRootItem& root, TDataRefList& items,
                      const QPageLayout& layout, const QString& fileName);
};

// What the "Print Details" dialog decides: the items in print order, the sort fields of the item kind,
// the templates on offer and the one chosen, the page, and the stored settings.
class TPrintDetailsSession {
public:
    // `items` are copied: sorting for the print leaves the caller's list as it was.
    TPrintDetailsSession(TRootItem& root, const TDataRefList& items, int itemKind,
                         const QString& templatesFolder);

    TRootItem& Root;
    TDataRefList Items;
    TSortFieldRefList Sort;
    TPrintDetailsSettings Settings;  // Template is empty while none is chosen
    QPageSize PageSize;
    const QString TemplatesFolder;
    QStringList Templates;

    // The settings, the sort fields and the templates; a stored template that is gone is dropped. The
    // items are sorted.
    void Load(TSettingsStore& settings);
    void Save(TSettingsStore& settings);
    void SortItems();
    // "%d items selected".
    QString CountText() const;
    // Print, preview and PDF need a template.
    bool HasTemplate() const { return !Settings.Template.isEmpty(); }
    QString TemplatePath() const;
    QPageLayout PageLayout() const { return Settings.PageLayout(PageSize); }
    // Takes the margins (in millimetres) and the orientation of a page layout.
    void SetPageLayout(const QPageLayout& layout);
};

// The print preview's zoom list, its zoom tool and the settings "fmPrintPreview".
class TPrintPreviewZoom {
public:
    enum { zFitToPage, zFitToWidth, zCustom };
    static const QString Section;  // "fmPrintPreview"
    static const QStringList& Names();

    int Index = zFitToPage;
    int Units = 0;  // 0 inches, 1 centimetres: the grid's spacing
    double Custom = 1.0;

    // Unknown indexes and units give the defaults.
    void Read(const TSettingsStore& settings);
    void Write(TSettingsStore& settings) const;
    void Choose(int index);
    // The factor in force: page inches times screen dots an inch times the factor gives the page's size.
    // `room` is the window's room in pixels, `pages` the size in inches of what is shown side by side.
    double Factor(const QSizeF& room, const QSizeF& pages, double screenDpi) const;
    // The zoom tool: a left click enlarges by half (up to 20 times), a right click shrinks by as much
    // (down to a tenth); either makes the factor "Custom". False when it was at its limit.
    bool ZoomIn(double current);
    bool ZoomOut(double current);
    // The factor in percent as the status line shows it.
    static QString PercentText(double factor);
};
