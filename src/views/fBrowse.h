#pragma once
// The browse window ("Browse Current List"): the selected items one at a time as read-only field boxes,
// with buttons to step through them and a choice of the fields shown for each item kind.

#include "views/cBrowse.h"

#include <QDialog>
#include <memory>

class QAction;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolButton;
class QWidget;
class TColumnFieldRefList;
class TDataItem;
class TRootItem;

class TfmBrowse : public QDialog {
    Q_OBJECT

public:
    // Shows `items` (kind 2 books, 3 sections) from `start`; the position it was left at.
    static int Execute(TRootItem& root, const QList<TDataItem*>& items, int itemKind, QWidget* owner,
                       int start);
    ~TfmBrowse() override;

    void acFieldsExecute();
    // The field boxes, in the order of the field list.
    QList<QLineEdit*> FieldBoxes() const;

    QAction *acFirst, *acPrevious, *acNext, *acLast, *acFields;
    QToolButton* btClose;
    QScrollArea* sbFields;
    QWidget* pnInfo;
    QStatusBar* sbStatus;

protected:
    void done(int result) override;

private:
    TfmBrowse(TRootItem& root, const QList<TDataItem*>& items, int itemKind, QWidget* owner, int start);

    void BuildFieldBoxes();
    void ShowItem();
    void Go(void (TBrowsePosition::*step)());

    QList<TDataItem*> FItems;
    int FItemKind;
    TBrowsePosition FPosition;
    std::unique_ptr<TColumnFieldRefList> FFields;
};
