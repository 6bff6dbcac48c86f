#pragma once
// The camera window: the camera's live picture, read for barcodes while it runs. Every ISBN read beeps
// and goes to the window that opened this one, as a scanner's would; other codes are only shown.

#include <QDialog>
#include <functional>
#include <memory>

class QImage;
class QLabel;
class QPushButton;
class TBarcodeCamera;
class TFrameSource;
struct TScanResult;

class TfmCameraScan : public QDialog {
    Q_OBJECT

public:
    // Takes an ISBN read; whether the window goes on reading (else it closes).
    using TTake = std::function<bool(const TScanResult& scan)>;

    TfmCameraScan(QWidget* owner, std::unique_ptr<TFrameSource> source, TTake take);
    ~TfmCameraScan() override;

    // Runs the window over the camera.
    static void Execute(QWidget* owner, const TTake& take);
    // Whether there is a camera to read from; "From &Camera..." is only offered then. Tests replace it.
    static std::function<bool()> CameraAvailable;
    // Where Execute takes its frames: by default the system's default camera. Tests replace it.
    static std::function<std::unique_ptr<TFrameSource>()> CreateFrameSource;

    void ShowFrame(const QImage& frame);
    void CodeTaken(const TScanResult& scan);
    void SourceFailed(const QString& message);

    TBarcodeCamera& Camera() const { return *FCamera; }

    QLabel *imView, *laStatus;
    QPushButton* btClose;

protected:
    void done(int result) override;

private:
    std::unique_ptr<TFrameSource> FSource;
    std::unique_ptr<TBarcodeCamera> FCamera;
    TTake FTake;
};
