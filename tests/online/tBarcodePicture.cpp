// Barcodes read from pictures: codes drawn by the barcode library's own writer, turned, saved as JPEG,
// two on one picture, a grocery code and none at all; pictures too large to be read; and pictures
// dropped or pasted as files, addresses or picture data.

#include "online/cBarcodePicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>
#include <QUrl>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

// Lets gtest print QString values in failure messages as quoted text instead of as a dump of the
// object's bytes.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// An EAN-13 as a printer would put it on a book, with a white margin.
QImage Ean(const std::string& digits)
{
    // The writer encodes the 13 digits as an EAN-13 with a 10-module quiet zone, asked for 300 x
    // 120 pixels.
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).setMargin(10).encode(digits, 300, 120);
    // The picture takes the matrix's own size, so the loop below writes exactly one pixel per bit.
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    // A set bit becomes a black pixel (0) and a clear bit a white one (255) in the 8-bit grey
    // picture.
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            image.scanLine(y)[x] = bits.get(x, y) ? 0 : 255;
    return image;
}

// Puts two pictures side by side, top-aligned, with a 60-pixel white gap between them; the height
// is the taller of the two.
QImage Beside(const QImage& left, const QImage& right)
{
    QImage both(left.width() + right.width() + 60, std::max(left.height(), right.height()),
                QImage::Format_Grayscale8);
    // A new QImage holds uninitialised bytes, so the gap and any shorter picture's lower part must
    // be painted white first.
    both.fill(255);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + 60, 0, right);
    return both;
}

// Encodes in memory at quality 80, so the decoder must read the codes through lossy JPEG
// artefacts.
QByteArray Jpeg(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return data;
}

// One string per code in the order the reader gives them: the digits, then the ISBN, or "none"
// when the code is not Accepted.
QStringList Read(const TPictureCodes& codes)
{
    QStringList read;
    for (const TScanResult& code : codes.Codes)
        read << code.Data + QLatin1Char('=') + (code.Accepted() ? code.Isbn : QStringLiteral("none"));
    return read;
}

TEST(BarcodePicture, EveryEanOfAPictureIsReadAsAnIsbn)
{
    const QImage book = Ean("9780306406157");
    struct {
        const char* Name;
        QImage Picture;
        QStringList Read;
    } cases[] = {
        {"upright", book, {"9780306406157=0306406152"}},
        {"turned", book.transformed(QTransform().rotate(90)), {"9780306406157=0306406152"}},
        {"979", Ean("9791234567896"), {"9791234567896=9791234567896"}},
        {"grocery", Ean("4006381333931"), {"4006381333931=none"}},
        {"blank", QImage(400, 200, QImage::Format_Grayscale8), {}},
    };
    // The blank case's picture is still uninitialised from the array; filling it white makes it a
    // picture without any code.
    cases[4].Picture.fill(255);
    for (const auto& c : cases)
        EXPECT_EQ(Read(ReadPictureCodes(c.Picture)), c.Read) << c.Name;

    // Two books on one photo, stored as JPEG.
    const TPictureCodes photo = ReadPictureDataCodes(Jpeg(Beside(book, Ean("9780804429573"))));
    // The order in which two codes on one picture are found is not pinned down, so both lists are
    // sorted before comparing.
    QStringList two = Read(photo);
    two.sort();
    EXPECT_EQ(two, QStringList({"9780306406157=0306406152", "9780804429573=080442957X"}));
    // PictureIsbns gives only the ISBNs; here "9780804429573" must come out as "080442957X".
    QStringList isbns = PictureIsbns(photo);
    isbns.sort();
    EXPECT_EQ(isbns, QStringList({"0306406152", "080442957X"}));
    EXPECT_EQ(PictureProblem(photo), "");
    // The grocery code is read but not accepted, so the problem text names it and asks for the
    // code starting with 978.
    EXPECT_EQ(PictureProblem(ReadPictureCodes(cases[3].Picture)),
              "Sorry, 4006381333931 is not an ISBN barcode.\r\nPlease scan the code that starts with 978.");
    EXPECT_EQ(PictureProblem(ReadPictureCodes(cases[4].Picture)), "No barcode was found in the picture.");
}

