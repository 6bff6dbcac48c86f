#pragma once
// Writes the files the program keeps for the user (collections, settings, exports) so that a failed
// write never damages the file that was there before.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QSaveFile;

class TAtomicFile {
public:
    // Writes `data` to a temporary file beside `path`, flushes it to disk and then puts it in place of
    // `path`. On any failure the old file stays as it was, no temporary file remains, the result is
    // false and `error` (when given) holds the reason.
    // Once in place, the folder is flushed too, so that the new name survives a power cut.
    static bool Write(const QString& path, QByteArrayView data, QString* error = nullptr);
    // The same without flushing to disk: for the many small files of one job (the pages of a web site),
    // which a power cut may lose but never leaves half written.
    static bool WriteUnsynced(const QString& path, QByteArrayView data, QString* error = nullptr);

    // Removes what a write beside `path` left when the program was killed between creating its temporary
    // file and putting it in place: files named after `path` plus "." and six letters or digits, older
    // than a minute, that begin with `signature`. The number removed.
    static int RemoveStaleTemporaries(const QString& path, QByteArrayView signature);

    // Whether the two names lead to the same file (also through links); false when either is missing.
    static bool SameFile(const QString& a, const QString& b);

    // Test seam: called before each block is written and once more before the file is committed, with
    // the number of bytes written so far; returning false makes the write fail at that point as a full
    // disk would.
    using TFaultHook = std::function<bool(qint64 written)>;
    static void SetFaultHookForTesting(TFaultHook hook);
};

// A file written in pieces and put in place of `path` only by Commit, for output too large to hold in
// memory (exports). It shares TAtomicFile's fault seam. Until Commit succeeds the old file stays; a
// writer destroyed without Commit leaves nothing behind.
class TAtomicWriter {
public:
    explicit TAtomicWriter(const QString& path);
    ~TAtomicWriter();
    TAtomicWriter(const TAtomicWriter&) = delete;
    TAtomicWriter& operator=(const TAtomicWriter&) = delete;

    bool Open();
    // False once any write has failed; later writes are then ignored.
    bool Write(QByteArrayView data);
    // Flushes the file and puts it in place, then flushes the folder.
    bool Commit();
    bool Failed() const { return !FError.isEmpty(); }
    // Why the last operation failed.
    const QString& ErrorString() const { return FError; }
    qint64 Written() const { return FWritten; }

private:
    bool Fail(const QString& reason);

    QString FPath;
    std::unique_ptr<QSaveFile> FFile;
    qint64 FWritten = 0;
    QString FError;
};
