/*
 * Ties the collection root to the remembered preferences and to the backups. Every open goes
 * through Load, which signals AboutToReplace before the root loads and then reports the result. A
 * usable result is remembered; a failure either forgets the file (at start) or loads the
 * remembered one again. Saves go through WriteTo, which may keep a backup first and records the
 * file's modification time afterwards.
 */
#include "app/cCollectionDocument.h"

#include "app/cGatherixPrefs.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

TCollectionDocument::TCollectionDocument(std::unique_ptr<TRootItem> root, TGatherixPrefs& prefs)
    : FRoot(std::move(root)), FPrefs(prefs), FBackups(TBackups::FolderBeside(prefs.Settings().FilePath()))
{}

TCollectionDocument::~TCollectionDocument() = default;

TLoadResult TCollectionDocument::Load(const QString& fileName)
{
    emit AboutToReplace();
    const TLoadResult result = FRoot->Load(fileName);
    ShowLoadResult(result);
    return result;
}

void TCollectionDocument::Remember(const QString& fileName)
{
    // A name relative to the folder the program was started from means nothing at the next start.
    const QFileInfo file(fileName);
    FPrefs.CurrentDatabase = file.absoluteFilePath();
    FPrefs.DataFolder = file.absolutePath() + QLatin1Char('/');
}

TLoadResult TCollectionDocument::OpenStart(const QString& startFile)
{
    const QString file = startFile.isEmpty() ? FPrefs.CurrentDatabase : startFile;
    TLoadResult result;
    // With no start file and nothing remembered, the root is not touched.
    if (file.isEmpty()) {
        result.Status = TLoadResult::NotFound;
        return result;
    }
    result = Load(file);
    if (result.Usable())
        Remember(file);
    else
        FPrefs.CurrentDatabase.clear();
    return result;
}

TLoadResult TCollectionDocument::Open(const QString& fileName)
{
    const TLoadResult result = Load(fileName);
    if (result.Usable())
        Remember(fileName);
    else
        Reopen();
    return result;
}

void TCollectionDocument::Reopen()
{
    // Loads straight through the root: no AboutToReplace and no second message. With nothing
    // remembered, the root stays as the failed load left it.
    if (!FPrefs.CurrentDatabase.isEmpty())
        FRoot->LoadFromFile(FPrefs.CurrentDatabase);
}

void TCollectionDocument::New()
{
    emit AboutToReplace();
    FRoot->Clear();
    FRoot->MetaInfo->LoadFieldNames(FPrefs.Settings());
}

TLoadResult TCollectionDocument::OpenBackup(const QString& backupPath)
{
    const TLoadResult result = Load(backupPath);
    if (result.Usable())
        FRoot->FileName.clear();
    else
        Reopen();
    return result;
}

bool TCollectionDocument::WriteTo(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QString key = file.absoluteFilePath();
    // For a file not yet written in this session, value() gives a null QDateTime, which never
    // equals a real modification time. So the first write keeps a backup, and so does a write
    // after an outside change.
    if (file.exists() && FWritten.value(key) != file.lastModified()) {
        QString error;
        if (!FBackups.Keep(fileName, &error)) {
            Messenger().ShowError(
                QStringLiteral("The collection was not saved to %1: a backup of the file as it "
                               "was could not be kept.\r\n%2")
                    .arg(fileName, error));
            return false;
        }
    }
    if (!FRoot->SaveToFile(fileName))
        return false;
    // Recorded only after a successful save, so a failed save leaves the next write still keeping
    // a backup.
    FWritten.insert(key, QFileInfo(fileName).lastModified());
    return true;
}

bool TCollectionDocument::Save() { return !FRoot->FileName.isEmpty() && WriteTo(FRoot->FileName); }

bool TCollectionDocument::SaveAs(const QString& fileName)
{
    if (fileName.isEmpty() || !WriteTo(fileName))
        return false;
    Remember(fileName);
    return true;
}

bool TCollectionDocument::IsDemo() const
{
    // Opened by any other path, the demo is a collection like the others.
    return QDir::fromNativeSeparators(FRoot->FileName)
           == QStringLiteral("Data/demo.") + FRoot->FileExtension();
}

TCollectionDocument::TLeave TCollectionDocument::PrepareLeave(bool evenEmpty)
{
    // An unnamed collection is let go without asking only when it is empty and evenEmpty is false.
    // A named one is saved again on every leave unless it is the demo.
    if (FRoot->FileName.isEmpty())
        return !evenEmpty && FRoot->Items->IsEmpty() ? TLeave::Free : TLeave::AskNotSaved;
    // The demo opened from the program's folder is never written behind the user's back.
    if (IsDemo() || Save())
        return TLeave::Free;
    return TLeave::AskSaveFailed;
}

QString TCollectionDocument::Folder() const { return FPrefs.DataFolder; }

bool TCollectionDocument::RepairThumbnails()
{
    if (const QString missing = FPrefs.UnreachableImageFolder(); !missing.isEmpty()) {
        Messenger().ShowError(
            QStringLiteral("The image folder %1 cannot be found; the thumbnails were not repaired.")
                .arg(QDir::toNativeSeparators(missing)));
        return false;
    }
    TBusyCursor busy;
    FRoot->ReloadThumbnails();
    return true;
}
