#pragma once
// The preferences dialog: confirmations, pick-list sort names, index numbering, what a double click
// does, the update-check schedule with the proxy, and the base folder of picture files.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TRootItem;
struct TPrefsValues;

class TfmPrefs : public QDialog {
    Q_OBJECT

public:
    // Runs the dialog on the preferences in use and `root`'s next index number; true on OK, when the
    // values were stored and put in force.
    static bool Execute(QWidget* owner, TRootItem& root);

    void btProxyClick();
    void btBrowseClick();

    QTabWidget* pcPrefs;
    QCheckBox *ckConfirmRemoval, *ckConfirmCancel, *ckSortNames, *ckAutoIncrement;
    QLabel* laNextIndex;
    QSpinBox* seNextIndex;
    QRadioButton *rbDoubleClickEdit, *rbDoubleClickStories;
    QRadioButton *rbUpdateAlways, *rbUpdateWeekly, *rbUpdateMonthly, *rbUpdateNever;
    QPushButton* btProxy;
    QLineEdit* edImageFolder;
    QPushButton* btBrowse;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    TfmPrefs(QWidget* owner, bool withDoubleClick);
    void Load(const TPrefsValues& values);
    TPrefsValues Entered() const;
    void AutoIncrementClick();

    QButtonGroup* FUpdateChoice;
    bool FWithDoubleClick;
};
