#pragma once
// Scan mode: books are scanned one after another, without the network. Each scan is checked at once
// against the collection and the queue; a new ISBN joins the queue, which is the batch list of the query
// dialog and is saved after every scan, so that nothing scanned is lost.

#include "online/cCueCat.h"
#include "online/cOnlineQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBookRoot;

// One scan as the list shows it.
struct TScanRow {
    QString Code;    // what was scanned or typed
    QString Isbn;    // empty when it is no ISBN
    QString Status;  // "New", "In collection: <title>", "Already queued" or "Not an ISBN"
};

class TScanQueue {
public:
    // The queue starts with the batch list kept in `path`.
    TScanQueue(const TBookRoot& root, const QString& path);

    // Checks a scan and queues a new ISBN; the row it makes.
    TScanRow Add(const TScanResult& scan);
    // A typed code: digits and X as a plain scanner would type them.
    TScanRow AddTyped(const QString& text);

    const QList<TScanRow>& Rows() const { return FRows; }
    const QStringList& Lines() const { return FLines; }
    // What the last scan was read as.
    QString LastRead() const { return FLastRead; }
    // Why the queue could not be saved after the last scan; empty when it was.
    QString SaveError() const { return FSaveError; }

private:
    QString FPath;
    TIsbnIndex FCollection;
    QStringList FLines;
    QList<TScanRow> FRows;
    QString FLastRead;
    QString FSaveError;
};