TEST(BarcodePicture, WhatCannotBeAPictureIsRefusedWithAReason)
{
    QTemporaryDir folder;
    const QString large = folder.filePath("large.jpg");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file one byte past MaxBarcodePictureBytes; its content stays empty, so the refusal must
    // rest on the size alone.
    ASSERT_TRUE(file.resize(MaxBarcodePictureBytes + 1));
    file.close();
    TPictureCodes codes = ReadPictureFileCodes(large);
    EXPECT_TRUE(codes.Codes.isEmpty());
    EXPECT_TRUE(codes.Error.contains("larger than 50 MB")) << codes.Error.toStdString();

    // Bytes that are in no picture format give no codes and some error text.
    codes = ReadPictureDataCodes("no picture at all");
    EXPECT_TRUE(codes.Codes.isEmpty());
    EXPECT_FALSE(codes.Error.isEmpty());

    // A small file that claims an enormous picture is not decoded.
    QImage huge(9000, 9000, QImage::Format_Mono);
    // A one-colour picture compresses to a small PNG whose header still declares 9000 x 9000
    // pixels.
    huge.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));
    codes = ReadPictureDataCodes(png);
    EXPECT_TRUE(codes.Codes.isEmpty());
    EXPECT_FALSE(codes.Error.isEmpty());
    // A path that does not exist is refused with the path itself in the message.
    EXPECT_EQ(ReadPictureFileCodes(folder.filePath("missing.png")).Error,
              folder.filePath("missing.png") + " is no file.");
}

TEST(BarcodePicture, DroppedOrPastedPicturesAreReadLikeFiles)
{
    QTemporaryDir folder;
    const QString book = folder.filePath("book.png");
    ASSERT_TRUE(Ean("9780306406157").save(book));
    const QString notes = folder.filePath("notes.txt");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("9780306406157") > 0);
    text.close();
    // Only its size matters here: handed over as picture data it must be refused for its
    // dimensions.
    const QImage huge(9000, 9000, QImage::Format_Mono);

    // Strings that contain "://" are taken as URLs as they stand, all others as local file paths,
    // then stored as the data's URL list.
    const auto files = [](const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    };
    struct {
        const char* Name;
        std::unique_ptr<QMimeData> Data;
        bool Picture;
        QStringList Read;  // the codes, or the error
    } cases[] = {
        {"a picture file", files({book}), true, {"9780306406157=0306406152"}},
        {"with a file that is no picture", files({notes, book}), true, {"9780306406157=0306406152"}},
        {"only files that are no pictures", files({notes}), false, {"No picture was given."}},
        {"a picture on the web", files({"https://example.org/book.png"}), false, {"No picture was given."}},
        {"a copied file's address as text",
         std::make_unique<QMimeData>(),
         true,
         {"9780306406157=0306406152"}},
        {"picture data", std::make_unique<QMimeData>(), true, {"9780306406157=0306406152"}},
        {"a picture of this program", std::make_unique<QMimeData>(), true, {"9780306406157=0306406152"}},
        {"a picture too large",
         std::make_unique<QMimeData>(),
         true,
         {"The picture is too large to be read: 9000 x 9000"}},
        {"text", std::make_unique<QMimeData>(), false, {"No picture was given."}},
    };
    // These cases are filled after the array because their data is built by calls on the QMimeData
    // objects; a local file URL given as text, ended by a newline, counts as a picture.
    cases[4].Data->setText(QUrl::fromLocalFile(book).toString() + "\n");
    // Raw JPEG bytes under the image/jpeg type, with no URL or text.
    cases[5].Data->setData("image/jpeg", Jpeg(Ean("9780306406157")));
    cases[6].Data->setImageData(Ean("9780306406157"));
    cases[7].Data->setImageData(huge);
    // Digits as plain text are no picture, even though they are an ISBN.
    cases[8].Data->setText("9780306406157");
    for (const auto& c : cases) {
        // HoldsPicture is checked apart from reading; when reading fails, the error alone is
        // compared as a one-item list.
        EXPECT_EQ(HoldsPicture(*c.Data), c.Picture) << c.Name;
        const TPictureCodes codes = ReadMimePictureCodes(*c.Data);
        EXPECT_EQ(codes.Error.isEmpty() ? Read(codes) : QStringList(codes.Error), c.Read) << c.Name;
    }
}

}  // namespace
