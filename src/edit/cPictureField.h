#pragma once
// A cover picture field of the item dialogs without its widgets: what loading a picture file shows
// (preview, thumbnail, size text, hint), how the preview is fitted, and the files a drop or a paste makes.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// What the field shows for a picture file name.
struct TPictureView {
    QString Path;       // the full path the name resolves to
    QImage Preview;     // read at the size it is shown; null when there is no picture to show
    QImage Thumbnail;   // 32x32; null without a picture
    QSize PictureSize;  // the picture's own size
    QString SizeText;   // "%d x %d", "Load Error!", "File not found" or nothing
    bool Loaded() const { return !Thumbnail.isNull(); }
};

// Pictures above this many pixels are not read (a small file can claim an enormous picture).
constexpr qint64 MaxPicturePixels = 100'000'000;

// Loads `name` (relative names lie in `baseFolder`); the preview is fitted into `area` when
// `stretched`, else read at the picture's own size.
TPictureView LoadPictureView(const QString& name, const QString& baseFolder, QSize area, bool stretched);
// The preview's size: the picture's own, or fitted into `area` less 2 pixels each way keeping its aspect.
QSize FitPreview(QSize picture, QSize area, bool stretched);
// The hint shown while the field has no picture.
QString PictureHint();
// The file filter of the picture dialog.
QString PictureFileFilter();
// Saves a pasted picture as JPEG into `folder` under a free name made from `title`; the path, or
// nothing when it could not be written.
std::optional<QString> SavePastedPicture(const QImage& picture, const QString& folder, const QString& title);
