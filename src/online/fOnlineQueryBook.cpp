/*
 * Builds the book version of the online query dialog on top of TfmOnlineQueryBase. It adds a
 * criteria tab with two pages: ISBN, title and author on one, a multi-line ISBN list on the other.
 * It also adds buttons that read barcodes from a picture, the camera or the clipboard, and a cover
 * download switch. The base calls the overrides: LoadSettings and SaveSettings restore and keep
 * the ISBN list in the batch list file, ReadCriteria and ShowCriteria move values between the
 * request and the edits, and RunBatch runs the list through FQuery. Every barcode source ends in
 * TakeScan, which places the ISBN by the current page.
 */
#include "online/fOnlineQueryBook.h"

#include "app/cGatherixPrefs.h"
#include "app/cGlobal.h"
#include "app/cInternetConnection.h"
#include "book/cBookData.h"
#include "edit/fBook.h"
#include "online/cBarcodePicture.h"
#include "online/cCueCat.h"
#include "online/cOnlineQuery.h"
#include "online/fCameraScan.h"
#include "online/fPictureInput.h"
#include "platform/Messenger.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

// Called once per dialog, in the constructor, so replacing it only affects dialogs created
// afterwards; the default passes the program's HTTP client, settings and image base folder, with
// the fourth field left empty.
std::function<TOnlineContext()> TfmOnlineQueryBook::OnlineContext = [] {
    return TOnlineContext{&HttpClient(), &Prefs().Settings(), Prefs().ImageBaseFolder, QString()};
};

