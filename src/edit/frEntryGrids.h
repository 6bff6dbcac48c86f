#pragma once
// The grids of persons an item dialog edits: a one-column grid of names from one pick list (authors,
// characters) and the two-column credits grid of role and name, each name chosen from its role's list.
// Insert adds a row, F2 edits, Delete removes (an only row is emptied instead).

#include "edit/cItemEdit.h"

#include <QListWidget>
#include <QTableWidget>
#include <functional>

class QMenu;
class TDialogChoices;
class TLookupChoices;

class TEntryGridBase : public QTableWidget {
    Q_OBJECT

public:
    TEntryGridBase(int columns, QWidget* parent);

    // The choices of the name cell of a row.
    virtual TLookupChoices* RowChoices(int row) const = 0;
    // The name column.
    int NameColumn() const { return columnCount() - 1; }

    void AddRow();
    void ChangeRow();
    void RemoveRow();
    // Ends the edit of an open cell editor, keeping its text.
    void EndEdit();
    // Runs when Insert is pressed (the credits grid offers its roles first).
    std::function<void()> OnInsert;
    // Grey text shown while every row is empty (what the field inherits).
    void SetPlaceholder(const QString& text);
    // The row's name as the cell holds it.
    TNameRow NameAt(int row) const;
    void SetNameAt(int row, const TNameRow& name);
    // Drops the entries the rows hold; their names are taken again when the grid is saved.
    void ForgetEntries();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool RowEmpty(int row) const;
    int AppendRow();

private:
    QString FPlaceholder;
};

class TPersonGrid : public TEntryGridBase {
    Q_OBJECT

public:
    explicit TPersonGrid(QWidget* parent = nullptr);
    void SetChoices(TLookupChoices& choices) { FChoices = &choices; }
    TLookupChoices* RowChoices(int) const override { return FChoices; }

    void SetRows(const QList<TNameRow>& rows);
    QList<TNameRow> Rows() const;

private:
    TLookupChoices* FChoices = nullptr;
};

class TCreditGrid : public TEntryGridBase {
    Q_OBJECT

public:
    TCreditGrid(const TRootItem& root, TDialogChoices& choices, QWidget* parent = nullptr);
    TLookupChoices* RowChoices(int row) const override;

    void SetRows(const QList<TCreditRow>& rows);
    QList<TCreditRow> Rows() const;
    // Appends a row of `role` (reusing an empty last row) and starts editing its name.
    void AddCredit(qint32 role);
    // The "Add Credit" menu: one entry per role of credit group 1, under the role's current name.
    QMenu* RolesMenu() const { return FRoles; }
    void RefreshRoleNames();
    qint32 RoleAt(int row) const;

private:
    void SetRoleAt(int row, qint32 role);

    const TRootItem& FRoot;
    TDialogChoices& FChoices;
    QMenu* FRoles;
};

// A check list of every entry of a pick list; the checked ones are a multi-value field's values.
class TEntryCheckList : public QListWidget {
    Q_OBJECT

public:
    explicit TEntryCheckList(QWidget* parent = nullptr);
    void Fill(TLookupChoices& choices);
    void Load(const TLookupItemRefList& references);
    // The checked entries, in the list's order.
    void Save(TLookupItemRefList& references) const;
    TLookupChoices* Choices() const { return FChoices; }
    QStringList CheckedTexts() const;
    void CheckTexts(const QStringList& texts);

private:
    TLookupChoices* FChoices = nullptr;
};
