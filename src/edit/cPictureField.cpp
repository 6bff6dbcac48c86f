/*
 * Turns a picture file name into what a cover field shows, and writes pasted pictures to disk.
 * LoadPictureView resolves the name and checks the size the file claims against MaxPicturePixels.
 * It then builds the thumbnail and reads the preview at the size FitPreview picks, stopping with
 * an error text at the first step that fails. SavePastedPicture makes a file name from a title,
 * moves off a name already in use, encodes the picture as JPEG in memory and writes it through
 * TAtomicFile.
 */
#include "edit/cPictureField.h"

#include "model/cData.h"
#include "platform/AtomicFile.h"
#include "views/cDetails.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

// An empty name gives a view with every member empty. Each failure after that returns early with
// at most Path and SizeText set, so Thumbnail stays null and Loaded() is false.
TPictureView LoadPictureView(const QString& name, const QString& baseFolder, QSize area, bool stretched)
{
    TPictureView view;
    if (name.isEmpty())
        return view;
    const TResolvedFile file = ResolveImageFile(name, baseFolder);
    view.Path = file.Path;
    if (!file.Exists) {
        view.SizeText = QStringLiteral("File not found");
        return view;
    }
    QImageReader reader(file.Path);
    // QImageReader::size() takes the size from the file without decoding the pixels, so the pixel
    // limit below is checked before any large decode.
    const QSize size = reader.size();
    QImage thumbnail;
    // The product is taken in 64 bits: a claimed 50000 x 50000 is 2,500,000,000, which would
    // overflow int before the comparison with 100,000,000.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels
        || !MakeThumbnail(file.Path, nullptr, &thumbnail, TImageList::ImageSize)) {
        view.SizeText = QStringLiteral("Load Error!");
        return view;
    }
    // The preview gets its own reader with setScaledSize, so the decoder produces the shown size
    // directly.
    QImageReader previewReader(file.Path);
    previewReader.setAutoTransform(true);
    const QSize shown = FitPreview(size, area, stretched);
    if (shown != size)
        previewReader.setScaledSize(shown);
    view.Preview = previewReader.read();
    if (view.Preview.isNull()) {
        view.SizeText = QStringLiteral("Load Error!");
        return view;
    }
    view.Thumbnail = thumbnail;
    view.PictureSize = size;
    view.SizeText = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    return view;
}

// Example: a 1200x800 picture in a 302x202 area fits into 300x200 and stays 1200:800. A 100x50
// picture in 402x402 is enlarged to 400x200. A 10000x1 picture in 102x102 scales to 100x0, and
// expandedTo makes that 100x1.
QSize FitPreview(QSize picture, QSize area, bool stretched)
{
    if (!stretched || picture.isEmpty())
        return picture;
    // The std::max keeps the room at least 1x1 when the area is 2 pixels or less in either
    // direction.
    const QSize room(std::max(1, area.width() - 2), std::max(1, area.height() - 2));
    return picture.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString PictureHint()
{
    return QStringLiteral(
        "Drag images onto this area. Then choose Link to link directly to the dropped file, choose Copy to copy "
        "the file to the default image folder first (choose this when dragging from IE). You can also drag "
        "images onto the Details View in the main screen !");
}

QString PictureFileFilter()
{
    return QStringLiteral(
        "All images (*.bmp;*.gif;*.jpg, *.jpeg, *.pcx, *.png) (*.bmp *.gif *.jpg *.jpeg *.png);;"
        "Bitmaps (*.bmp) (*.bmp);;GIF files (*.gif) (*.gif);;JPEG files (*.jpg, *.jpeg) (*.jpg *.jpeg);;"
        "PNG files (*.png) (*.png)");
}

std::optional<QString> SavePastedPicture(const QImage& picture, const QString& folder, const QString& title)
{
    if (picture.isNull() || folder.isEmpty())
        return std::nullopt;
    // The title without the characters file systems refuse, and not too long.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // Example: "Dune: Part 1?" becomes "Dune  Part 1 ", then "Dune Part 1" after simplified(), so
    // the file is "Dune Part 1.jpg".
    QString base = QString(title).replace(unsafe, QStringLiteral(" ")).simplified().left(80);
    // A name that starts with a dot would be hidden on some systems or could be "..", so it falls
    // back to "cover", as an empty name does.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = QStringLiteral("cover");
    QDir().mkpath(folder);
    QString path = QDir(folder).filePath(base + QStringLiteral(".jpg"));
    // FreeName is asked only when the plain name is taken, so an existing picture is not
    // overwritten.
    if (QFileInfo::exists(path))
        path = FreeName(folder, QFileInfo(path));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means a failed JPEG encode never touches the disk. Either failure
    // gives nullopt.
    if (!picture.save(&buffer, "JPEG", 90) || !TAtomicFile::Write(path, bytes))
        return std::nullopt;
    return path;
}
