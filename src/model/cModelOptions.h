#pragma once
// The few user preferences the collection model follows. The application publishes them whenever its
// preferences are loaded or changed; the model only reads them, so it never depends on the application.

#include <QString>
#include <QtGlobal>

struct TModelOptions {
    bool AutoIncrementIndex = true;              // new items get the next index number
    bool ShowLookupSortNames = false;            // pick-list entries show their sort text
    bool ShowInCollectionIndicator = true;       // folder-tree books carry the in-collection state picture
    QString ImageBaseFolder = {};                // base of relative picture file names; empty: none
    qint64 MaxCollectionSize = qint64(1) << 30;  // bytes; larger files are not read
};

// The options in force; the defaults above until the application publishes its own.
const TModelOptions& ModelOptions();
void SetModelOptions(const TModelOptions& options);

// Puts options in force for a scope and restores the ones before it, for tests and for commands that
// need a value for a while.
class TScopedModelOptions {
public:
    explicit TScopedModelOptions(const TModelOptions& options) : FSaved(ModelOptions())
    {
        SetModelOptions(options);
    }
    ~TScopedModelOptions() { SetModelOptions(FSaved); }
    TScopedModelOptions(const TScopedModelOptions&) = delete;
    TScopedModelOptions& operator=(const TScopedModelOptions&) = delete;

private:
    const TModelOptions FSaved;
};
