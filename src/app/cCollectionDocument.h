#pragma once
// The open collection as a document: owns the collection root, opens, saves and makes new collections,
// knows the demo collection and when a collection may be left, and remembers the file and its folder for
// the next start and the next file dialog. It asks nothing: the window asks the questions and calls it.
// What the loader and the writer have to say goes through the messenger.

#include "model/cData.h"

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

    // `prefs` hold the remembered file and folder (not owned).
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

signals:
    // The collection is about to be cleared or replaced: views let go of its items.
    void AboutToReplace();

private:
    TLoadResult Load(const QString& fileName);
    void Remember(const QString& fileName);

    std::unique_ptr<TRootItem> FRoot;
    TGatherixPrefs& FPrefs;
};
