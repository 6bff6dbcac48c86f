#pragma once
// The field defaults dialog: the values every new book starts with. The base has OK and Cancel and the
// four steps a concrete dialog fills in; TfmFieldDefaults binds the book defaults of TFieldDefaultsSession.

#include <QDialog>
#include <QHash>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class TBookItemRoot;
class TDialogChoices;
class TFieldDefaultsSession;
class TLookupCombo;

class TfmFieldDefaultsBase : public QDialog {
    Q_OBJECT

public:
    void btOKClick();

protected:
    explicit TfmFieldDefaultsBase(QWidget* owner);
    // Lays out `controls` above OK and Cancel, then runs the steps of showing.
    void FormCreate(QLayout* controls);

    virtual void FillLookups() {}
    virtual void SetFieldCaptions() {}
    virtual void LoadControls() {}
    virtual void SaveControls() {}
};

class TfmFieldDefaults : public TfmFieldDefaultsBase {
    Q_OBJECT

public:
    TfmFieldDefaults(QWidget* owner, TBookItemRoot& root);
    ~TfmFieldDefaults() override;

protected:
    void FillLookups() override;
    void SetFieldCaptions() override;
    void LoadControls() override;
    void SaveControls() override;

private:
    std::unique_ptr<TFieldDefaultsSession> FSession;
    std::unique_ptr<TDialogChoices> FChoices;
    QGroupBox* rgInCollection;
    QRadioButton* rbInCollectionYes;
    QRadioButton* rbInCollectionNo;
    QHash<int, TLookupCombo*> FCombos;  // by field
    QHash<int, QLabel*> FLabels;        // by field
    QGroupBox* gbRating;
    QSlider* tbRating;
    QCheckBox* cbNoRating;
};

// Lets the user set the values new books of `root` start with; true on OK, which puts them in force and
// writes them to the settings.
bool EditFieldDefaults(QWidget* owner, TBookItemRoot& root);
