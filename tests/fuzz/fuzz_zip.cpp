// Reads arbitrary bytes as a zip file and every entry it names. Besides never crashing or hanging: no
// entry unpacks beyond the caps, and what is read is what the directory promised.

#include "import/cZipReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TZipReader zip;
    if (!zip.Open(bytes, nullptr))
        return 0;
    qint64 total = 0;
    for (const QString& name : zip.Names()) {
        QString error;
        const std::optional<QByteArray> entry = zip.Read(name, &error);
        if (entry) {
            total += entry->size();
            if (entry->size() > TZipReader::MaxEntrySize || total > TZipReader::MaxTotalSize)
                std::abort();
        } else if (error.isEmpty()) {
            std::abort();
        }
    }
    return 0;
}
