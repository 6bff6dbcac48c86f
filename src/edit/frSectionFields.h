#pragma once
// The controls of the values every section holds (a book's main section as well as its stories):
// titles, rating, user fields, authors, other credits, characters, original-edition data, plot and
// notes. The book and section dialogs each lay them out on their own pages; loading, saving and the
// labels are done here once.

#include <QHash>
#include <QObject>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;
class TBookSection;
class TDataItem;
class TCreditGrid;
class TEntryGridBase;
class TDialogChoices;
class TEntryResolver;
class TLookupCombo;
class TPersonGrid;
class TRootItem;
class TfmDataItemBase;
class TfrmPartialDate;

class TSectionFields : public QObject {
    Q_OBJECT

public:
    TSectionFields(TfmDataItemBase& form, TDialogChoices& choices);

    // The label of a field's control, made on first use; its text follows the field's name.
    QLabel* Label(int fieldID, QWidget* buddy);
    void SetFieldCaptions();
    void FillLookups();
    void Load(TBookSection& section);
    void Save(TBookSection& section, TEntryResolver& resolver);
    QStringList Problems() const;
    // Shows in grey, in every empty control, what the section takes from `item` (its book) while it
    // has no value of its own; nothing for a book's main section.
    void ShowInherited(TDataItem* item);
    void EndCellEdits();
    // After the pick-list manager ran: grid rows keep their names, not entries that may have gone.
    void ForgetEntries();

    // The rating group: a track bar from 1 to 10 and "Not Rated".
    QGroupBox* RatingGroup();
    // A person grid with its buttons ("+", "...", "-"), for the Authors.
    QWidget* AuthorsPanel();
    // The credits grid and the characters grid with their tool bars.
    QWidget* CreditsPanel();
    QWidget* CharactersPanel();
    // The pages both dialogs share: "Credits" at `creditsAt`, then "Original", "Plot" and "Notes" at the end.
    void AddPages(int creditsAt);

    QLineEdit* edTitle;
    QLineEdit* edTitleSort;
    QLineEdit* edTitleThe;
    QLineEdit* edSubtitle;
    QSpinBox* edPageCount;
    QLineEdit* edUserText1;
    QLineEdit* edUserText2;
    TLookupCombo* cbUserLookup1;
    TLookupCombo* cbUserLookup2;
    QSlider* tbRating;
    QCheckBox* ckNotRated;
    QLabel* laRating;
    TPersonGrid* sgAuthors;
    TCreditGrid* sgCredits;
    TPersonGrid* sgCharacters;
    TLookupCombo* cbOrigPublisher;
    TLookupCombo* cbOrigCountry;
    TLookupCombo* cbOrigLanguage;
    QLineEdit* edOrigTitle;
    QLineEdit* edOrigSubtitle;
    TfrmPartialDate* frOriginalPublicationDate;
    QPlainTextEdit* mmPlot;
    QPlainTextEdit* mmNotes;

private:
    void RatingToggled();
    // "Edit Author" and its kin: the "..." of the current row's name.
    void EditCellEntry(TEntryGridBase* grid, int fieldID);

    TfmDataItemBase& FForm;
    TRootItem& FRoot;
    TDialogChoices& FChoices;
    QHash<int, QLabel*> FLabels;
    QGroupBox* FRatingGroup = nullptr;
};

// Tool buttons for a grid: text, tool tip and object name.
QToolButton* GridButton(const QString& name, const QString& text, const QString& hint);
