#pragma once
// What the online query dialog decides, without its widgets: the order and choice of the sources, the
// hits and which of them are chosen, a search, the import of the chosen hits into a new or a given book,
// the cover download, and the batch run over a list of ISBNs.

#include "online/cOnlineQueryBook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TBook;
class TBookRoot;
class TDataItem;
class TSettingsStore;

// The books of a collection by their ISBN in one form (an ISBN-10 and its 978 form are one), made once
// for many look-ups; the first book with an ISBN keeps it.
class TIsbnIndex {
public:
    void Add(TDataItem* item);
    TDataItem* Find(const QString& isbn) const { return FBooks.value(Key(isbn)); }

private:
    static QString Key(const QString& isbn);
    QHash<QString, TDataItem*> FBooks;
};

// What a batch run did, for the log line "%d added, %d updated, %d not found".
struct TBatchSummary {
    int Added = 0;
    int Updated = 0;
    int NotFound = 0;
    bool Stopped = false;
    QString Text() const;
};

class TOnlineQuery {
public:
    enum TMode { qmAdd = 0, qmUpdate = 1 };
    // Opens the edit dialog on a book just added from the chosen hits; true when it was accepted.
    using TEditNewItem = std::function<bool(TDataItem& item)>;

    // The section of the dialog's own settings.
    static const QString Section;  // "OnlineQuery"
    // Sources checked on a first start: the ones that still answer.
    static constexpr int FirstChecked = 3;

    // `settings` keeps the sources' order and choice and the dialog's switches.
    TOnlineQuery(TBookRoot& root, TSettingsStore& settings, const TOnlineContext& context);
    ~TOnlineQuery();
    TOnlineQuery(const TOnlineQuery&) = delete;
    TOnlineQuery& operator=(const TOnlineQuery&) = delete;

    TBookRoot& Root() const { return FRoot; }
    const TOnlineContext& Context() const { return FContext; }

    // ---- Sources, in the displayed order
    // Takes the sources over in the order they were made and lists them by their stored places; a
    // source without stored settings keeps its place of creation and is checked only among the first.
    void SetSources(std::vector<std::unique_ptr<TInfosource>> sources);
    // Where each source goes: before the first listed one with a place number not below its own.
    static QList<TInfosource*> DisplayOrder(const QList<TInfosource*>& created);
    const QList<TInfosource*>& Rows() const { return FRows; }
    void SetChecked(int row, bool checked);
    // Exchanges a row with the one above or below; the row it went to.
    int MoveUp(int row);
    int MoveDown(int row);
    bool AnyChecked() const;

    // ---- Settings
    bool AddAnother = false;
    bool EditResult = true;
    bool DownloadImage = true;
    void LoadSettings();
    // The displayed order and the boxes become the sources' places and choice, then everything is stored.
    void SaveSettings();

    // ---- Hits
    const std::vector<std::unique_ptr<TQueryMatch>>& Results() const { return FResults; }
    void ClearResults() { FResults.clear(); }
    // Chooses or drops a hit; choosing it drops every other hit of its source.
    void Toggle(int row);
    bool AnyChosen() const;
    // In a batch: the first hit of each source is chosen, every other one not.
    void ChooseFirstOfEachSource();

    // ---- Running
    TMode Mode = qmAdd;
    // The book hits are merged into in update mode; after an addition the last book kept, or none.
    TDataItem* Item = nullptr;
    // Whether a book was added or updated since the query was made.
    bool Changed = false;
    bool Searching() const { return FSearching; }
    bool StopRequested() const { return FStopRequested; }
    // Each line for the log: "%s: %s" from a source's name and its message, or the query's own lines.
    std::function<void(const QString& line)> OnLog;
    // Called after each source has been searched, with the rows so far.
    std::function<void()> OnResultsChanged;
    // A batch's progress, before each ISBN: "ISBN %d of %d".
    std::function<void(int done, int total)> OnProgress;

