#pragma once
// What the preferences dialog decides without widgets: the values it shows, the update-check choice as
// stored in days, and what OK writes into the preferences and the collection.

#include <QString>

class TGatherixPrefs;
class TRootItem;

// The update-check choices: "&Always", "Once a &week", "Once a &month", "&Never".
int UpdateChoiceOfDays(int days);
int UpdateDaysOfChoice(int choice);

struct TPrefsValues {
    bool ConfirmItemRemoval = true;
    bool ConfirmItemCancel = true;
    bool ShowLookupSortNames = false;
    bool AutoIncrementIndex = true;
    qint32 NextIndex = 1;
    int UpdateChoice = 1;
    // The image folder as stored, also while this run uses a fallback because it was missing at start.
    QString ImageBaseFolder;
    // The book program's double-click choice; -1 where the preferences have none.
    int DoubleClickAction = -1;
};

TPrefsValues LoadPrefsValues(const TGatherixPrefs& prefs, const TRootItem& root);
// OK: the values into the preferences, which are then put in force; the next index only while new
// items are numbered; the image folder only when the user changed it, ending with "/".
void SavePrefsValues(const TPrefsValues& values, TGatherixPrefs& prefs, TRootItem& root);

// Where "Browse..." starts: the typed folder when it exists, else the program folder.
QString ImageFolderBrowseStart(const QString& typed);
