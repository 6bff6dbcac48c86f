#pragma once
// The online query dialog for books: ISBN, title and author on the "Single" page, a list of ISBNs for a
// batch run on the "Multiple" page, the cover download switch, and scans that land in the ISBN edit or
// the list.

#include "online/cOnlineQueryBase.h"
#include "online/fOnlineQueryBase.h"

class QLineEdit;
class QTabWidget;
class TBookSearchCriteria;
class TPictureInput;
struct TPictureCodes;
struct TScanResult;

class TfmOnlineQueryBook : public TfmOnlineQueryBase {
    Q_OBJECT

public:
    TfmOnlineQueryBook(QWidget* owner, TRootItem& root);
    ~TfmOnlineQueryBook() override;

    static std::unique_ptr<TfmOnlineQueryBase> CreateDialog(QWidget* owner, TRootItem& root);
    // Runs the book dialog; true when it closed with OK. `request.Item` comes back as the base says.
    static bool Execute(QWidget* owner, TRootItem& root, TRequest& request);
    // What the sources work with: by default the program's client, settings and picture folder.
    static std::function<TOnlineContext()> OnlineContext;

    void edISBNExit();
    void btLoadISBNClick();
    void btSaveISBNClick();
    void pcCriteriaChange();
    // Reads the barcodes of a picture file; dropped and pasted pictures are read the same way.
    void btFromPictureClick();
    // Reads barcodes from the camera's picture, each ISBN as a scan, until one lands in the ISBN edit.
    void btFromCameraClick();
    // The ISBNs of a picture: one goes where a scan goes, several onto the ISBN list.
    void TakePictureCodes(const TPictureCodes& codes);
    // A scan for this dialog: into the ISBN list on the "Multiple" page, else into the ISBN edit. Whether
    // the dialog took it (not while a search runs).
    bool TakeScan(const TScanResult& scan);

    QTabWidget* pcCriteria;
    QLineEdit *edISBN, *edTitle, *edAuthor;
    QPlainTextEdit* mmISBN;
    QPushButton *btLoadISBN, *btSaveISBN, *btFromPicture, *btFromCamera, *btPastePicture;
    TPictureInput* PictureInput;
    QCheckBox* ckDownloadImage;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    void CreateSources() override;
    void ReadCriteria() override;
    void ShowCriteria() override;
    void UpdateControls() override;
    bool EditNewItem(TDataItem& item) override;
    bool RunBatch() override;
    void FormShow() override;

private:
    QStringList IsbnLines() const;
};
