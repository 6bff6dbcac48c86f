/*
 * Gives the field defaults dialog a working copy of the collection's book defaults. The copy is
 * taken when the session is made, edited through Values, and put back by Commit, which also writes
 * it to the settings. The pick-list table pairs each lookup field with the member of the copy that
 * keeps its text.
 */
#include "edit/cFieldDefaults.h"

const QList<TFieldDefaultsSession::TLookupDefault>& TFieldDefaultsSession::LookupDefaults()
{
    static const QList<TLookupDefault> defaults = {
        {bfGenre, &TBookItemDefaults::Genre},
        {bfFormat, &TBookItemDefaults::Format},
        {bfCountry, &TBookItemDefaults::Country},
        {bfLanguage, &TBookItemDefaults::Language},
        {bfStore, &TBookItemDefaults::Store},
        {bfOwner, &TBookItemDefaults::Owner},
        {bfUserLookup1, &TBookItemDefaults::UserLookup1},
        {bfUserLookup2, &TBookItemDefaults::UserLookup2},
    };
    return defaults;
}

TFieldDefaultsSession::TFieldDefaultsSession(TBookItemRoot& root) : FRoot(root)
{
    // When the root's defaults are not book defaults, Values keeps its default-constructed state.
    if (auto* current = dynamic_cast<TBookItemDefaults*>(root.Defaults.get()))
        Values = *current;
}

QString TFieldDefaultsSession::Caption(int fieldID) const
{
    const TDataField* field = FRoot.FieldByID(fieldID);
    return field ? field->GetDisplayName() : QString();
}

void TFieldDefaultsSession::Commit(TSettingsStore& settings)
{
    auto* current = dynamic_cast<TBookItemDefaults*>(FRoot.Defaults.get());
    // Without book defaults in the root, the edited copy is dropped and nothing is written.
    if (!current)
        return;
    *current = Values;
    current->WriteToSettings(settings);
}
