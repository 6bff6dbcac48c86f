/*
 * Parses a zip file kept in memory. Open scans back from the end for the end record, then walks
 * the central directory into a table that maps each name to its entry. Read then finds an entry's
 * local header, checks the caps, unpacks stored or deflated data, and verifies the length and
 * CRC-32 against the directory. Open must be called first: it replaces the held bytes and the
 * table and resets the running total that each successful Read adds to, so the total cap covers
 * every entry read since the last Open.
 */
#include "import/cZipReader.h"

#include <zlib.h>

namespace {

// Zip fields are little-endian, so the low byte comes first; the caller keeps at + 1 inside the
// array.
quint16 U16(const QByteArray& bytes, qint64 at)
{
    return quint16(quint8(bytes[at])) | quint16(quint8(bytes[at + 1])) << 8;
}

// Built from two 16-bit halves, low half first.
quint32 U32(const QByteArray& bytes, qint64 at)
{
    return quint32(U16(bytes, at)) | quint32(U16(bytes, at + 2)) << 16;
}

// Stores the reason only when the caller gave a place for it, and returns false so a caller can
// return the call directly.
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

}  // namespace

bool TZipReader::LooksLikeZip(const QByteArray& bytes) { return bytes.startsWith("PK\x03\x04"); }

bool TZipReader::Open(const QByteArray& bytes, QString* error)
{
    FBytes = bytes;
    FEntries.clear();
    FRead = 0;
    const qint64 size = bytes.size();
    // The end record is in the last 22 bytes plus a comment of at most 65535.
    qint64 end = -1;
    // Scans backwards, so the record nearest the end of the file is found first. A file shorter
    // than 22 bytes skips the loop and fails below. For example, with size 100 the scan runs from
    // 78 down to 0.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (U32(bytes, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        return Fail(error, QStringLiteral("not a zip file (no end of its directory)"));
    // In the end record, the entry count sits at offset 10, the directory's size at 12 and the
    // directory's start at 16.
    const int count = U16(bytes, end + 10);
    const qint64 directorySize = U32(bytes, end + 12);
    qint64 at = U32(bytes, end + 16);
    if (count > MaxEntries)
        return Fail(error, QStringLiteral("the zip file holds more than %1 entries").arg(MaxEntries));
    // The directory must lie wholly before the end record: a start of 900 with a size of 200 is
    // refused when the end record is at 1000.
    if (at + directorySize > end)
        return Fail(error, QStringLiteral("the directory of the zip file is damaged"));
    for (int i = 0; i < count; ++i) {
        // Each directory record has 46 fixed bytes and must begin with the directory-record
        // signature.
        if (at + 46 > end || U32(bytes, at) != 0x02014b50)
            return Fail(error, QStringLiteral("the directory of the zip file is damaged"));
        TEntry entry;
        entry.Method = U16(bytes, at + 10);
        entry.Crc = U32(bytes, at + 16);
        entry.PackedSize = U32(bytes, at + 20);
        entry.Size = U32(bytes, at + 24);
        const int nameLength = U16(bytes, at + 28);
        const int extraLength = U16(bytes, at + 30);
        const int commentLength = U16(bytes, at + 32);
        entry.LocalHeader = U32(bytes, at + 42);
        if (at + 46 + nameLength > end)
            return Fail(error, QStringLiteral("the directory of the zip file is damaged"));
        // A repeated name overwrites the earlier entry in the hash, so only the last record with
        // that name can be read.
        FEntries.insert(QString::fromUtf8(bytes.mid(at + 46, nameLength)), entry);
        // The next record starts after the fixed part and the name, extra and comment fields.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

QStringList TZipReader::Names() const { return FEntries.keys(); }

std::optional<QByteArray> TZipReader::Read(const QString& name, QString* error)
{
    const auto found = FEntries.constFind(name);
    if (found == FEntries.cend()) {
        Fail(error, QStringLiteral("the zip file holds no \"%1\"").arg(name));
        return std::nullopt;
    }
    const TEntry& entry = *found;
    const qint64 header = entry.LocalHeader;
    if (header < 0 || header + 30 > FBytes.size() || U32(FBytes, header) != 0x04034b50) {
        Fail(error, QStringLiteral("\"%1\" in the zip file is damaged").arg(name));
        return std::nullopt;
    }
    // The data follows the local header's 30 fixed bytes and that header's own name and extra
    // lengths, which can differ from the directory's.
    const qint64 data = header + 30 + U16(FBytes, header + 26) + U16(FBytes, header + 28);
    if (data + entry.PackedSize > FBytes.size()) {
        Fail(error, QStringLiteral("\"%1\" in the zip file is cut short").arg(name));
        return std::nullopt;
    }
    // These checks run before any buffer is allocated. With PackedSize 1000 the ratio allows Size
    // up to 200000; a packed size of 0 counts as 1, so such an entry may claim at most 200 bytes.
    if (entry.Size > MaxEntrySize || FRead + entry.Size > MaxTotalSize
        || entry.Size > MaxRatio * std::max<qint64>(entry.PackedSize, 1)) {
        Fail(error,
             QStringLiteral("\"%1\" in the zip file unpacks to more than the program reads").arg(name));
        return std::nullopt;
    }
    const QByteArray packed = FBytes.mid(data, entry.PackedSize);
    QByteArray unpacked;
    if (entry.Method == 0) {
        unpacked = packed;
    } else if (entry.Method == 8) {
        unpacked.resize(entry.Size);
        z_stream stream{};
        // Negative window bits make zlib read raw deflate data with no zlib header, which is how
        // zip entries store it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            Fail(error, QStringLiteral("\"%1\" in the zip file cannot be unpacked").arg(name));
            return std::nullopt;
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = uInt(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(unpacked.data());
        stream.avail_out = uInt(unpacked.size());
        // The size the directory gives is all the room there is: more output is an error, not a realloc.
        const int result = inflate(&stream, Z_FINISH);
        const qint64 produced = qint64(stream.total_out);
        inflateEnd(&stream);
        // Z_STREAM_END comes only when the whole stream fitted in the buffer, and the count
        // produced must match the directory's size exactly.
        if (result != Z_STREAM_END || produced != entry.Size) {
            Fail(error, QStringLiteral("\"%1\" in the zip file is damaged").arg(name));
            return std::nullopt;
        }
    } else {
        Fail(error,
             QStringLiteral("\"%1\" in the zip file is packed in a way the program cannot read").arg(name));
        return std::nullopt;
    }
    // Stored entries skip the inflate checks, so both methods meet here for the length and CRC-32
    // comparison with the directory.
    if (unpacked.size() != entry.Size
        || crc32(0, reinterpret_cast<const Bytef*>(unpacked.constData()), uInt(unpacked.size()))
               != entry.Crc) {
        Fail(error, QStringLiteral("\"%1\" in the zip file is damaged").arg(name));
        return std::nullopt;
    }
    // Only entries that pass every check count toward MaxTotalSize.
    FRead += entry.Size;
    return unpacked;
}
