#pragma once
// The field names dialog: the user's names for the collection's fields, renamed in place in a sortable
// list. The rules live in TFieldNamesSession; this binds them to the list.

#include "model/cData.h"

#include <QDialog>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TFieldNamesSession;

class TfmFieldNamesBase : public QDialog {
    Q_OBJECT

public:
    TfmFieldNamesBase(QWidget* owner, TMetaInfo& meta, const TItemKinds& kinds);
    ~TfmFieldNamesBase() override;

    TFieldNamesSession& Session() const { return *FSession; }
    // Starts editing "Your name" of the current row (F2, "Rename (F2)").
    void btRenameClick();
    void btOKClick();

private:
    void FillList();
    void ItemChanged(QTreeWidgetItem* item, int column);

    std::unique_ptr<TFieldNamesSession> FSession;
    QTreeWidget* lvFields;
};

// Lets the user name the fields of `meta` that apply to one of `kinds`; mrOK when names were given,
// mrCancel when nothing changed.
int FieldNames(QWidget* owner, TMetaInfo& meta, const TItemKinds& kinds);
