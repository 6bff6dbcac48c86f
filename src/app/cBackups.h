#pragma once
// Copies of collection files as they were before the program wrote over them: kept in a backups folder
// beside the settings, the newest five per collection, each named after its collection and the time.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TBackups {
public:
    static constexpr int KeptPerCollection = 5;

    // `folder`: where the copies are kept; created when the first one is made.
    explicit TBackups(const QString& folder);
    // The folder beside the settings file in `settingsPath`.
    static QString FolderBeside(const QString& settingsPath);

    // Keeps a copy of the file at `path` as it is now (written atomically) and lets the oldest copies of
    // that collection go. False, with the reason, when no copy could be made.
    bool Keep(const QString& path, QString* error = nullptr);

    struct TEntry {
        QString Path;        // of the copy
        QString Collection;  // the collection's file name
        QDateTime Time;      // when it was kept
        qint64 Size = 0;
    };
    // Every copy, newest first.
    QList<TEntry> List() const;

private:
    QString FFolder;
};
