/*
 * Converts between the preferences and the flat values the preferences dialog edits.
 * LoadPrefsValues fills them from the preferences and the collection root, and SavePrefsValues
 * writes them back and then publishes the preferences. The update check is stored in days but
 * edited as one of four choices, so it is translated both ways. Folders are compared and stored
 * with a trailing slash.
 */
#include "app/cPrefsDialog.h"

#include "app/cBookPrefs.h"
#include "model/cData.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The days for each choice 0 to 3, where -1 is the stored value for never checking.
const int ChoiceDays[] = {0, 7, 30, -1};

QString WithSeparator(QString folder)
{
    // "pics" becomes "pics/", while an empty folder stays empty and never turns into "/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

int UpdateChoiceOfDays(int days)
{
    switch (days) {
    case 0:
        return 0;
    case 30:
        return 2;
    case -1:
        return 3;
    default:
        // Any day count other than 0, 30 and -1 lands on weekly, so 14 days shows as choice 1 and
        // is saved back as 7.
        return 1;
    }
}

// Out-of-range choices are clamped: -1 gives index 0, that is 0 days.
int UpdateDaysOfChoice(int choice) { return ChoiceDays[qBound(0, choice, 3)]; }

TPrefsValues LoadPrefsValues(const TGatherixPrefs& prefs, const TRootItem& root)
{
    TPrefsValues values;
    values.ConfirmItemRemoval = prefs.ConfirmItemRemoval;
    values.ConfirmItemCancel = prefs.ConfirmItemCancel;
    values.ShowLookupSortNames = prefs.ShowLookupSortNames;
    values.AutoIncrementIndex = prefs.AutoIncrementIndex;
    values.NextIndex = root.NextIndex;
    values.UpdateChoice = UpdateChoiceOfDays(prefs.NrDaysBetweenUpdateChecks);
    const QString unreachable = prefs.UnreachableImageFolder();
    values.ImageBaseFolder = unreachable.isEmpty() ? prefs.ImageBaseFolder : unreachable;
    if (auto* book = dynamic_cast<const TBookPrefs*>(&prefs))
        values.DoubleClickAction = book->DoubleClickAction;
    return values;
}

void SavePrefsValues(const TPrefsValues& values, TGatherixPrefs& prefs, TRootItem& root)
{
    // Taken before any field is written, because it reads the stored folder that is overwritten
    // below. Both sides get the separator, so "pics" and "pics/" count as unchanged.
    const QString shownFolder = WithSeparator(LoadPrefsValues(prefs, root).ImageBaseFolder);
    prefs.ConfirmItemRemoval = values.ConfirmItemRemoval;
    prefs.ConfirmItemCancel = values.ConfirmItemCancel;
    prefs.ShowLookupSortNames = values.ShowLookupSortNames;
    prefs.AutoIncrementIndex = values.AutoIncrementIndex;
    if (values.AutoIncrementIndex)
        root.SetNextIndex(values.NextIndex);
    prefs.NrDaysBetweenUpdateChecks = UpdateDaysOfChoice(values.UpdateChoice);
    // Left as shown, a folder missing at start keeps its stored value and this run its fallback.
    const QString folder = WithSeparator(values.ImageBaseFolder);
    if (folder != shownFolder) {
        prefs.ImageBaseFolder = folder;
        prefs.LastImageFolder = folder;
    }
    // -1 means the dialog had no double-click choice, so the stored one is kept.
    if (auto* book = dynamic_cast<TBookPrefs*>(&prefs); book && values.DoubleClickAction >= 0)
        book->DoubleClickAction = values.DoubleClickAction;
    prefs.Publish();
}

QString ImageFolderBrowseStart(const QString& typed)
{
    if (!typed.isEmpty() && QFileInfo(typed).isDir())
        return typed;
    return TPrefs::ProgramFolder();
}