    // Searches every checked source in the displayed order; the hits replace the earlier ones.
    void Search(const TBookSearchCriteria& criteria);
    // Ends what runs after its current step: the transfer in progress is aborted.
    void Stop();
    // Whether the dialog may close now. While something runs, it is stopped instead and the dialog is to
    // close once it has ended (CloseWhenIdle).
    bool RequestClose();
    bool CloseWhenIdle() const { return FCloseWhenIdle; }

    // Merges the chosen hits into `item`, in row order, then fetches the cover; how many hits merged.
    int ImportChosen(TDataItem& item);
    // Add mode: a new book from the chosen hits, numbered, with the defaults, then edited when Edit Result
    // is on. The book stays (and becomes Item) when anything was merged and the edit was not cancelled;
    // otherwise it goes again and Item stays the last book kept. The book kept, or none.
    TDataItem* AddFromChosen(const TEditNewItem& edit);
    // The two steps of an addition, for a dialog that shows the first as busy: a new book with the chosen
    // hits merged (none, and the book gone again, when nothing merged), then numbering, defaults and the
    // edit that decide whether it stays.
    TDataItem* ImportNew();
    TDataItem* KeepNew(TDataItem* book, const TEditNewItem& edit);
    // Update mode: merges the chosen hits into Item; whether anything merged.
    bool UpdateFromChosen();

    // ---- Cover
    // Fetches the picture a front cover address names into the image folder and makes its thumbnail;
    // a failed download empties the field. A field that is no web address is left as it is.
    void DownloadCover(TBook& book);

    // ---- Batch
    // Runs a search for each line of `lines` in turn and imports the first hit of each source: into the
    // book of the collection with that ISBN (one of `preferred` first), else into a new book. Lines that
    // were imported leave the list; the others stay, at its end, in their order.
    TBatchSummary RunBatch(QStringList& lines, const QList<TDataItem*>& preferred = {});

private:
    void Log(const QString& line);
    void SourceLog(TInfosource& source, const QString& message);

    TBookRoot& FRoot;
    TSettingsStore& FSettings;
    TOnlineContext FContext;
    std::vector<std::unique_ptr<TInfosource>> FSources;  // in the order they were made
    QList<TInfosource*> FRows;
    std::vector<std::unique_ptr<TQueryMatch>> FResults;
    bool FSearching = false;
    bool FStopRequested = false;
    bool FCloseWhenIdle = false;
    qint64 FIdsBeforeNew = 0;
};

// The book a scanned or listed ISBN stands for: the first with exactly that text, else the first with the
// same ISBN in another form (dashes, ISBN-10 or its 978 ISBN-13); none when no book has it.
TBook* FindBookByIsbn(const TBookRoot& root, const QString& isbn);

// ---- Names and paths

// True for an address the cover download may fetch: it starts with "http://" or "https://".
bool IsDownloadAddress(const QString& text);
// A title as part of a file name: characters that file systems refuse or that name folders become "_",
// trailing dots and blanks go, and at most 100 characters remain.
QString SafeFileNamePart(const QString& title);
// The file a cover address is saved to in `imageFolder`: the safe title, the book's identity and the
// extension of the address's last path segment (".jpg" unless it names a picture type); empty when
// `imageFolder` is not set.
QString CoverTarget(const QString& imageFolder, const QString& title, qint32 id, const QString& address);

// The per-user file that keeps the batch list between runs.
QString BatchListPath();
// The lines of the batch list file; none when it is missing or cannot be read.
QStringList LoadBatchList(const QString& path);
// Writes the lines; false with the reason in `error` when the file cannot be written.
bool SaveBatchList(const QString& path, const QStringList& lines, QString* error = nullptr);
// The ISBNs of `books` for a batch run: non-empty ones, in order, one per book.
QStringList BatchLinesOf(const QList<TDataItem*>& books);
