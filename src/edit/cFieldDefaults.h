#pragma once
// What the field defaults dialog edits: a copy of the values every new book starts with, the pick lists
// its combo boxes offer and the captions they take from the fields. OK puts the copy in force and
// writes it to the settings at once, so a crash later does not lose it.

#include "book/cBookDataBase.h"

#include <QList>

class TLookupList;
class TSettingsStore;

class TFieldDefaultsSession {
public:
    // One pick-list default: the field it is for and where the copy keeps its text.
    struct TLookupDefault {
        int FieldID;
        QString TBookItemDefaults::*Text;
    };
    // Genre, Format, Country, Language, Store, Owner, User Lookup 1 and User Lookup 2, in that order.
    static const QList<TLookupDefault>& LookupDefaults();

    explicit TFieldDefaultsSession(TBookItemRoot& root);

    TBookItemDefaults Values;

    // The field's current name (with its "&", which marks the shortcut key); empty for an unknown field.
    QString Caption(int fieldID) const;
    TLookupList* List(int fieldID) const { return FRoot.LookupListForFieldID(fieldID); }
    // The defaults in force become the copy and are written to `settings`. Typed names are kept as text;
    // a new book makes the pick-list entry when it needs it.
    void Commit(TSettingsStore& settings);

private:
    TBookItemRoot& FRoot;
};
