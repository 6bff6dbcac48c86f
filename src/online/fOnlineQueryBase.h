#pragma once
// The online query dialog: the sources to search in their order, the hits of a search, the log, and the
// buttons that search, stop, show a hit's page and take the chosen hits into a book. The rules live in
// TOnlineQuery; the book dialog adds the criteria pages. Runs modally through Execute.

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QUrl;
class QVBoxLayout;
class TBookSearchCriteria;
class TDataItem;
class TOnlineQuery;
class TRootItem;

class TfmOnlineQueryBase : public QDialog {
    Q_OBJECT

public:
    ~TfmOnlineQueryBase() override;

    // What the caller hands over and gets back: `Item` is the book to update (update mode), and after an
    // addition the last book kept, or none.
    struct TRequest {
        TDataItem* Item = nullptr;
        bool Multiple = false;
        // The control that has the focus when the dialog appears.
        QWidget* FFocusOnShow = nullptr;
        TBookSearchCriteria* Criteria = nullptr;
        int Mode = 0;  // 0 add, 1 update
        // Books whose ISBNs make the batch list: a line finds them before any other book.
        QList<TDataItem*> BatchBooks;
        // Set when the dialog changed the collection: a book was added or updated.
        bool Changed = false;
    };
    using TCreateDialog = std::function<std::unique_ptr<TfmOnlineQueryBase>(QWidget* owner)>;
    // Shows a dialog made by `create` modally; true when it closed with OK.
    static bool Execute(const TCreateDialog& create, QWidget* owner, TRequest& request);

    // Opens a hit's page in the web browser; tests replace it.
    static std::function<void(const QUrl&)> OpenUrl;

    TOnlineQuery& Query() const { return *FQuery; }

    // The handlers, public so that tests reach the same code as the buttons.
    void btSearchClick();
    void btStopSearchClick();
    void btViewClick();
    void btAddClick();
    void btProxyClick();
    void acMoveUpExecute();
    void acMoveDownExecute();
    // Chooses or drops the hit of a row (its mark clicked, the row double-clicked, Space).
    void ToggleRow(int row);

    QWidget* pnRight;
    QPushButton *btSearch, *btStopSearch, *btClose, *btProxy, *btView, *btAdd;
    QCheckBox *ckBatch, *ckEditForm;
    QGroupBox* gbCriteria;
    QListWidget* clSource;
    QToolBar* tbSource;
    QAction *acMoveUp, *acMoveDown;
    QTreeWidget* lvResults;
    QPlainTextEdit* mmQueryLog;
    QLabel* laProgress;
    QProgressBar* pbProgress;

protected:
    TfmOnlineQueryBase(QWidget* owner, TRootItem& root);

    // The steps every query dialog goes through, in the order they are called.
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void CreateSources() = 0;
    virtual void ReadCriteria() = 0;
    virtual void ShowCriteria() = 0;
    virtual void UpdateControls();
    virtual bool EditNewItem(TDataItem& item) = 0;
    // A batch over the criteria's list, when the dialog has one; whether one ran.
    virtual bool RunBatch() { return false; }

    // Opening, once the request is known.
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Where the criteria pages of a derived dialog go, above the source list.
    QVBoxLayout* FCriteriaLayout;
    TRootItem& FRoot;
    TRequest* FRequest = nullptr;
    std::unique_ptr<TOnlineQuery> FQuery;
    bool Multiple = false;
    // The control that has the focus when the dialog appears.
    QWidget* FFocusOnShow = nullptr;

    void ShowResults();
    void ShowSources();
    // Runs `step` with the wait cursor and the controls as they are during a search.
    void RunBusy(const std::function<void()>& step);

private:
    void AppendLog(const QString& line);
    void Import();
    int CurrentSource() const;
};