namespace {

const QString TextFilter = QStringLiteral("Text Files (*.txt)");

// Names a widget and hands back the same pointer, so a widget can be created and named inside a
// member initializer.
template <class TWidget>
TWidget* Named(TWidget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

// The widgets are created without parents and are taken over by the layouts and the tab widget
// they are placed in below.
TfmOnlineQueryBook::TfmOnlineQueryBook(QWidget* owner, TRootItem& root)
    : TfmOnlineQueryBase(owner, root), pcCriteria(Named(new QTabWidget, "pcCriteria")),
      edISBN(Named(new QLineEdit, "edISBN")), edTitle(Named(new QLineEdit, "edTitle")),
      edAuthor(Named(new QLineEdit, "edAuthor")), mmISBN(Named(new QPlainTextEdit, "mmISBN")),
      btLoadISBN(Named(new QPushButton(QStringLiteral("Load...")), "btLoadISBN")),
      btSaveISBN(Named(new QPushButton(QStringLiteral("Save...")), "btSaveISBN")),
      btFromPicture(Named(new QPushButton(QStringLiteral("From &Picture...")), "btFromPicture")),
      btFromCamera(Named(new QPushButton(QStringLiteral("From &Camera...")), "btFromCamera")),
      btPastePicture(Named(new QPushButton(QStringLiteral("Paste Picture")), "btPastePicture")),
      ckDownloadImage(Named(new QCheckBox(QStringLiteral("Download &Image if available")), "ckDownloadImage"))
{
    setObjectName(QStringLiteral("fmOnlineQueryBook"));
    setWindowTitle(QStringLiteral("Add Book by Online Query"));
    // The root is cast to TBookRoot without a check, so this dialog must only be given a book
    // collection's root.
    FQuery =
        std::make_unique<TOnlineQuery>(static_cast<TBookRoot&>(root), Prefs().Settings(), OnlineContext());

    auto* single = Named(new QWidget, "tsSingle");
    auto* fields = new QFormLayout(single);
    fields->addRow(QStringLiteral("ISBN"), edISBN);
    fields->addRow(QStringLiteral("Title"), edTitle);
    fields->addRow(QStringLiteral("Author"), edAuthor);
    auto* note = new QLabel(
        QStringLiteral("You can use a CueCat to scan the ISBN barcode. This also works in the main screen."));
    note->setWordWrap(true);
    fields->addRow(note);
    auto* multiple = Named(new QWidget, "tsMultiple");
    auto* list = new QVBoxLayout(multiple);
    auto* isbnLabel = new QLabel(QStringLiteral("ISBN"));
    isbnLabel->setBuddy(mmISBN);
    list->addWidget(isbnLabel);
    list->addWidget(mmISBN, 1);
    auto* files = new QHBoxLayout;
    files->addWidget(btLoadISBN);
    files->addWidget(btSaveISBN);
    files->addStretch();
    list->addLayout(files);
    pcCriteria->addTab(single, QStringLiteral("Single"));
    pcCriteria->addTab(multiple, QStringLiteral("Multiple"));
    // Index 0 puts the tabs above whatever the base already placed in FCriteriaLayout, and index 1
    // below puts the picture buttons directly under them.
    FCriteriaLayout->insertWidget(0, pcCriteria);
    auto* picture = new QHBoxLayout;
    picture->addWidget(btFromPicture);
    picture->addWidget(btFromCamera);
    picture->addWidget(btPastePicture);
    picture->addStretch();
    FCriteriaLayout->insertLayout(1, picture);
    FCriteriaLayout->addWidget(ckDownloadImage);
    // Tab then moves focus out of the list instead of typing a tab character into it.
    mmISBN->setTabChangesFocus(true);
    // Enter in the criteria searches.
    for (QPushButton* button : {btLoadISBN, btSaveISBN, btFromPicture, btFromCamera, btPastePicture})
        button->setAutoDefault(false);
    // The camera button stays disabled on machines without a camera.
    btFromCamera->setEnabled(TfmCameraScan::CameraAvailable());
    // Created only after every criteria widget is in place, because TPictureInput hooks only the
    // children the window holds when it is constructed.
    PictureInput = new TPictureInput(*this, [this](const TPictureCodes& codes) { TakePictureCodes(codes); });
    PictureInput->BindPasteButton(*btPastePicture);

    connect(edISBN, &QLineEdit::editingFinished, this, &TfmOnlineQueryBook::edISBNExit);
    connect(btLoadISBN, &QPushButton::clicked, this, &TfmOnlineQueryBook::btLoadISBNClick);
    connect(btSaveISBN, &QPushButton::clicked, this, &TfmOnlineQueryBook::btSaveISBNClick);
    connect(btFromPicture, &QPushButton::clicked, this, &TfmOnlineQueryBook::btFromPictureClick);
    connect(btFromCamera, &QPushButton::clicked, this, &TfmOnlineQueryBook::btFromCameraClick);
    connect(pcCriteria, &QTabWidget::currentChanged, this, &TfmOnlineQueryBook::pcCriteriaChange);
    // The check box writes straight into the query; LoadSettings sets the box from the same field,
    // so the echo of that toggle stores the value it already holds.
    connect(ckDownloadImage, &QCheckBox::toggled, this, [this](bool on) { FQuery->DownloadImage = on; });
    // `done` counts from 1, and the bar shows the ISBNs finished before the current one: done 3 of
    // 10 reads "ISBN 3 of 10" with the bar at 2. RunBatch fills the bar once the run ends.
    FQuery->OnProgress = [this](int done, int total) {
        laProgress->setText(QStringLiteral("ISBN %1 of %2").arg(done).arg(total));
        pbProgress->setRange(0, total);
        pbProgress->setValue(done - 1);
    };
}

TfmOnlineQueryBook::~TfmOnlineQueryBook() = default;

std::unique_ptr<TfmOnlineQueryBase> TfmOnlineQueryBook::CreateDialog(QWidget* owner, TRootItem& root)
{
    return std::make_unique<TfmOnlineQueryBook>(owner, root);
}

// The base gets a factory rather than a dialog so it can create the dialog with its own parent;
// `root` is captured by reference and must outlive the call.
bool TfmOnlineQueryBook::Execute(QWidget* owner, TRootItem& root, TRequest& request)
{
    return TfmOnlineQueryBase::Execute([&root](QWidget* parent) { return CreateDialog(parent, root); }, owner,
                                       request);
}

// Each book source is moved into a vector of TInfosource pointers before the query takes ownership
// of the whole set.
void TfmOnlineQueryBook::CreateSources()
{
    std::vector<std::unique_ptr<TInfosource>> sources;
    for (auto& source : CreateBookInfoSources(FQuery->Context()))
        sources.push_back(std::move(source));
    FQuery->SetSources(std::move(sources));
}

void TfmOnlineQueryBook::LoadSettings()
{
    TfmOnlineQueryBase::LoadSettings();
    ckDownloadImage->setChecked(FQuery->DownloadImage);
    // Restores the ISBN list kept by SaveSettings, one ISBN per line.
    mmISBN->setPlainText(LoadBatchList(BatchListPath()).join(QLatin1Char('\n')));
}

void TfmOnlineQueryBook::SaveSettings()
{
    TfmOnlineQueryBase::SaveSettings();
    QString error;
    // The lines a batch did not find are what the user comes back for.
    if (!SaveBatchList(BatchListPath(), IsbnLines(), &error))
        Messenger().ShowError(QStringLiteral("The ISBN list cannot be kept: %1").arg(error));
}

void TfmOnlineQueryBook::FormShow()
{
    TfmOnlineQueryBase::FormShow();
    // The Multiple page only appears in add mode; in any other mode the Single page is forced even
    // if Multiple was last chosen.
    const bool add = FQuery->Mode == TOnlineQuery::qmAdd;
    pcCriteria->setTabVisible(1, add);
    pcCriteria->setCurrentIndex(Multiple && add ? 1 : 0);
    FFocusOnShow = pcCriteria->currentIndex() == 1 ? static_cast<QWidget*>(mmISBN) : edISBN;
}

void TfmOnlineQueryBook::ReadCriteria()
{
    // Criteria must exist here. On the Multiple page only the first non-blank line is used, and an
    // empty list gives an empty ISBN through value(0).
    TBookSearchCriteria& criteria = *FRequest->Criteria;
    if (pcCriteria->currentIndex() == 1) {
        criteria.Title.clear();
        criteria.Author.clear();
        criteria.ISBN = IsbnLines().value(0);
    } else {
        criteria.Title = edTitle->text();
        criteria.Author = edAuthor->text();
        criteria.ISBN = edISBN->text();
    }
}

void TfmOnlineQueryBook::ShowCriteria()
{
    // Only the Single page edits are filled; the ISBN list is left as it is.
    if (!FRequest->Criteria)
        return;
    edTitle->setText(FRequest->Criteria->Title);
    edAuthor->setText(FRequest->Criteria->Author);
    edISBN->setText(FRequest->Criteria->ISBN);
}

void TfmOnlineQueryBook::UpdateControls()
{
    TfmOnlineQueryBase::UpdateControls();
    // While FQuery searches, the edits take the button background, and they return to the base
    // background when it stops.
    const auto role = FQuery->Searching() ? QPalette::Button : QPalette::Base;
    for (QWidget* edit : std::initializer_list<QWidget*>{edISBN, edTitle, edAuthor, mmISBN})
        edit->setBackgroundRole(role);
}

bool TfmOnlineQueryBook::EditNewItem(TDataItem& item) { return TfmBook::Execute(this, FRoot, item, false); }

// Splits on line breaks, trims each line and drops the blank ones, without removing duplicates:
// "a\n\n  b \n" gives ["a", "b"].
QStringList TfmOnlineQueryBook::IsbnLines() const
{
    QStringList lines;
    for (const QString& line : mmISBN->toPlainText().split(QLatin1Char('\n')))
        if (const QString text = line.trimmed(); !text.isEmpty())
            lines << text;
    return lines;
}

// Returns false on the Single page so that the base runs its single query instead.
bool TfmOnlineQueryBook::RunBatch()
{
    if (pcCriteria->currentIndex() != 1)
        return false;
    mmQueryLog->clear();
    QStringList lines = IsbnLines();
    laProgress->show();
    pbProgress->show();
    // `lines` is captured by reference, and whatever the batch leaves in it is written back to the
    // list below, where SaveSettings later keeps it.
    RunBusy([&] { FQuery->RunBatch(lines, FRequest->BatchBooks); });
    // OnProgress stops one short of the total, so the bar is filled here.
    pbProgress->setValue(pbProgress->maximum());
    mmISBN->setPlainText(lines.join(QLatin1Char('\n')));
    return true;
}

void TfmOnlineQueryBook::edISBNExit()
{
    // Rewrites the edit only when IsbnForQuery changed the text, so an already normalized ISBN is
    // left untouched.
    const QString isbn = IsbnForQuery(edISBN->text());
    if (isbn != edISBN->text())
        edISBN->setText(isbn);
}

void TfmOnlineQueryBook::btLoadISBNClick()
{
    const QString file = FileDialogs().OpenFile(
        QStringLiteral("Load ISBN List From File"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), TextFilter);
    if (file.isEmpty())
        return;
    // Reports a chosen name that no longer exists instead of emptying the list.
    if (!QFile::exists(file)) {
        Messenger().ShowError(QStringLiteral("%1 cannot be read.").arg(file));
        return;
    }
    mmISBN->setPlainText(LoadBatchList(file).join(QLatin1Char('\n')));
}

void TfmOnlineQueryBook::btSaveISBNClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Proposes "ISBN List.txt" in the Documents folder; a cancelled dialog returns an empty name,
    // and then nothing is written.
    const QString file =
        FileDialogs().SaveFile(QStringLiteral("Save ISBN List"), folder + QStringLiteral("/ISBN List.txt"),
                               TextFilter, QStringLiteral("txt"));
    QString error;
    if (!file.isEmpty() && !SaveBatchList(file, IsbnLines(), &error))
        Messenger().ShowError(QStringLiteral("The ISBN list cannot be saved: %1").arg(error));
}

// Remembers the page so that FormShow opens on it next time.
void TfmOnlineQueryBook::pcCriteriaChange() { Multiple = pcCriteria->currentIndex() == 1; }

// Returns false, taking nothing, while a search runs. A rejected scan only shows its message but
// still counts as taken; on the Multiple page the ISBN is appended as a new line, otherwise it
// replaces the ISBN edit.
bool TfmOnlineQueryBook::TakeScan(const TScanResult& scan)
{
    if (FQuery->Searching())
        return false;
    if (!scan.Accepted()) {
        Messenger().ShowInfo(scan.Message());
        return true;
    }
    if (pcCriteria->currentIndex() == 1)
        mmISBN->appendPlainText(scan.Isbn);
    else
        edISBN->setText(scan.Isbn);
    return true;
}

void TfmOnlineQueryBook::btFromPictureClick() { PictureInput->ChooseFile(); }

void TfmOnlineQueryBook::btFromCameraClick()
{
    // The callback returns true only for a scan taken on the Multiple page. It returns false once
    // a scan lands in the ISBN edit, and also while a search refuses scans.
    TfmCameraScan::Execute(
        this, [this](const TScanResult& scan) { return TakeScan(scan) && pcCriteria->currentIndex() == 1; });
}

void TfmOnlineQueryBook::TakePictureCodes(const TPictureCodes& codes)
{
    // Only the ISBNs among the codes are used; when there are none, PictureProblem explains why.
    const QStringList isbns = PictureIsbns(codes);
    if (isbns.isEmpty()) {
        Messenger().ShowInfo(PictureProblem(codes));
        return;
    }
    // With several ISBNs in add mode the dialog switches to the list first, so that each one is
    // appended; otherwise each would overwrite the ISBN edit and only the last would remain.
    if (isbns.size() > 1 && FQuery->Mode == TOnlineQuery::qmAdd)
        pcCriteria->setCurrentIndex(1);
    for (const QString& isbn : isbns)
        TakeScan({isbn, isbn});
}
