#pragma once
// The print preview of "Print Details": the first pages of the document a print template makes of the
// items, one or two pages side by side, with the zoom list, a zoom tool and a hand tool, an inch or
// centimetre grid, and the way on to printing or a PDF copy of the whole document.

#include "export/cPrintDetails.h"

#include <QDialog>
#include <QPageLayout>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class TDataRefList;
class TPrintPreviewPages;
class TRootItem;

class TfmPrintPreview : public QDialog {
    Q_OBJECT

public:
    TfmPrintPreview(QWidget* owner, TRootItem& root, TDataRefList& items, const QString& templatePath,
                    const QPageLayout& layout);
    ~TfmPrintPreview() override;

    // False when the template could not be applied.
    bool HasDocument() const { return FDocument != nullptr; }
    const TDetailsDocument& Document() const { return *FDocument; }
    int Page() const { return FPage; }
    int PageCount() const;
    // How many of the items the pages show.
    int ItemsShown() const { return FItemsShown; }
    bool PrintRequested() const { return FPrintRequested; }
    const TPrintPreviewZoom& Zoom() const { return FZoom; }
    // The factor in force: 1 shows the page at its real size.
    double Factor() const;
    // Pages shown side by side, 1 or 2.
    int PagesShown() const;
    bool GridShown() const;

    void ShowPage(int page);
    void ChooseZoom(int index);
    void ShowPages(int pages);
    // The zoom tool's click at `at` (in the pages' coordinates): enlarging, or shrinking with the right
    // button; the clicked point comes to the middle of the view.
    void ZoomAt(const QPoint& at, bool enlarge);
    void acPrintExecute();
    void acSavePdfExecute();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    friend class TPrintPreviewPages;
    void LayoutPages();
    void UpdateControls();

    TRootItem& FRoot;
    TDataRefList& FItems;
    const QString FTemplatePath;
    const QPageLayout FLayout;
    std::unique_ptr<TDetailsDocument> FDocument;
    int FItemsShown = 0;
    int FPage = 1;
    bool FPrintRequested = false;
    TPrintPreviewZoom FZoom;

    QScrollArea* sbPages = nullptr;
    TPrintPreviewPages* pbPages = nullptr;
    QComboBox *cbZoom = nullptr, *cbUnits = nullptr;
    QLabel *laPage = nullptr, *laZoom = nullptr, *laHint = nullptr;
    QAction *acFirstPage, *acPriorPage, *acNextPage, *acLastPage, *acZoomTool, *acHandTool, *acGrid,
        *acOnePage, *acTwoPages, *acPrint, *acSavePdf, *acClose;
};

// The print preview of the details of `items` through the template; true when the user asked for the
// print. A template that cannot be applied is reported and gives false.
bool PrintPreviewDetails(QWidget* owner, TRootItem& root, TDataRefList& items, const QString& templatePath,
                         const QPageLayout& layout);
