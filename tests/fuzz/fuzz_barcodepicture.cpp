// Reads arbitrary bytes as a picture with barcodes. Besides never crashing or taking memory without
// bound, every code found must be what reading its digits again gives: an accepted code is an ISBN of 10
// or 13 characters, anything else gets the "Sorry" message.

#include "online/cBarcodePicture.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TPictureCodes codes =
        ReadPictureDataCodes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!codes.Error.isEmpty() && !codes.Codes.isEmpty())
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
