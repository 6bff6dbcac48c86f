#pragma once
// Shared by the online tests: the loopback server, the program's scripts, short time limits, barcode
// pictures.

#include "app/cGatherixPrefs.h"
#include "app/cInternetConnection.h"
#include "online/LoopbackServer.h"
#include "online/cOnlineQueryBase.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

inline QString ScriptsFolder() { return QStringLiteral(TOMEKEEP_RESOURCES_DIR "/Scripts/"); }

// What the tests' sources work with: the program's client and the built-in preferences' throw-away store.
inline TOnlineContext TestContext()
{
    return {&HttpClient(), &Prefs().Settings(), Prefs().ImageBaseFolder, ScriptsFolder()};
}

// Points a source at the scripts of the source tree and the test context, and records what it logs.
inline void Prepare(TInfosource& source, QStringList& log)
{
    source.ScriptFolder = ScriptsFolder();
    source.Context = TestContext();
    source.OnLog = [&log](TInfosource&, const QString& message) { log << message; };
}

inline void SetSourceSetting(const QString& source, const QString& ident, const QString& value)
{
    Prefs().Settings().WriteString(QStringLiteral("OnlineQuery\\") + source, ident, value);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// EAN-13 barcodes side by side, as the barcode library draws them.
inline QImage BarcodePicture(const QStringList& codes)
{
    QImage picture(340 * int(codes.size()), 140, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int i = 0; i < codes.size(); ++i) {
        const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13)
                                          .setMargin(10)
                                          .encode(codes[i].toStdString(), 300, 120);
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x)
                picture.scanLine(y)[340 * i + x] = bits.get(x, y) ? 0 : 255;
    }
    return picture;
}
