#pragma once
// The open collection as a document: owns the collection root, opens, saves and makes new collections,
// knows the demo collection and when a collection may be left, and remembers the file and its folder for
// the next start and the next file dialog. Before it first writes over a file in a session, or over a file
// something else changed since, the file as it was is kept as a backup. It asks nothing: the window asks
// the questions and calls it. What the loader and the writer have to say goes through the messenger.

#include "app/cBackups.h"
#include "model/cData.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class TGatherixPrefs;

class TCollectionDocument : public QObject {
    Q_OBJECT

public:
    // What leaving the collection (closing, a new one, another one) takes.
    enum class TLeave {
        Free,           // saved, nothing to save, or the demo: go ahead
        AskNotSaved,    // never saved: ask whether to save it under a name
        AskSaveFailed,  // saving to its file failed: ask whether to save it under another name
    };

    // `prefs` hold the remembered file and folder (not owned); backups go beside their settings file.
    TCollectionDocument(std::unique_ptr<TRootItem> root, TGatherixPrefs& prefs);
    ~TCollectionDocument() override;

    TRootItem& Root() const { return *FRoot; }

    // Opens the file given at start, or the remembered collection when none is given; a file that cannot
    // be opened is forgotten.
    TLoadResult OpenStart(const QString& startFile);
    // Opens another collection; when it cannot be opened, the collection that was open comes back.
    TLoadResult Open(const QString& fileName);
    // An empty collection with the user's field names.
    void New();
    // Opens a backup as a new collection without a name: saving it asks for one.
    TLoadResult OpenBackup(const QString& backupPath);
    const TBackups& Backups() const { return FBackups; }
    // Saves to the collection's file; false when it has none or the write failed.
    bool Save();
    bool SaveAs(const QString& fileName);

    // Only the demo opened by its name beside the program ("Data/demo.tmk") is left as it is.
    bool IsDemo() const;
    // Saves when that is what leaving takes, and says whether a question is needed first. `evenEmpty`:
    // an empty collection that was never saved is asked about as well (closing the program).
    TLeave PrepareLeave(bool evenEmpty);
    // Where file dialogs start.
    QString Folder() const;
    // Rebuilds every book's thumbnail from its front cover; false (and says why) when the image folder
    // could not be found at start, where every cover would seem missing and lose its thumbnail.
    bool RepairThumbnails();

signals:
    // The collection is about to be cleared or replaced: views let go of its items.
    void AboutToReplace();

private:
    TLoadResult Load(const QString& fileName);
    void Remember(const QString& fileName);
    // After a file that could not be opened: the remembered collection comes back.
    void Reopen();
    // Keeps a backup when the file is about to be written over for the first time, then saves.
    bool WriteTo(const QString& fileName);

    std::unique_ptr<TRootItem> FRoot;
    TGatherixPrefs& FPrefs;
    TBackups FBackups;
    // The files written in this session, with their modification time right after.
    QHash<QString, QDateTime> FWritten;
};
