#pragma once
// The modal dialogs that edit one item. TfmDataItemBase runs the cycle every item dialog shares: the
// item goes into the controls, the user edits, OK writes the controls back (an edit without changes
// counts as cancelled), Cancel asks before it drops changes. TfmBookItemBase adds the page of an item's
// sections; TfmSectionItemBase is a section dialog that walks on with Previous and Next.

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;
class TBookItem;
class TDataItem;
class TDialogChoices;
class TEntryResolver;
class TItemEditSession;
class TLookupCombo;
class TLookupItem;
class TRootItem;
class TSection;
class TSectionRows;

class TfmDataItemBase : public QDialog {
    Q_OBJECT

public:
    ~TfmDataItemBase() override;

    // Runs a dialog made by `create` on `item` (`mode` 0 adding, 1 editing); true when it was accepted.
    static bool Execute(const std::function<std::unique_ptr<TfmDataItemBase>()>& create, TDataItem& item,
                        int mode);

    TRootItem& Root() const { return FRoot; }
    TDataItem& Item() const;
    int Mode() const { return FMode; }

    void btOKClick();
    void btCancelClick();
    void reject() override { btCancelClick(); }

    // A page of the page control (the first one is "Main"), appended or inserted at `at`.
    QWidget* AddPage(const QString& name, const QString& caption, int at = -1);
    // The field's name as its label shows it, with an "&" for the Alt key.
    QString FieldCaption(int fieldID) const;
    // A combo box of a pick-list field with its "..." button beside it.
    QWidget* LookupRow(TLookupCombo* combo, int fieldID);
    // The "..." of a pick-list value: the entry shown as `text` edited, or a new one of that name added
    // (after the tip, until it is turned off); the entry, or none when cancelled.
    TLookupItem* EditOrAddEntry(int fieldID, const QString& text);
    // "Manage List...": the pick-list manager on the field's list; the controls follow what it changed.
    void ManageList(int fieldID);

    QWidget* pnRight;
    QPushButton* btOK;
    QPushButton* btCancel;
    QTabWidget* pcMain;
    QStatusBar* sbStatus;

protected:
    // `choices`: the choice lists to share (a section dialog uses its book dialog's); none makes its own.
    TfmDataItemBase(QWidget* owner, TRootItem& root, TDialogChoices* choices = nullptr);

    // One run on `item`: loads the controls and shows the dialog modally; the modal result.
    int Run(TDataItem& item, int mode);

    virtual void SetFieldCaptions() {}
    virtual void FillLookups() {}
    virtual void LoadControls(TDataItem& item) = 0;
    // Writes the controls into `item` (the edited item on OK, a throw-away copy to compare with).
    virtual void SaveControls(TDataItem& item, TEntryResolver& resolver) = 0;
    virtual void UpdateCaption();
    // What keeps OK from closing: texts of the values the item cannot take.
    virtual QStringList Problems() const { return {}; }
    // After OK wrote the controls into the item.
    virtual void Committed(TDataItem&) {}
    // A new item left untouched is dropped on OK (section dialogs).
    virtual bool DiscardUntouchedNew() const { return false; }
    // Ends the edit of any open grid cell, so that its text counts.
    virtual void EndCellEdits() {}
    // After the pick-list manager changed lists: controls holding entries take them again by their texts.
    virtual void ListsChanged() {}

    TDialogChoices& Choices() const { return *FChoices; }
    // The item as the dialog found it.
    const TDataItem& Backup() const;
    // Ends open cell edits and shows what keeps the dialog from closing; true when nothing does.
    bool ReadyToClose();
    // Writes the controls into the item for real (Previous and Next of a section dialog).
    void CommitControls();
    std::function<void(TDataItem&, TEntryResolver&)> Writer();

    void showEvent(QShowEvent* event) override;

    QVBoxLayout* FRightButtons;
    // The control that has the focus when the dialog appears.
    QWidget* FocusOnShow = nullptr;

private:
    TRootItem& FRoot;
    std::unique_ptr<TDialogChoices> FOwnChoices;
    TDialogChoices* FChoices;
    std::unique_ptr<TItemEditSession> FSession;
    int FMode = 0;
};

// An item dialog with a "Contents" page: the item's sections in a list with Add, Edit, Remove and the
// two moves, each section edited in a section dialog.
class TfmBookItemBase : public TfmDataItemBase {
    Q_OBJECT

public:
    ~TfmBookItemBase() override;

    void acAddSectionExecute();
    void acEditSectionExecute();
    void acRemoveSectionExecute();
    void acMoveUpExecute();
    void acMoveDownExecute();

    QWidget* tsSections;
    QToolBar* tbSections;
    QTreeWidget* lvSections;
    QAction *acAddSection, *acEditSection, *acRemoveSection, *acMoveUp, *acMoveDown;

protected:
    TfmBookItemBase(QWidget* owner, TRootItem& root, const QString& contentsCaption);

    // A section dialog for one Add or Edit run over the sections.
    virtual std::unique_ptr<class TfmSectionItemBase> CreateSectionDialog() = 0;
    virtual void UpdateSectionActions();
    // Lists the item's sections, `selected` (when there is one) selected.
    void LoadSections(TBookItem& item, int selected = -1);
    void UpdateSectionRow(int row);

private:
    void ShowSections();
    void RunSections(bool adding);

    std::unique_ptr<TSectionRows> FRows;
};

// A section dialog: "&Done" ends, "&Previous" and "&Next" end the run on this section and walk on.
class TfmSectionItemBase : public TfmDataItemBase {
    Q_OBJECT

public:
    // One run on `section`; mrOK, mrCancel, mrNext or mrPrevious.
    int RunSection(TSection& section, int mode, bool previous, bool next);

    void btPreviousClick();
    void btNextClick();

    QPushButton* btPrevious;
    QPushButton* btNext;

protected:
    TfmSectionItemBase(QWidget* owner, TRootItem& root, TDialogChoices& choices);
    bool DiscardUntouchedNew() const override { return true; }
};
