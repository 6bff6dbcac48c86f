#pragma once
// The editors of one pick-list entry: the display name (TfmLookupItemBase), with the sort parts and
// their two "Generate" buttons (TfmSortLookupItem), a web address with "Go" (TfmURLLookupItem), a
// person's first and last name (TfmPersonLookupItem) and a series' issues, frequency, completeness and
// ISSN (TfmSeriesLookupItem). OK stays off while the display name is empty; a twin is refused.

#include <QDialog>
#include <memory>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDataField;
class TDialogChoices;
class TEntryEdit;
class TLookupCombo;
class TLookupItem;
class TLookupList;
struct TEntryValues;

class TfmLookupItemBase : public QDialog {
    Q_OBJECT

public:
    TfmLookupItemBase(QWidget* owner, TLookupList& list, TLookupItem& entry);
    ~TfmLookupItemBase() override;

    void btOKClick();

    QLineEdit* edName;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    virtual void LoadValues(const TEntryValues& values);
    virtual void SaveValues(TEntryValues& values) const;
    // Shows the entry's values; each class calls it once its controls exist.
    void Start();
    TEntryValues Current() const;
    void ValuesChanged();

    QFormLayout* FForm;
    QHBoxLayout* FNameRow;
    std::unique_ptr<TEntryEdit> FEdit;
};

class TfmSortLookupItem : public TfmLookupItemBase {
    Q_OBJECT

public:
    TfmSortLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry);

    QLineEdit* edSortName;
    QLineEdit* edNamePart;
    QLineEdit* edArticle;
    QPushButton* btGenerateName;
    QPushButton* btGenerateParts;
    QLabel* laNamePart;

protected:
    void LoadValues(const TEntryValues& values) override;
    void SaveValues(TEntryValues& values) const override;
    void ShowSortText();
};

class TfmURLLookupItem : public TfmSortLookupItem {
    Q_OBJECT

public:
    TfmURLLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry);

    QLineEdit* edURL;
    QPushButton* btGo;

protected:
    void LoadValues(const TEntryValues& values) override;
    void SaveValues(TEntryValues& values) const override;
};

class TfmPersonLookupItem : public TfmURLLookupItem {
    Q_OBJECT

public:
    TfmPersonLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry);

    QLineEdit* edFirstName;

protected:
    void LoadValues(const TEntryValues& values) override;
    void SaveValues(TEntryValues& values) const override;
};

class TfmSeriesLookupItem : public TfmSortLookupItem {
    Q_OBJECT

public:
    TfmSeriesLookupItem(QWidget* owner, TLookupList& list, TLookupItem& entry);
    ~TfmSeriesLookupItem() override;

    QSpinBox* seNumberOfIssues;
    TLookupCombo* cbFrequency;
    QCheckBox* ckComplete;
    QLineEdit* edISSN;

protected:
    void LoadValues(const TEntryValues& values) override;
    void SaveValues(TEntryValues& values) const override;

private:
    std::unique_ptr<TDialogChoices> FChoices;
};
