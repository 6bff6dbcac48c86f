#pragma once
// Printing the details of items through a print template: the choices of "Print Details", the
// templates on offer, the HTML a template makes of the items' collection XML, that HTML laid out at the
// page size and drawn page by page, the print job, and how many items the print preview tries.

#include "export/cProcess.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <memory>
#include <optional>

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

// The print templates of a folder ("*.xsl"), by name.
QStringList PrintTemplates(const QString& folder);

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
    QPageLayout FLayout;
    QSizeF FBody;  // the page inside the margins, in document units
    std::unique_ptr<QTextDocument> FDocument;
};

// The number of items the print preview tries next after `tried` items gave `pages` pages, of `total`;
// 0 when it has enough (more than four pages, or every item). A template that gave no page at all is
// tried with five times as many items.
int NextPreviewItemCount(int tried, int pages, int total);

// The print preview's pages: the first items, more of them until there are five pages or no more items.
// Nothing when the template fails.
std::unique_ptr<TDetailsDocument> PreviewDocument(TRootItem& root, const TDataRefList& items,
                                                  const QString& templatePath, const QPageLayout& layout);

// The details printing job.
class TPrintProcess : public TProcess {
public:
    using TProcess::TProcess;
    // Makes the document of every item through the template and prints it on `device`; an empty text,
    // or why it failed.
    QString PrintDocument(const QString& templatePath, TRootItem& root, TDataRefList& items,
                          QPagedPaintDevice& device, const QPageLayout& layout);
};
