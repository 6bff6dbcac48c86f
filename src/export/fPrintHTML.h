#pragma once
// The "Print Details" dialog: the print template, the sort order and the page set-up for printing the
// details of the chosen items, with the print preview and a PDF copy. The rules live in
// TPrintDetailsSession.

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class TDataRefList;
class TPrintDetailsSession;
class TRootItem;

class TfmPrintHTML : public QDialog {
    Q_OBJECT

public:
    TfmPrintHTML(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind,
                 const QString& templatesFolder);
    ~TfmPrintHTML() override;

    TPrintDetailsSession& Session() const { return *FSession; }

    void btPrintClick();
    void btPreviewClick();
    void btSavePdfClick();
    void btSortFieldsClick();
    void btPageSetupClick();

protected:
    void done(int result) override;

private:
    void TemplateChanged();
    void ShowPageSetup();
    // Prints the whole document after the print dialog; true when it printed.
    bool PrintDocument();

    std::unique_ptr<TPrintDetailsSession> FSession;
    QListWidget* lbTemplates = nullptr;
    QLabel *laPageSetup = nullptr, *laCount = nullptr;
    QPushButton *btPrint = nullptr, *btPreview = nullptr, *btSavePdf = nullptr;
};

// The details printing of `items` (of item kind `itemKind`) through the "Print Details" dialog, with the
// templates of `templatesFolder`; true when it closed with OK.
bool PrintDetails(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind,
                  const QString& templatesFolder);
bool PrintDetails(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind);
