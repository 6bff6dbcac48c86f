#pragma once
// The scan mode window: every scan, typed code or picture becomes a row at once, saying whether the book
// is new, in the collection already or queued; the queue is looked up online later, all at once.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TBookRoot;
class TPictureInput;
class TScanQueue;
struct TPictureCodes;
struct TScanResult;

class TfmScanMode : public QDialog {
    Q_OBJECT

public:
    TfmScanMode(QWidget* owner, TBookRoot& root);
    ~TfmScanMode() override;

    // Runs the window; true when "Look Up..." closed it, so that the queue is to be looked up.
    static bool Execute(QWidget* owner, TBookRoot& root);

    void TakeScan(const TScanResult& scan);
    void edCodeReturn();
    void btFromPictureClick();
    void btFromCameraClick();
    // Every code of a picture (chosen, dropped or pasted) becomes a row.
    void TakePictureCodes(const TPictureCodes& codes);

    QTreeWidget* lvScans;
    QLabel* laLastScan;
    QLineEdit* edCode;
    QPushButton *btFromPicture, *btFromCamera, *btPastePicture, *btLookUp, *btClose;
    TPictureInput* PictureInput;

private:
    void ShowLast();

    std::unique_ptr<TScanQueue> FQueue;
};
