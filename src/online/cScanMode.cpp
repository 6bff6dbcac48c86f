/*
 * Backs scan mode: the constructor indexes the collection's books and loads the saved batch list,
 * then each Add checks a scan against both, records a row and the last-read text, and appends and
 * saves only new ISBNs.
 */
#include "online/cScanMode.h"

#include "book/cBookData.h"

TScanQueue::TScanQueue(const TBookRoot& root, const QString& path) : FPath(path), FLines(LoadBatchList(path))
{
    for (TDataItem* book : *root.Items)
        FCollection.Add(book);
}

TScanRow TScanQueue::Add(const TScanResult& scan)
{
    TScanRow row{scan.Data, scan.Isbn, {}};
    if (!scan.Accepted()) {
        row.Status = QStringLiteral("Not an ISBN");
        FLastRead = QStringLiteral("%1: not an ISBN").arg(scan.Data);
    } else {
        FLastRead = QStringLiteral("%1: ISBN %2").arg(scan.Data, scan.Isbn);
        const bool queued = std::any_of(FLines.begin(), FLines.end(),
                                        [&](const QString& line) { return SameIsbn(line, scan.Isbn); });
        // The collection is checked before the queue, so an ISBN that is both owned and queued
        // shows as in the collection.
        if (TDataItem* book = FCollection.Find(scan.Isbn)) {
            row.Status = QStringLiteral("In collection: %1").arg(book->GetDisplayText());
        } else if (queued) {
            row.Status = QStringLiteral("Already queued");
        } else {
            row.Status = QStringLiteral("New");
            FLines << scan.Isbn;
            // Cleared before each save, so SaveError describes only the latest save; scans that
            // queue nothing leave it unchanged.
            FSaveError.clear();
            SaveBatchList(FPath, FLines, &FSaveError);
        }
    }
    FRows << row;
    return row;
}

TScanRow TScanQueue::AddTyped(const QString& text) { return Add(ReadBarcodeDigits(text.trimmed())); }
