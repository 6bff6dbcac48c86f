#pragma once
// The book program's main window: it owns the collection of books.

#include "views/fMainBaseBook.h"

class TBookRoot;
class TKeyEventFilter;
class TScannerInput;
struct TScan;

class TfmMain : public TfmMainBaseBook {
    Q_OBJECT

public:
    // Opens `startFile`, or the collection used last when it is empty.
    explicit TfmMain(const QString& startFile = QString(), QWidget* parent = nullptr);
    // Works on a collection made elsewhere; nothing is loaded.
    explicit TfmMain(std::unique_ptr<TBookRoot> root, QWidget* parent = nullptr);
    ~TfmMain() override;

    // Adding and updating books from the online sources; a scan.
    void acAddByOnlineQueryExecute();
    void acBatchUpdateExecute();
    // Scans queued without the network, looked up afterwards when the user asks.
    void acScanModeExecute();
    void ScannerScan(const TScan& scan);

    // The ISBN of the last scan, which "Add By Online Query" searches for; empty otherwise.
    QString ScannedIsbn;

protected:
    std::unique_ptr<TRootItem> CreateRoot() override;
    int EnterAction() const override;
    bool EditItemDialog(TDataItem& item, bool editing, int sectionRow) override;
    void UpdateProductActions() override;

    QAction* acAddByOnlineQuery = nullptr;
    QAction* acBatchUpdate = nullptr;
    QAction* acScanMode = nullptr;

private:
    void InstallOnlineCommands();
    // Opens the query dialog on its ISBN list; `books` are found first for their ISBNs.
    void RunBatchDialog(const QList<TDataItem*>& books);
    // Whether a scan goes to this window or an online query dialog now.
    bool TakesScans() const;

    std::unique_ptr<TScannerInput> FScanner;
    TKeyEventFilter* FKeyFilter = nullptr;
};
