/*
 * Owns the settings store behind a preferences object. Open creates the store at a path and loads
 * the preferences, and Close saves them or discards the changes, then drops the store. Settings
 * gives preferences that were never opened a throw-away store in a temporary folder, created on
 * first use.
 */
#include "app/cPrefs.h"

#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

TPrefs::TPrefs() = default;

TPrefs::~TPrefs() = default;

QString TPrefs::ProgramFolder() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

void TPrefs::Open(const QString& storePath, TMode mode)
{
    Store = std::make_unique<TSettingsStore>(storePath);
    Load();
    // Set after Load, so only Saved preferences are written back by Close.
    Opened = mode == TMode::Saved;
}

void TPrefs::Close()
{
    if (Opened)
        Save();
    else if (Store)
        Store->ForgetChanges();
    Opened = false;
    Store.reset();
}

TSettingsStore& TPrefs::Settings()
{
    if (!Store) {
        // The temporary folder is kept in a member, so it lasts as long as the store that writes
        // into it.
        ScratchFolder = std::make_unique<QTemporaryDir>();
        // Never an empty path: that names the user's file.
        const QString folder = ScratchFolder->isValid() ? ScratchFolder->path() : QDir::tempPath();
        Store = std::make_unique<TSettingsStore>(folder + QStringLiteral("/tomekeep-defaults.reg"));
    }
    return *Store;
}

void TPrefs::Load() {}

void TPrefs::Save()
{
    Settings().WriteString(QStringLiteral("Folders"), QStringLiteral("App"), ProgramFolder());
}
