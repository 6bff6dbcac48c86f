#pragma once
// The widgets an item dialog shows pick-list values in: an editable combo box over a shared choice
// list that completes while typing, and the dialog's set of choice lists, one per pick list.

#include <QComboBox>
#include <QHash>
#include <memory>

class QCompleter;
class QStringListModel;
class TLookupChoices;
class TLookupItem;
class TLookupList;

// The choice lists of one dialog (and the section dialogs it opens): built once per pick list.
class TDialogChoices {
public:
    TDialogChoices();
    ~TDialogChoices();
    TLookupChoices& For(TLookupList& list);
    // Reads every list again (entries were added or edited).
    void RefillAll();

private:
    QHash<TLookupList*, TLookupChoices*> FChoices;
};

class TLookupCombo : public QComboBox {
    Q_OBJECT

public:
    explicit TLookupCombo(QWidget* parent = nullptr);

    void SetChoices(TLookupChoices& choices);
    TLookupChoices* Choices() const { return FChoices; }
    // Selects the row of `entry`; none empties the text.
    void ShowEntry(const TLookupItem* entry);

private:
    void TextEdited(const QString& text);

    TLookupChoices* FChoices = nullptr;
    QString FKeptText;
    QCompleter* FCompleter;
    QStringListModel* FCompletions;
};
