#pragma once
// What the browse window decides without widgets: which of the items it shows, where its buttons may
// go, and the settings key of each item kind's field list.

#include <QString>

class TBrowsePosition {
public:
    TBrowsePosition(int count, int start)
        : FCount(count), FPosition(count > 0 ? qBound(0, start, count - 1) : 0)
    {}

    int Position() const { return FPosition; }
    int Count() const { return FCount; }
    bool CanGoBack() const { return FPosition > 0; }
    bool CanGoOn() const { return FPosition < FCount - 1; }

    void First() { FPosition = 0; }
    void Previous() { FPosition = CanGoBack() ? FPosition - 1 : FPosition; }
    void Next() { FPosition = CanGoOn() ? FPosition + 1 : FPosition; }
    void Last() { FPosition = FCount > 0 ? FCount - 1 : 0; }

    // "Item %d of %d".
    QString StatusText() const;

private:
    int FCount;
    int FPosition;
};

// The settings section of the fields shown for an item kind: "fmBrowse\ColumnFields%d".
QString BrowseFieldsKey(int itemKind);
