#pragma once
// Barcodes read from a live picture, such as a camera's: frames are decoded one at a time away from the
// user interface, frames that come while one is being decoded are dropped, and a code counts once two
// decodes in a row have read it, so that a half-focused frame never gives a wrong ISBN.

#include "online/cCueCat.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

// Where live pictures come from: a camera, or a test's pictures.
class TFrameSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void Start() = 0;
    virtual void Stop() = 0;

signals:
    void FrameArrived(const QImage& frame);
    // The source cannot deliver frames (the camera is in use, was unplugged, access was refused).
    void Failed(const QString& message);
};

// The agreeing-frames rule: a code is taken when two decodes in a row read it. A code taken stays
// taken while it is in view, so a book held before the camera is taken once; after ForgetAfterMisses
// decodes without it, it may be taken again.
class TCodeAgreement {
public:
    static constexpr int ForgetAfterMisses = 5;

    // The codes one decode read; the ones taken now, in the order read.
    QList<TScanResult> Take(const QList<TScanResult>& codes);

private:
    QStringList FPrevious;       // the codes of the previous decode
    QHash<QString, int> FTaken;  // codes taken, with the decodes since they were last read
};

// Decodes the frames of a source one at a time on a thread of its own and reports the codes that two
// decodes in a row agree on.
class TBarcodeCamera : public QObject {
    Q_OBJECT

public:
    explicit TBarcodeCamera(QObject* parent = nullptr);
    // Waits for a decode that is still running.
    ~TBarcodeCamera() override;

    // Offers the source's frames as they arrive.
    void Watch(TFrameSource& source);
    // Hands a frame over; false when it was dropped because a decode is still running.
    bool Offer(const QImage& frame);
    bool Decoding() const { return FDecoding; }
    int DecodedFrames() const { return FDecoded; }
    int DroppedFrames() const { return FDropped; }

signals:
    // A code two decodes in a row read (an ISBN or not).
    void CodeTaken(const TScanResult& code);

private:
    void Finished(const QList<TScanResult>& codes);

    TCodeAgreement FAgreement;
    bool FDecoding = false;
    int FDecoded = 0;
    int FDropped = 0;
    // Last, so that it is destroyed first: its destructor waits for the decode.
    QThreadPool FPool;
};
