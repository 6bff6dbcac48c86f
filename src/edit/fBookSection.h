#pragma once
// The dialog of one section of a book (a story, article or chapter): titles, pages, rating, user
// fields, credits, characters, original-edition data, plot and notes. Run from the book dialog's
// "Contents" page, walking through the sections with Previous and Next.

#include "edit/fDataItemBase.h"

class QSpinBox;
class TSectionFields;

class TfmBookSection : public TfmSectionItemBase {
    Q_OBJECT

public:
    TfmBookSection(QWidget* owner, TRootItem& root, TDialogChoices& choices);

    TSectionFields& Fields() const { return *FFields; }
    QSpinBox* edStartPage;

protected:
    void SetFieldCaptions() override;
    void FillLookups() override;
    void LoadControls(TDataItem& item) override;
    void SaveControls(TDataItem& item, TEntryResolver& resolver) override;
    void UpdateCaption() override;
    QStringList Problems() const override;
    void EndCellEdits() override;

private:
    void BuildPages();

    TSectionFields* FFields;
};
