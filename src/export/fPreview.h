#pragma once
// The report preview: one page of a list report at a time, drawn only when it is on the screen, with
// paging, three zoom modes, printing and a PDF copy.

#include <QDialog>

class QAction;
class QLabel;
class QProgressBar;
class QScrollArea;
class TrpListBase;
class TPreviewPage;

enum class TPreviewZoom { Fit, Actual, PageWidth };

class TfmPreview : public QDialog {
    Q_OBJECT

public:
    TfmPreview(QWidget* owner, const TrpListBase& report);

    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    TPreviewZoom Zoom() const { return FZoom; }
    // Dots an inch at which the page is drawn.
    double PageDpi() const;
    void ShowPage(int page);
    void SetZoom(TPreviewZoom zoom);
    void acPrintExecute();

    // Shows the preview of `report` modally.
    static void Execute(QWidget* owner, const TrpListBase& report);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void LayoutPage();

    const TrpListBase& FReport;
    int FPage = 1;
    int FPageCount = 0;
    TPreviewZoom FZoom = TPreviewZoom::PageWidth;

    QScrollArea* sbPage = nullptr;
    TPreviewPage* pbPage = nullptr;
    QLabel* laPage = nullptr;
    QProgressBar* pbProgress = nullptr;
    QAction *acFirst, *acPrevious, *acNext, *acLast, *acZoomFit, *acZoom100, *acZoomWidth, *acPrint,
        *acSavePdf, *acClose;
};
