// Cover picture fields without widgets: what a file name shows, preview sizes and pasted pictures.

#include "edit/cPictureField.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A BMP header that claims `width` x `height` pixels and holds none of them.
void WriteClaimingBmp(const QString& path, qint32 width, qint32 height)
{
    // Writes a little-endian header that claims a huge picture. Only 16 zero bytes follow it, far
    // fewer than the claimed pixels, so a loader that trusts the header must fail.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + 16) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    out << quint32(0) << quint32(0) << quint32(0) << quint32(0);
}

TEST(PictureField, FileNamesShowAPreviewOrSayWhyNot)
{
    QTemporaryDir dir;
    QImage portrait(200, 400, QImage::Format_RGB32);
    portrait.fill(Qt::blue);
    ASSERT_TRUE(portrait.save(dir.filePath("cover.png")));
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    WriteClaimingBmp(dir.filePath("huge.bmp"), 20000, 20000);

    struct Case {
        QString Name;
        QString SizeText;
        bool Loaded;
    };
    for (const Case& c : {Case{"", "", false},
                          {"cover.png", "200 x 400", true},
                          {dir.filePath("cover.png"), "200 x 400", true},
                          {"missing.png", "File not found", false},
                          {"notes.jpg", "Load Error!", false},
                          {"huge.bmp", "Load Error!", false}}) {
        // The arguments are the name, the base folder for relative names, the panel size, and
        // whether to stretch. A relative name and the same file's full path must give the same
        // result.
        const TPictureView view = LoadPictureView(c.Name, dir.path(), QSize(102, 102), true);
        EXPECT_EQ(view.SizeText, c.SizeText) << c.Name.toStdString();
        EXPECT_EQ(view.Loaded(), c.Loaded) << c.Name.toStdString();
        // The preview is null exactly when loading failed, including for an empty name.
        EXPECT_EQ(view.Preview.isNull(), !c.Loaded) << c.Name.toStdString();
    }
    const TPictureView stretched = LoadPictureView("cover.png", dir.path(), QSize(102, 102), true);
    // With stretch on, the results fit a box 2 pixels smaller than the panel. 200 x 400 into 100 x
    // 100 scales by a quarter to 50 x 100.
    EXPECT_EQ(stretched.Preview.size(), QSize(50, 100)) << "read at the size shown";
    // The thumbnail is 32 x 32 whatever the picture's shape.
    EXPECT_EQ(stretched.Thumbnail.size(), QSize(32, 32));
    // With stretch off, the preview keeps the picture's own 200 x 400.
    EXPECT_EQ(LoadPictureView("cover.png", dir.path(), QSize(102, 102), false).Preview.size(), QSize(200, 400));
}

TEST(PictureField, PreviewsFitTheirPanelKeepingTheirShape)
{
    // 400 x 200 into the 100 x 300 box: the width limits, giving a quarter, so 100 x 50. Without
    // stretch the size is unchanged.
    EXPECT_EQ(FitPreview(QSize(400, 200), QSize(102, 302), true), QSize(100, 50));
    EXPECT_EQ(FitPreview(QSize(400, 200), QSize(102, 302), false), QSize(400, 200));
    // A zero panel still yields at least 1 x 1.
    EXPECT_EQ(FitPreview(QSize(10, 10), QSize(0, 0), true), QSize(1, 1));
}

TEST(PictureField, PastedPicturesGetAFreeNameFromTheTitle)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("images");
    QImage picture(20, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The images folder does not exist yet, so a successful save must create it.
    const auto first = SavePastedPicture(picture, folder, "Dune: Part 1/2");
    ASSERT_TRUE(first.has_value());
    // In the title, the colon is dropped and the slash becomes a space.
    EXPECT_EQ(QFileInfo(*first).fileName(), "Dune Part 1 2.jpg");
    const auto second = SavePastedPicture(picture, folder, "Dune: Part 1/2");
    ASSERT_TRUE(second.has_value());
    // The same title again gets " (2)" rather than replacing the first file.
    EXPECT_EQ(QFileInfo(*second).fileName(), "Dune Part 1 2 (2).jpg");
    EXPECT_EQ(QImage(*second).size(), QSize(20, 30));
    // A title that leaves no usable name, such as "..", falls back to "cover".
    EXPECT_EQ(QFileInfo(*SavePastedPicture(picture, folder, "..")).fileName(), "cover.jpg");
    // A null image saves nothing and gives no value.
    EXPECT_FALSE(SavePastedPicture(QImage(), folder, "x").has_value());
}

}  // namespace
