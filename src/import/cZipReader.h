#pragma once
// Reads named entries of a zip file held in memory (a Tellico collection). Entry names are only ever
// compared, never used as paths. Caps on the number of entries, the unpacked size of an entry and of all
// entries read, and the packing ratio keep a crafted file from taking the memory.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TZipReader {
public:
    static constexpr int MaxEntries = 10000;
    static constexpr qint64 MaxEntrySize = qint64(64) << 20;
    static constexpr qint64 MaxTotalSize = qint64(256) << 20;
    static constexpr qint64 MaxRatio = 200;

    // False, with the reason, when the bytes are no zip file the reader can use.
    bool Open(const QByteArray& bytes, QString* error);
    QStringList Names() const;
    bool Contains(const QString& name) const { return FEntries.contains(name); }
    // The unpacked entry; none, with the reason, when it is missing, damaged or beyond a cap.
    std::optional<QByteArray> Read(const QString& name, QString* error);

    // Whether the bytes begin as a zip file does.
    static bool LooksLikeZip(const QByteArray& bytes);

private:
    struct TEntry {
        quint16 Method = 0;
        quint32 Crc = 0;
        qint64 PackedSize = 0;
        qint64 Size = 0;
        qint64 LocalHeader = 0;
    };
    QByteArray FBytes;
    QHash<QString, TEntry> FEntries;
    qint64 FRead = 0;
};
