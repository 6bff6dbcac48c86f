/*
 * Replaces files so that a failed write leaves the old contents in place. Write streams through
 * QSaveFile in blocks and flushes the folder afterwards. WriteUnsynced uses a QTemporaryFile
 * beside the target and renames it over the target. TAtomicWriter spreads the QSaveFile approach
 * over several Write calls. All three consult the same FaultHook before writing and before
 * committing.
 */
#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A 300000-byte write goes out as 128000, 128000 and 44000 bytes; the hook is asked at 0, 128000
// and 256000, and then at 300000 before the commit.
constexpr qint64 BlockSize = 128000;
// Empty unless a test sets it, in which case Allowed always returns true.
TAtomicFile::TFaultHook FaultHook;

bool Allowed(qint64 written) { return !FaultHook || FaultHook(written); }
// A fault made by a test stands for the commonest real one.
const QString SimulatedFault = QStringLiteral("No space left on device");

// The rename that put the file in place lives in the folder's own data.
void FlushFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    // Failing to open or sync the folder is ignored, since the file itself is already committed;
    // on other systems this does nothing.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#else
    Q_UNUSED(path);
#endif
}
}  // namespace

bool TAtomicFile::Write(const QString& path, QByteArrayView data, QString* error)
{
    QSaveFile file(path);
    // Cancelling the QSaveFile keeps the commit from ever replacing the target.
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    qint64 written = 0;
    // Empty data skips the loop; the hook is asked once at 0, and the commit then leaves an empty
    // file.
    while (written < data.size()) {
        const qint64 block = std::min(BlockSize, data.size() - written);
        if (!Allowed(written))
            return fail(SimulatedFault);
        if (file.write(data.data() + written, block) != block)
            return fail(file.errorString());
        written += block;
    }
    if (!Allowed(written))
        return fail(SimulatedFault);
    // A failed commit already discards the temporary file, so only the error is recorded.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    FlushFolder(path);
    return true;
}

bool TAtomicFile::WriteUnsynced(const QString& path, QByteArrayView data, QString* error)
{
    // Qt replaces the six X's with random characters. The temporary file sits beside the target so
    // the rename stays within one file system, and RemoveStaleTemporaries looks for exactly this
    // name pattern. Until auto-remove is switched off, destroying the file on any failure deletes
    // the temporary.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open())
        return fail(file.errorString());
    if (!Allowed(0))
        return fail(SimulatedFault);
    // flush only hands the data to the system, without syncing it to disk.
    if (file.write(data.data(), data.size()) != data.size() || !file.flush())
        return fail(file.errorString());
    if (!Allowed(data.size()))
        return fail(SimulatedFault);
    // Gives owner read/write and read access to everyone else, instead of the owner-only rights a
    // temporary file is created with.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
#ifdef Q_OS_UNIX
    // rename() replaces the target in one step; QFile::rename would refuse an existing one.
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    // The temporary's name is gone after the rename, so the destructor must not try to remove it.
    file.setAutoRemove(false);
#else
    // The old file is removed first because this rename will not replace an existing target.
    QFile::remove(path);
    if (!file.rename(path))
        return fail(file.errorString());
    file.setAutoRemove(false);
#endif
    return true;
}

int TAtomicFile::RemoveStaleTemporaries(const QString& path, QByteArrayView signature)
{
    const QFileInfo target(path);
    const QRegularExpression name(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    // Only files last modified more than 60 seconds ago qualify, so a write still in progress in
    // another process is left alone.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    // The glob only narrows the listing; the expression then requires exactly six letters or
    // digits, so "books.xml.a1B2c3" qualifies and "books.xml.a1-2c3" does not.
    const QFileInfoList candidates = target.absoluteDir().entryInfoList(
        {target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& candidate : candidates) {
        if (!name.match(candidate.fileName()).hasMatch() || candidate.lastModified().toUTC() > before)
            continue;
        QFile file(candidate.filePath());
        // A file is removed only if its first bytes equal `signature`, so unrelated files with a
        // matching name survive.
        if (!file.open(QIODevice::ReadOnly) || file.read(signature.size()) != signature)
            continue;
        file.close();
        removed += file.remove() ? 1 : 0;
    }
    return removed;
}

bool TAtomicFile::SameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat first {
    }, second{};
    // stat follows links, so two names for one file share device and inode numbers; a missing file
    // makes stat fail and the result false.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
#else
    // canonicalFilePath is empty for a missing file, which the emptiness check turns into false.
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
#endif
}

void TAtomicFile::SetFaultHookForTesting(TFaultHook hook) { FaultHook = std::move(hook); }

TAtomicWriter::TAtomicWriter(const QString& path) : FPath(path) {}

// A writer that was never committed, or whose commit was not reached, discards its temporary file
// here.
TAtomicWriter::~TAtomicWriter()
{
    if (FFile)
        FFile->cancelWriting();
}

bool TAtomicWriter::Fail(const QString& reason)
{
    FError = reason;
    if (FFile)
        FFile->cancelWriting();
    return false;
}

// Each call starts a fresh file and clears the count and the error, so a writer can be opened
// again after a failure.
bool TAtomicWriter::Open()
{
    FFile = std::make_unique<QSaveFile>(FPath);
    FWritten = 0;
    FError.clear();
    if (!FFile->open(QIODevice::WriteOnly))
        return Fail(FFile->errorString());
    return true;
}

bool TAtomicWriter::Write(QByteArrayView data)
{
    if (!FFile || Failed())
        return false;
    if (!Allowed(FWritten))
        return Fail(SimulatedFault);
    if (FFile->write(data.data(), data.size()) != data.size())
        return Fail(FFile->errorString());
    FWritten += data.size();
    return true;
}

bool TAtomicWriter::Commit()
{
    if (!FFile || Failed())
        return false;
    if (!Allowed(FWritten))
        return Fail(SimulatedFault);
    // Stops QSaveFile from writing straight into the target when no temporary file can be used,
    // which would break the promise that the old file stays intact.
    FFile->setDirectWriteFallback(false);
    if (!FFile->commit()) {
        FError = FFile->errorString();
        // Released in both outcomes so the destructor has nothing left to cancel.
        FFile.reset();
        return false;
    }
    FFile.reset();
    FlushFolder(FPath);
    return true;
}
