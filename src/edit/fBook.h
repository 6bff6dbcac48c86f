#pragma once
// The book dialog: every value of a book on its pages (Main, Details, Personal, Credits, Contents,
// Original, Plot, Notes, Covers). The main window runs it on a new book or on a copy of the book it
// edits; nothing reaches the collection before OK.

#include "edit/fDataItemBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TBlankSpinBox;
class TBook;
class TEntryCheckList;
class TIssueNrBox;
class TLookupCombo;
class TSectionFields;
class TfrPictureField;
class TfrmPartialDate;

class TfmBook : public TfmBookItemBase {
    Q_OBJECT

public:
    TfmBook(QWidget* owner, TRootItem& root);
    ~TfmBook() override;

    // Runs the dialog on `book` (`editing` false while adding), on its "Contents" page with the section
    // at `sectionRow` selected when there is one; true when it was accepted.
    static bool Execute(QWidget* owner, TRootItem& root, TDataItem& book, bool editing, int sectionRow = -1);

    // The section row the dialog opens on; -1 opens the "Main" page.
    int OpenSectionRow = -1;

    TSectionFields& Fields() const { return *FFields; }
    void edISBNExit();
    // Fills the dialog from the online sources: the query runs on a copy of the values shown, which come
    // back into the controls; the book itself changes only on OK.
    void btOnlineQueryClick();

    TLookupCombo *cbSeries, *cbFormat, *cbPublisher;
    QCheckBox *ckInCollection, *ckRare, *ckReadIt, *ckFirstEdition, *ckShowStretched;
    TEntryCheckList *clGenre, *clExtras;
    QSpinBox* edIndex;
    QLineEdit *edLCCN, *edISBN;
    QLabel* laIsbnHint;
    TfrmPartialDate *frPublicationDate, *frPurchaseDate, *frReadingDate;
    TLookupCombo *cbCountry, *cbLanguage, *cbPrintedBy, *cbEdition, *cbVolume, *cbPaperType;
    QSpinBox *sePrinting, *seDimHeight, *seDimWidth;
    TIssueNrBox* seIssueNr;
    QLineEdit* edDewey;
    TLookupCombo *cbOwner, *cbCondition, *cbLocation, *cbStore;
    QLineEdit *edURL, *edDedication, *edPurchasePrice, *edCurrentPrice, *edCoverPrice;
    TfrPictureField *frFrontCover, *frBackCover;
    QPushButton* btOnlineQuery;

protected:
    void SetFieldCaptions() override;
    void FillLookups() override;
    void LoadControls(TDataItem& item) override;
    void SaveControls(TDataItem& item, TEntryResolver& resolver) override;
    void UpdateCaption() override;
    QStringList Problems() const override;
    void Committed(TDataItem& item) override;
    void EndCellEdits() override;
    void ListsChanged() override;
    std::unique_ptr<TfmSectionItemBase> CreateSectionDialog() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildMainPage();
    void BuildDetailsPage();
    void BuildPersonalPage();
    void BuildOtherPages();
    void ShowIsbnHint();
    QPushButton* ManageButton(const char* name, int fieldID);
    // The combo boxes of single pick-list values with their fields.
    QList<std::pair<TLookupCombo*, int>> EntryCombos() const;
    QList<std::pair<QLineEdit*, int>> AmountEdits() const;

    TSectionFields* FFields;
    // Set while the values of an online query are loaded: the sections shown stay the dialog's.
    bool FKeepSections = false;
};
