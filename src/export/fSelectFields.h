#pragma once
// The field selection dialog: the fields a column, sort or folder field list may take in a tree on the
// left, the list's entries on the right, moved between and within the panes by dragging, double clicks,
// the buttons or the keyboard. The rules live in TSelectFieldsSession; this binds them to widgets.

#include <QDialog>
#include <QIcon>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TDataField;
class TDataFieldRefList;
class TSelectFieldsSession;

class TfmSelectFieldsBase : public QDialog {
    Q_OBJECT

public:
    ~TfmSelectFieldsBase() override;

    TSelectFieldsSession& Session() const { return *FSession; }

    // The commands, public so that the buttons, the keys, dragging and tests reach the same code.
    // Adds the field of the current tree node before row `before` (-1: at the end).
    void AddCurrentField(int before = -1);
    void RemoveCurrentRow();
    void MoveCurrentRow(int delta);
    // Moves the current row before row `before` (-1: to the end).
    void MoveCurrentRowBefore(int before);
    void btOKClick();

protected:
    TfmSelectFieldsBase(QWidget* owner, TDataFieldRefList& list, const QString& suffix);
    // Builds the panes; called by the concrete class once its pictures can be asked for.
    void FormCreate();
    // The dialog's pictures by number (categories closed and open, field, ascending, descending).
    virtual QIcon Picture(int index) const = 0;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTree();
    void FillRows();
    void ShowOrder();
    void UpdateButtons();
    TDataField* CurrentField() const;

    QWidget* FOwner;
    QString FSuffix;
    std::unique_ptr<TSelectFieldsSession> FSession;
    bool FPlaced = false;

    QSplitter* pnPanes = nullptr;
    QLineEdit* edFilter = nullptr;
    QTreeWidget* tvFields = nullptr;
    QListWidget* lvSelected = nullptr;
    QGroupBox* rgOrder = nullptr;
    QRadioButton* rbAscending = nullptr;
    QRadioButton* rbDescending = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btRemove = nullptr;
    QPushButton* btMoveUp = nullptr;
    QPushButton* btMoveDown = nullptr;
};

// The dialog with the program's pictures.
class TfmSelectFields : public TfmSelectFieldsBase {
    Q_OBJECT

public:
    TfmSelectFields(QWidget* owner, TDataFieldRefList& list, const QString& suffix);

protected:
    QIcon Picture(int index) const override;
};

// Lets the user choose and order the fields of a column, sort or group field list. The caption names the
// kind of list followed by `suffix` ("for ASCII Export"). True when it ended with OK, which alone changes
// the list.
bool SelectFields(TDataFieldRefList& list, const QString& suffix, QWidget* owner);
