#pragma once
// Barcodes in a picture (a photo of a book's back, a scan, a pasted screenshot): every EAN the picture
// shows, read as an ISBN the way a scanner's code is.

#include "online/cCueCat.h"

#include <QList>
#include <QString>
#include <QStringList>

class QByteArray;
class QImage;
class QMimeData;

// Picture files larger than this are not read.
constexpr qint64 MaxBarcodePictureBytes = 50 * 1024 * 1024;
// Nor pictures of more pixels than this (a 12-megapixel photo has a fifth), or that would take more memory
// than this to decode (MB).
constexpr qint64 MaxBarcodePicturePixels = 64'000'000;
constexpr int BarcodePictureAllocationLimit = 256;

// The codes of a picture, each as its digits and what they are as an ISBN, in the order found.
struct TPictureCodes {
    QList<TScanResult> Codes;
    QString Error;  // why the picture could not be read; empty when it was
};

TPictureCodes ReadPictureCodes(const QImage& picture);
// A picture file's or picture data's codes.
TPictureCodes ReadPictureFileCodes(const QString& path);
TPictureCodes ReadPictureDataCodes(const QByteArray& data);

// Whether dropped or pasted data hold a picture: picture files of this computer, or a picture itself.
bool HoldsPicture(const QMimeData& data);
// The codes of every picture that dropped or pasted data hold, under the same limits as a file.
TPictureCodes ReadMimePictureCodes(const QMimeData& data);

// The ISBNs of a picture's codes, in order, each once.
QStringList PictureIsbns(const TPictureCodes& codes);
// What to tell the user about a picture that gave no ISBN: why it could not be read, why its first code
// is none, or that it shows no barcode; empty when it gave one.
QString PictureProblem(const TPictureCodes& codes);
