#pragma once
// The "Print List" dialog: an on-screen mock-up of the list report where the user sets the title, the
// columns and their widths, the sort order, fonts, margins, orientation, shading and the hiding of
// repeated sort values, then previews, prints or saves a PDF. The rules live in TPrintListSession.

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeView;
class QWidget;
class TDataRefList;
class TPrintListModel;
class TPrintListSession;
class TRootItem;
class TrpListBase;

class TfmPrintListBase : public QDialog {
    Q_OBJECT

public:
    TfmPrintListBase(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind);
    ~TfmPrintListBase() override;

    TPrintListSession& Session() const { return *FSession; }
    // The report as the controls stand (title, margins, fonts, widths, ...).
    std::unique_ptr<TrpListBase> MakeReport();

    void btColumnsClick();
    void btSortOrderClick();
    void btPrintClick();
    void btPreviewClick();
    void btSavePdfClick();
    void acTitleFontExecute();
    void acListFontExecute();
    void HeaderClicked(int column);

protected:
    void done(int result) override;

private:
    void ShowSettings();
    void ReadControls();
    // The list's columns, widths, sort mark and rows from the session.
    void ShowRows();
    // The same after taking over what the controls hold.
    void RefreshRows();

    std::unique_ptr<TPrintListSession> FSession;
    std::unique_ptr<TrpListBase> FListReport;  // what the list rows show
    std::unique_ptr<TPrintListModel> FModel;

    QLineEdit* edTitle = nullptr;
    QTreeView* lvList = nullptr;
    QRadioButton *rbPortrait = nullptr, *rbLandscape = nullptr;
    QSpinBox *seTop = nullptr, *seRight = nullptr, *seBottom = nullptr, *seLeft = nullptr;
    QRadioButton *rbMillimeters = nullptr, *rbInches = nullptr;
    QCheckBox *cbRowShading = nullptr, *cbHideRepeatingSortValues = nullptr;
    QLabel* laCount = nullptr;
};

// The list report of `items` (of item kind `itemKind`) through the "Print List" dialog.
void PrintList(QWidget* owner, TRootItem& root, const TDataRefList& items, int itemKind);
