/*
 * Keeps and lists backup copies of collection files. Keep reads the whole file, writes it under a
 * name of prefix, time stamp and extension, then trims that collection's copies; List parses those
 * same names back, so Prefix, TimeFormat and CopyName must stay in step.
 */
#include "app/cBackups.h"

#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Every field has a fixed width, so the copies of one collection sort by time as plain text, which
// is what the trimming in Keep relies on.
constexpr const char* TimeFormat = "yyyyMMdd-HHmmsszzz";

// "books.3fa2c1d0." for /some/folder/books.tmk: collections of the same name in other folders keep their
// own copies.
QString Prefix(const QString& path)
{
    const QFileInfo file(path);
    // The first 8 hex digits of the SHA-1 of the absolute path: a relative path is resolved first,
    // so the same file named either way gets the same prefix.
    const QByteArray where =
        QCryptographicHash::hash(file.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return file.completeBaseName() + QLatin1Char('.') + QString::fromLatin1(where) + QLatin1Char('.');
}

// name, location hash, time, extension
const QRegularExpression CopyName(QStringLiteral("^(.*)\\.([0-9a-f]{8})\\.(\\d{8}-\\d{9})\\.([^.]*)$"));

}  // namespace

TBackups::TBackups(const QString& folder) : FFolder(folder) {}

QString TBackups::FolderBeside(const QString& settingsPath)
{
    return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/backups");
}

bool TBackups::Keep(const QString& path, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile original(path);
    // The original is read before the folder is made: a missing or unreadable file fails without
    // creating anything.
    if (!original.open(QIODevice::ReadOnly))
        return fail(original.errorString());
    const QByteArray bytes = original.readAll();
    if (original.error() != QFileDevice::NoError)
        return fail(original.errorString());
    if (!QDir().mkpath(FFolder))
        return fail(QStringLiteral("The folder %1 cannot be made").arg(FFolder));
    const QString prefix = Prefix(path);
    // Two copies in the same millisecond: the later takes the next free one.
    QDateTime time = QDateTime::currentDateTime();
    QString name;
    do {
        name =
            prefix + time.toString(QLatin1String(TimeFormat)) + QLatin1Char('.') + QFileInfo(path).suffix();
        time = time.addMSecs(1);
    } while (QFile::exists(QDir(FFolder).filePath(name)));
    if (!TAtomicFile::Write(QDir(FFolder).filePath(name), bytes, error))
        return false;
    // The names sort by time within a collection: the oldest go first.
    QStringList copies = QDir(FFolder).entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
    // The glob includes the location hash, so only this collection's copies are counted. With a
    // sixth copy just written, the oldest one goes.
    while (copies.size() > KeptPerCollection)
        QFile::remove(QDir(FFolder).filePath(copies.takeFirst()));
    return true;
}

QList<TBackups::TEntry> TBackups::List() const
{
    QList<TEntry> entries;
    for (const QFileInfo& file : QDir(FFolder).entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch match = CopyName.match(file.fileName());
        if (!match.hasMatch())
            continue;
        TEntry entry;
        entry.Path = file.absoluteFilePath();
        // The extension comes from the copy's name: books.3fa2c1d0.<stamp>.tmk gives "books.tmk".
        entry.Collection = match.captured(1) + QLatin1Char('.') + match.captured(4);
        entry.Time = QDateTime::fromString(match.captured(3), QLatin1String(TimeFormat));
        entry.Size = file.size();
        entries << entry;
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Time > b.Time; });
    return entries;
}
