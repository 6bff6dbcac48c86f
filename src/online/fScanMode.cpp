/*
 * Runs the scan mode dialog. Typed codes, camera scans and picture codes all go into FQueue, and
 * ShowLast then puts the newest row at the top with its status. The queue is built on
 * BatchListPath, the same file the book query dialog loads its ISBN list from. "Look Up..."
 * accepts and "Close" rejects, so Execute reports whether the queue should be looked up.
 */
#include "online/fScanMode.h"

#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "book/cBookData.h"
#include "online/cBarcodePicture.h"
#include "online/cScanMode.h"
#include "online/fCameraScan.h"
#include "online/fPictureInput.h"
#include "platform/Messenger.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Names a widget and returns it, so it can be named inside a member initializer.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TfmScanMode::TfmScanMode(QWidget* owner, TBookRoot& root)
    : QDialog(owner), lvScans(Named(new QTreeWidget, "lvScans")), laLastScan(Named(new QLabel, "laLastScan")),
      edCode(Named(new QLineEdit, "edCode")),
      btFromPicture(Named(new QPushButton(QStringLiteral("From &Picture...")), "btFromPicture")),
      btFromCamera(Named(new QPushButton(QStringLiteral("From &Camera...")), "btFromCamera")),
      btPastePicture(Named(new QPushButton(QStringLiteral("Paste Picture")), "btPastePicture")),
      btLookUp(Named(new QPushButton(QStringLiteral("Look Up...")), "btLookUp")),
      btClose(Named(new QPushButton(QStringLiteral("&Close")), "btClose")),
      FQueue(std::make_unique<TScanQueue>(root, BatchListPath()))
{
    setObjectName(QStringLiteral("fmScanMode"));
    setWindowTitle(QStringLiteral("Scan Mode"));
    lvScans->setRootIsDecorated(false);
    lvScans->setUniformRowHeights(true);
    lvScans->setHeaderLabels({QStringLiteral("Scan"), QStringLiteral("ISBN"), QStringLiteral("Status")});
    lvScans->setColumnWidth(0, 150);
    lvScans->setColumnWidth(1, 110);
    edCode->setPlaceholderText(QStringLiteral("Scan a book, or type its ISBN and press Enter"));
    // Leaves the dialog without a default button, so Enter in edCode only fires returnPressed and
    // never presses "Look Up..." or "Close".
    for (QPushButton* button : {btFromPicture, btFromCamera, btPastePicture, btLookUp, btClose})
        button->setAutoDefault(false);
    btFromCamera->setEnabled(TfmCameraScan::CameraAvailable());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btFromPicture);
    buttons->addWidget(btFromCamera);
    buttons->addWidget(btPastePicture);
    buttons->addStretch();
    buttons->addWidget(btLookUp);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edCode);
    layout->addWidget(lvScans, 1);
    layout->addWidget(laLastScan);
    layout->addLayout(buttons);
    resize(600, 420);
    // Created after the layout is set on the dialog, so the filter reaches every control already
    // placed.
    PictureInput = new TPictureInput(*this, [this](const TPictureCodes& codes) { TakePictureCodes(codes); });
    PictureInput->BindPasteButton(*btPastePicture);

    connect(edCode, &QLineEdit::returnPressed, this, &TfmScanMode::edCodeReturn);
    connect(btFromPicture, &QPushButton::clicked, this, &TfmScanMode::btFromPictureClick);
    connect(btFromCamera, &QPushButton::clicked, this, &TfmScanMode::btFromCameraClick);
    connect(btLookUp, &QPushButton::clicked, this, &QDialog::accept);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // Counts the ISBNs the queue file already held when the dialog opened.
    laLastScan->setText(
        QStringLiteral("%1 in the queue").arg(CountOf(int(FQueue->Lines().size()), QStringLiteral("ISBN"))));
}

TfmScanMode::~TfmScanMode() = default;

// The form lives on the stack, so the queue is released when this returns; the result is true only
// for mrOK, which "Look Up..." triggers through accept.
bool TfmScanMode::Execute(QWidget* owner, TBookRoot& root)
{
    TfmScanMode form(owner, root);
    CenterOver(&form, owner);
    return ExecModal(form) == mrOK;
}

void TfmScanMode::TakeScan(const TScanResult& scan)
{
    FQueue->Add(scan);
    ShowLast();
}

void TfmScanMode::edCodeReturn()
{
    // Blank input is ignored; other text goes to the queue untrimmed, and the queue interprets it.
    if (edCode->text().trimmed().isEmpty())
        return;
    FQueue->AddTyped(edCode->text());
    edCode->clear();
    ShowLast();
}

void TfmScanMode::btFromPictureClick() { PictureInput->ChooseFile(); }

void TfmScanMode::btFromCameraClick()
{
    // Always true, so the camera keeps scanning into the queue; the query dialog's callback
    // instead stops returning true once a scan lands in its ISBN edit.
    TfmCameraScan::Execute(this, [this](const TScanResult& scan) {
        TakeScan(scan);
        return true;
    });
}

void TfmScanMode::TakePictureCodes(const TPictureCodes& codes)
{
    // Every code read becomes a row, including ones that are not ISBNs; the queue decides their
    // status.
    if (codes.Codes.isEmpty()) {
        Messenger().ShowInfo(PictureProblem(codes));
        return;
    }
    for (const TScanResult& code : codes.Codes)
        TakeScan(code);
}

void TfmScanMode::ShowLast()
{
    // Expects the queue to have just added a row; this is only called right after Add or AddTyped.
    const TScanRow& row = FQueue->Rows().last();
    auto* item = new QTreeWidgetItem({row.Code, row.Isbn, row.Status});
    // Inserting at index 0 keeps the newest scan at the top and selected.
    lvScans->insertTopLevelItem(0, item);
    lvScans->setCurrentItem(item);
    QString text = FQueue->LastRead();
    // A failed save of the queue file is shown next to the last scan instead of in a separate
    // message.
    if (!FQueue->SaveError().isEmpty())
        text += QStringLiteral(" (the queue cannot be saved: %1)").arg(FQueue->SaveError());
    laLastScan->setText(text);
}
