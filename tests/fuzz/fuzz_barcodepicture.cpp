// Reads arbitrary bytes as a picture with barcodes. Besides never crashing or taking memory without
// bound, every code found must be what reading its digits again gives: an accepted code is an ISBN of 10
// or 13 characters, anything else gets the "Sorry" message. The same bytes dropped or pasted as a picture
// read the same.

#include "online/cBarcodePicture.h"

#include <QByteArray>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TPictureCodes codes = ReadPictureDataCodes(bytes);
    if (!codes.Error.isEmpty() && !codes.Codes.isEmpty())
        std::abort();
    QMimeData dropped;
    dropped.setData(QStringLiteral("image/png"), bytes);
    const TPictureCodes read = ReadMimePictureCodes(dropped);
    if (read.Error != codes.Error || read.Codes.size() != codes.Codes.size())
        std::abort();
    for (const TScanResult& code : codes.Codes) {
        const TScanResult again = ReadBarcodeDigits(code.Data);
        if (again.Isbn != code.Isbn)
            std::abort();
        if (code.Accepted() ? code.Isbn.size() != 10 && code.Isbn.size() != 13
                            : !code.Message().startsWith(QLatin1String("Sorry")))
            std::abort();
    }
    return 0;
}
