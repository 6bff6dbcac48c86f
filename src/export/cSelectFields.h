#pragma once
// What the field selection dialog decides: which fields a column, sort or folder field list may take,
// grouped by category; the rows it shows, each a copy of an entry of the list; adding (an existing field
// moves instead), moving, removing and the ascending/descending choice; and OK, which alone writes the
// rows back into the list. Exports, reports and the main window all edit their field lists through it.

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TDataField;
class TDataFieldRef;
class TDataFieldRefList;
class TRootItem;
class TSettingsStore;

// What a field list is for; it decides the caption, the pictures and the fields offered.
enum class TFieldListKind { Columns, Sort, Folders };

// Pictures of the dialog: categories closed and open, fields, sort fields ascending and descending.
// Folder rows show picture 0, as the categories do.
enum TSelectFieldsPicture {
    spCategory = 0,
    spCategoryOpen = 1,
    spField = 2,
    spAscending = 3,
    spDescending = 4
};

// The fields offered under one category of the collection's metadata.
struct TFieldCategory {
    QString Caption;
    QList<TDataField*> Fields;
};

class TSelectFieldsSession {
public:
    // `list` must be a column, sort or group field list; it is changed by Commit only.
    TSelectFieldsSession(TRootItem& root, TDataFieldRefList& list);
    ~TSelectFieldsSession();
    TSelectFieldsSession(const TSelectFieldsSession&) = delete;
    TSelectFieldsSession& operator=(const TSelectFieldsSession&) = delete;

    TFieldListKind Kind() const { return FKind; }
    // "Column Field Selection", "Sort Field Selection" or "Folder Field Selection", then the suffix.
    QString Caption(const QString& suffix) const;
    // Only sort lists have an order per row.
    bool HasOrder() const { return FKind == TFieldListKind::Sort; }
    // The fields that may be added, by category in the metadata's order, each category sorted by name
    // and only those whose caption contains `filter` (any letter case). Empty categories are left out.
    QList<TFieldCategory> Candidates(const QString& filter = QString()) const;

    int RowCount() const { return int(FRows.size()); }
    TDataFieldRef& Row(int row) const { return *FRows.at(row); }
    // The field's name without ampersands.
    QString RowCaption(int row) const;
    int RowPicture(int row) const;
    // 1 ascending, -1 descending; 0 for rows of other lists and for no row.
    int RowOrder(int row) const;
    // The selected row; -1 none.
    int Current = -1;

    // Adds a row for `field` before row `before` (-1, or past the end: at the end). When a row already
    // shows a field of that caption, that row is moved there instead. The row becomes current.
    void Add(TDataField* field, int before = -1);
    // Moves a row before row `before` (-1, or past the end: to the end); it stays current.
    void Move(int row, int before);
    // Removes a row; the row now at its place, or the last row, becomes current.
    void Remove(int row);
    void SetOrder(int row, int order);
    void ToggleOrder(int row);
    // OK: the list becomes the rows, in their order.
    void Commit();

private:
    // The row whose field has `caption` (whole, any letter case); -1 none.
    int FindCaption(const QString& caption) const;
    bool IsCandidate(const TDataField* field) const;
    std::unique_ptr<TDataFieldRef> NewEntry(TDataField* field) const;

    TRootItem& FRoot;
    TDataFieldRefList& FList;
    TFieldListKind FKind;
    std::vector<std::unique_ptr<TDataFieldRef>> FRows;
};

// The dialog's size and the width of its field tree, kept in the settings section "SelectFieldsWindow";
// values that no screen could show fall back to the designed ones.
struct TSelectFieldsWindowSize {
    int Width = 560;
    int Height = 440;
    int TreeWidth = 230;

    static TSelectFieldsWindowSize Read(const TSettingsStore& settings);
    void Write(TSettingsStore& settings) const;
};
