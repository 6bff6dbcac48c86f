/*
 * Decodes offered frames one at a time and reports the codes they agree on. Offer starts a decode
 * on the single-thread pool, and the result comes back through a queued call to Finished on the
 * camera's thread, which passes it through TCodeAgreement and emits each code taken. FDecoding is
 * set before a decode starts and cleared only in Finished.
 */
#include "online/cBarcodeCamera.h"

#include "online/cBarcodePicture.h"

#include <QMetaObject>

QList<TScanResult> TCodeAgreement::Take(const QList<TScanResult>& codes)
{
    QStringList current;
    QList<TScanResult> taken;
    for (const TScanResult& code : codes) {
        if (current.contains(code.Data))
            continue;
        current << code.Data;
        if (FPrevious.contains(code.Data) && !FTaken.contains(code.Data))
            taken << code;
    }
    // A code read in decodes 1 and 2 is taken at 2; missing from 3 to 7, its count reaches 5 at 7
    // and it is forgotten, so reading it in 8 and 9 takes it again at 9.
    for (auto it = FTaken.begin(); it != FTaken.end();) {
        if (current.contains(it.key()))
            (it++).value() = 0;
        else if (++it.value() >= ForgetAfterMisses)
            it = FTaken.erase(it);
        else
            ++it;
    }
    for (const TScanResult& code : taken)
        FTaken.insert(code.Data, 0);
    FPrevious = current;
    return taken;
}

TBarcodeCamera::TBarcodeCamera(QObject* parent) : QObject(parent) { FPool.setMaxThreadCount(1); }

TBarcodeCamera::~TBarcodeCamera() { FPool.waitForDone(); }

void TBarcodeCamera::Watch(TFrameSource& source)
{
    connect(&source, &TFrameSource::FrameArrived, this, &TBarcodeCamera::Offer);
}

bool TBarcodeCamera::Offer(const QImage& frame)
{
    if (FDecoding || frame.isNull()) {
        ++FDropped;
        return false;
    }
    FDecoding = true;
    FPool.start([this, frame] {
        const QList<TScanResult> codes = ReadPictureCodes(frame).Codes;
        // Back on the camera's thread; a camera destroyed meanwhile waited for this and drops the call.
        QMetaObject::invokeMethod(
            this, [this, codes] { Finished(codes); }, Qt::QueuedConnection);
    });
    return true;
}

void TBarcodeCamera::Finished(const QList<TScanResult>& codes)
{
    FDecoding = false;
    ++FDecoded;
    for (const TScanResult& code : FAgreement.Take(codes))
        emit CodeTaken(code);
}
