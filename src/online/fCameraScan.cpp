/*
 * Shows a frame source's live picture in a dialog and lets a TBarcodeCamera read it, each code
 * coming back through CodeTaken. The constructor connects the source's frames and failures and the
 * camera's codes, then calls Watch and Start. Execute first checks CameraAvailable and then builds
 * the source through CreateFrameSource, which tests replace. done and the destructor both stop the
 * source, and the destructor frees the camera while the source still exists.
 */
#include "online/fCameraScan.h"

#include "app/fFormPlacement.h"
#include "online/cBarcodeCamera.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QCamera>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// The frames of the system's default camera.
class TCameraFrames : public TFrameSource {
public:
    // Each frame the sink receives is converted to a QImage and emitted. Camera errors become
    // Failed, with their text.
    TCameraFrames() : FCamera(QMediaDevices::defaultVideoInput())
    {
        FSession.setCamera(&FCamera);
        FSession.setVideoSink(&FSink);
        connect(&FSink, &QVideoSink::videoFrameChanged, this,
                [this](const QVideoFrame& frame) { emit FrameArrived(frame.toImage()); });
        connect(&FCamera, &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& text) { emit Failed(text); });
    }
    void Start() override { FCamera.start(); }
    void Stop() override { FCamera.stop(); }

private:
    QCamera FCamera;
    QVideoSink FSink;
    // Last, so that it lets go of the camera and the sink before they go.
    QMediaCaptureSession FSession;
};

const QString Hint = QStringLiteral("Hold the barcode on the back of the book before the camera.");

}  // namespace

// True while at least one video input is listed.
std::function<bool()> TfmCameraScan::CameraAvailable = [] { return !QMediaDevices::videoInputs().isEmpty(); };

std::function<std::unique_ptr<TFrameSource>()> TfmCameraScan::CreateFrameSource = [] {
    return std::make_unique<TCameraFrames>();
};

TfmCameraScan::TfmCameraScan(QWidget* owner, std::unique_ptr<TFrameSource> source, TTake take)
    : QDialog(owner), imView(new QLabel), laStatus(new QLabel(Hint)),
      btClose(new QPushButton(QStringLiteral("&Close"))), FSource(std::move(source)),
      FCamera(std::make_unique<TBarcodeCamera>()), FTake(std::move(take))
{
    setObjectName(QStringLiteral("fmCameraScan"));
    setWindowTitle(QStringLiteral("Read Barcodes From Camera"));
    imView->setObjectName(QStringLiteral("imView"));
    laStatus->setObjectName(QStringLiteral("laStatus"));
    btClose->setObjectName(QStringLiteral("btClose"));
    imView->setMinimumSize(320, 240);
    imView->setAlignment(Qt::AlignCenter);
    // The Ignored size policy keeps each new pixmap from pushing the window larger.
    imView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imView->setStyleSheet(QStringLiteral("background: black"));
    laStatus->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imView, 1);
    layout->addWidget(laStatus);
    layout->addLayout(buttons);
    resize(520, 460);

    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(FSource.get(), &TFrameSource::FrameArrived, this, &TfmCameraScan::ShowFrame);
    connect(FSource.get(), &TFrameSource::Failed, this, &TfmCameraScan::SourceFailed);
    connect(FCamera.get(), &TBarcodeCamera::CodeTaken, this, &TfmCameraScan::CodeTaken);
    // The source starts only after every connection and Watch are in place.
    FCamera->Watch(*FSource);
    FSource->Start();
}

TfmCameraScan::~TfmCameraScan()
{
    FSource->Stop();
    // The camera waits for its decode before the source goes.
    FCamera.reset();
}

void TfmCameraScan::Execute(QWidget* owner, const TTake& take)
{
    if (!CameraAvailable()) {
        Messenger().ShowInfo(QStringLiteral("No camera was found."));
        return;
    }
    TfmCameraScan form(owner, CreateFrameSource(), take);
    CenterOver(&form, owner);
    ExecModal(form);
}

void TfmCameraScan::ShowFrame(const QImage& frame)
{
    // Frames that arrive while the window is not shown are dropped.
    if (frame.isNull() || !isVisible())
        return;
    imView->setPixmap(
        QPixmap::fromImage(frame.scaled(imView->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void TfmCameraScan::CodeTaken(const TScanResult& scan)
{
    // Rejected reads only show their message, with line breaks turned into spaces for the wrapped
    // status label.
    if (!scan.Accepted()) {
        laStatus->setText(scan.Message().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return;
    }
    QApplication::beep();
    laStatus->setText(QStringLiteral("%1: ISBN %2").arg(scan.Data, scan.Isbn));
    // A take that answers false ends reading by accepting the dialog.
    if (!FTake(scan))
        accept();
}

void TfmCameraScan::SourceFailed(const QString& message)
{
    laStatus->setText(QStringLiteral("The camera cannot be used: %1").arg(message));
}

void TfmCameraScan::done(int result)
{
    // Stops the frames on every way of closing (Close, Escape or accept) before the window hides.
    FSource->Stop();
    QDialog::done(result);
}
