#include "online/cBarcodePicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <ZXing/ReadBarcode.h>

namespace {

bool TooLarge(const QSize& size)
{
    return size.isValid() && qint64(size.width()) * size.height() > MaxBarcodePicturePixels;
}

QString TooLargeText(const QSize& size)
{
    return QStringLiteral("The picture is too large to be read: %1 x %2")
        .arg(size.width())
        .arg(size.height());
}

TPictureCodes Decode(QImageReader& reader)
{
    reader.setAllocationLimit(BarcodePictureAllocationLimit);
    // Photos from phones are often stored on their side with a note to turn them.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (TooLarge(size))
        return {{}, TooLargeText(size)};
    const QImage picture = reader.read();
    if (picture.isNull())
        return {{}, QStringLiteral("The picture cannot be read: %1").arg(reader.errorString())};
    return ReadPictureCodes(picture);
}

// The picture files of dropped or pasted data: files of this computer, named as links or as a pasted
// "file://" address; a file manager's copied file comes as either.
QStringList PictureFiles(const QMimeData& data)
{
    QList<QUrl> urls = data.urls();
    if (urls.isEmpty() && data.hasText())
        for (const QString& line : data.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (const QUrl url(line.trimmed()); url.isLocalFile())
                urls << url;
    static const QList<QByteArray> Formats = QImageReader::supportedImageFormats();
    QStringList files;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && Formats.contains(QFileInfo(url.toLocalFile()).suffix().toLower().toLatin1()))
            files << url.toLocalFile();
    return files;
}

// The first encoded picture the data hold (PNG, JPEG, ...), read with the limits of a file.
QString EncodedPictureFormat(const QMimeData& data)
{
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("image/")))
            return format;
    return {};
}

void Append(TPictureCodes& all, const TPictureCodes& more)
{
    all.Codes << more.Codes;
    if (all.Error.isEmpty())
        all.Error = more.Error;
}

}  // namespace

TPictureCodes ReadPictureCodes(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return {{}, QStringLiteral("The picture is empty.")};
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA
                     | ZXing::BarcodeFormat::UPCE);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // Downscaling large pictures trips an assertion in the library's merging of duplicate finds.
    hints.setTryDownscale(false);
    // The price add-on beside a book's EAN is no part of its ISBN.
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    TPictureCodes result;
    for (const ZXing::Result& code : ZXing::ReadBarcodes(view, hints))
        if (code.isValid())
            result.Codes << ReadBarcodeDigits(QString::fromStdString(code.text()));
    return result;
}

TPictureCodes ReadPictureFileCodes(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return {{}, QStringLiteral("%1 is no file.").arg(path)};
    if (file.size() > MaxBarcodePictureBytes)
        return {{}, QStringLiteral("%1 is larger than 50 MB; it is not read.").arg(path)};
    QImageReader reader(path);
    return Decode(reader);
}

TPictureCodes ReadPictureDataCodes(const QByteArray& data)
{
    if (data.size() > MaxBarcodePictureBytes)
        return {{}, QStringLiteral("The picture is larger than 50 MB; it is not read.")};
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Decode(reader);
}

QStringList PictureIsbns(const TPictureCodes& codes)
{
    QStringList isbns;
    for (const TScanResult& code : codes.Codes)
        if (code.Accepted() && !isbns.contains(code.Isbn))
            isbns << code.Isbn;
    return isbns;
}

QString PictureProblem(const TPictureCodes& codes)
{
    if (!codes.Error.isEmpty())
        return codes.Error;
    if (!PictureIsbns(codes).isEmpty())
        return {};
    return codes.Codes.isEmpty() ? QStringLiteral("No barcode was found in the picture.")
                                 : codes.Codes.first().Message();
}

bool HoldsPicture(const QMimeData& data)
{
    return !PictureFiles(data).isEmpty() || !EncodedPictureFormat(data).isEmpty() || data.hasImage();
}

TPictureCodes ReadMimePictureCodes(const QMimeData& data)
{
    if (const QStringList files = PictureFiles(data); !files.isEmpty()) {
        TPictureCodes all;
        for (const QString& file : files)
            Append(all, ReadPictureFileCodes(file));
        // Codes found in one picture count even when another could not be read.
        if (!all.Codes.isEmpty())
            all.Error.clear();
        return all;
    }
    if (const QString format = EncodedPictureFormat(data); !format.isEmpty())
        return ReadPictureDataCodes(data.data(format));
    // A picture another part of this program put there, already decoded.
    const QImage picture = data.imageData().value<QImage>();
    if (picture.isNull())
        return {{}, QStringLiteral("No picture was given.")};
    if (TooLarge(picture.size()))
        return {{}, TooLargeText(picture.size())};
    return ReadPictureCodes(picture);
}
