/*
 * Drives an online book search over a list of information sources kept in a user-chosen order and
 * selection. SetSources must come first, since it reads the settings that place and check the
 * rows. Search fills FResults from the selected sources, Toggle or ChooseFirstOfEachSource marks
 * hits, and AddFromChosen or UpdateFromChosen merges them into a new or the current book and then
 * fetches its cover. RunBatch repeats that cycle for a list of ISBNs, and FSearching and
 * FStopRequested let Stop cut short whatever is running.
 */
#include "online/cOnlineQuery.h"

#include "app/cGlobal.h"
#include "book/cBookData.h"
#include "edit/cIsbnCheck.h"
#include "edit/cPictureField.h"
#include "model/cIsbn.h"
#include "online/cCueCat.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

const QString TOnlineQuery::Section = QStringLiteral("OnlineQuery");

namespace {

// Covers beyond these are refused: a download must not fill the disk or the memory of a decoder.
constexpr int DefaultMaxCoverKB = 5120;
constexpr int MaxCoverSide = 10000;
// A batch list larger than this is no list of ISBNs typed or scanned by a person.
constexpr qint64 BatchListLimit = 4 * 1024 * 1024;

// Restores the client's size limit when the cover download ends, however it ends.
class TSizeLimit {
public:
    // The smaller of the two limits applies, so a stricter client limit stays: a client at 1 MB
    // keeps 1 MB against a 5 MB cover limit.
    TSizeLimit(THttpClient& client, qint64 limit) : Client(client), Saved(client.SizeLimit)
    {
        Client.SizeLimit = std::min(Saved, limit);
    }
    ~TSizeLimit() { Client.SizeLimit = Saved; }
    TSizeLimit(const TSizeLimit&) = delete;
    TSizeLimit& operator=(const TSizeLimit&) = delete;

private:
    THttpClient& Client;
    qint64 Saved;
};

// Sets a flag for the life of one operation.
class TRunning {
public:
    // The previous value, not false, is put back, so a nested use leaves an outer one's flag set.
    explicit TRunning(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
    ~TRunning() { Flag = Was; }
    TRunning(const TRunning&) = delete;
    TRunning& operator=(const TRunning&) = delete;

private:
    bool& Flag;
    bool Was;
};

}  // namespace

QString TBatchSummary::Text() const
{
    return QStringLiteral("%1 added, %2 updated, %3 not found").arg(Added).arg(Updated).arg(NotFound);
}

TOnlineQuery::TOnlineQuery(TBookRoot& root, TSettingsStore& settings, const TOnlineContext& context)
    : FRoot(root), FSettings(settings), FContext(context)
{}

TOnlineQuery::~TOnlineQuery() = default;

void TOnlineQuery::Log(const QString& line)
{
    if (OnLog)
        OnLog(line);
}

void TOnlineQuery::SourceLog(TInfosource& source, const QString& message)
{
    Log(QStringLiteral("%1: %2").arg(source.Name, message));
}

// ---------------------------------------------------------------------------------------------------
// Sources

void TOnlineQuery::SetSources(std::vector<std::unique_ptr<TInfosource>> sources)
{
    // The sources' log lines pass through this query with the source's name in front; each
    // callback keeps a pointer to this query.
    FSources = std::move(sources);
    for (const auto& source : FSources)
        source->OnLog = [this](TInfosource& from, const QString& message) { SourceLog(from, message); };
    LoadSettings();
}

// Each source goes before the first row whose Sequence is equal or higher; with sequences 2, 0, 2
// in creation order the rows become the second, the third, then the first source.
QList<TInfosource*> TOnlineQuery::DisplayOrder(const QList<TInfosource*>& created)
{
    QList<TInfosource*> rows;
    for (TInfosource* source : created) {
        const auto before = std::find_if(rows.begin(), rows.end(), [source](TInfosource* row) {
            return row->Sequence >= source->Sequence;
        });
        rows.insert(before, source);
    }
    return rows;
}

void TOnlineQuery::LoadSettings()
{
    AddAnother = FSettings.ReadBool(Section, QStringLiteral("Batch"), false);
    EditResult = FSettings.ReadBool(Section, QStringLiteral("Open Edit Form"), true);
    DownloadImage = FSettings.ReadBool(Section, QStringLiteral("Download Image"), true);
    QList<TInfosource*> created;
    for (int i = 0; i < int(FSources.size()); ++i) {
        TInfosource& source = *FSources[size_t(i)];
        const QString section = source.SettingsSection();
        // Both are looked up before the source reads its settings, so a stored value can be told
        // from a default.
        const bool placed = FSettings.ValueExists(section, QStringLiteral("Sequence"));
        const bool chosen = FSettings.ValueExists(section, QStringLiteral("Selected"));
        source.LoadSettings(FSettings);
        // A source never placed keeps its place of creation. Several sources no longer answer as they used
        // to: one never chosen or dropped is checked only among the first.
        if (!placed)
            source.Sequence = i;
        if (!chosen)
            source.Selected = i < FirstChecked;
        created << &source;
    }
    FRows = DisplayOrder(created);
}

void TOnlineQuery::SaveSettings()
{
    // Sequences are renumbered from the rows as they now stand, so moves made with MoveUp and
    // MoveDown come back in the same order on the next LoadSettings.
    for (int row = 0; row < FRows.size(); ++row)
        FRows[row]->Sequence = row;
    TInfoSourceList list;
    for (TInfosource* source : FRows)
        list.push_back(source);
    list.SaveSettings(FSettings);
    FSettings.WriteBool(Section, QStringLiteral("Batch"), AddAnother);
    FSettings.WriteBool(Section, QStringLiteral("Open Edit Form"), EditResult);
    FSettings.WriteBool(Section, QStringLiteral("Download Image"), DownloadImage);
}

void TOnlineQuery::SetChecked(int row, bool checked)
{
    if (row >= 0 && row < FRows.size())
        FRows[row]->Selected = checked;
}

int TOnlineQuery::MoveUp(int row)
{
    if (row <= 0 || row >= FRows.size())
        return row;
    FRows.swapItemsAt(row, row - 1);
    return row - 1;
}

int TOnlineQuery::MoveDown(int row)
{
    if (row < 0 || row + 1 >= FRows.size())
        return row;
    FRows.swapItemsAt(row, row + 1);
    return row + 1;
}

bool TOnlineQuery::AnyChecked() const
{
    return std::any_of(FRows.begin(), FRows.end(), [](TInfosource* source) { return source->Selected; });
}

// ---------------------------------------------------------------------------------------------------
// Hits

void TOnlineQuery::Toggle(int row)
{
    // At most one hit per source is chosen: choosing a hit clears the others of its source, and
    // toggling a chosen hit leaves its source with none.
    if (row < 0 || row >= int(FResults.size()))
        return;
    TQueryMatch& hit = *FResults[size_t(row)];
    const bool chosen = !hit.Selected;
    for (const auto& other : FResults)
        if (other->Source == hit.Source)
            other->Selected = false;
    hit.Selected = chosen;
}

bool TOnlineQuery::AnyChosen() const
{
    return std::any_of(FResults.begin(), FResults.end(), [](const auto& hit) { return hit->Selected; });
}

void TOnlineQuery::ChooseFirstOfEachSource()
{
    QList<const TInfosource*> seen;
    for (const auto& hit : FResults) {
        hit->Selected = !seen.contains(hit->Source);
        seen << hit->Source;
    }
}

// ---------------------------------------------------------------------------------------------------
// Search, stop and import

void TOnlineQuery::Search(const TBookSearchCriteria& criteria)
{
    // The flag lets Stop abort the client's request while sources are asked; results of an earlier
    // search are dropped before the first source is asked.
    const TRunning running(FSearching);
    FStopRequested = false;
    FResults.clear();
    for (TInfosource* source : QList<TInfosource*>(FRows)) {
        if (FStopRequested)
            break;
        if (!source->Selected)
            continue;
        SourceLog(*source, QStringLiteral("Searching..."));
        TQueryMatchList matches;
        source->Search(criteria, matches);
        matches.RemoveUnidentified();
        const int found = matches.Count();
        for (auto& match : matches.TakeAll())
            FResults.push_back(std::move(match));
        SourceLog(*source, CountOf(found, QStringLiteral("match")) + QStringLiteral(" found."));
        if (OnResultsChanged)
            OnResultsChanged();
    }
}

void TOnlineQuery::Stop()
{
    FStopRequested = true;
    // The stop flag is read between sources and between imports; the client is aborted only while
    // a search or import runs.
    if (FSearching && FContext.Client)
        FContext.Client->Abort();
}

bool TOnlineQuery::RequestClose()
{
    if (!FSearching)
        return true;
    // While busy the close is refused and the running operation is asked to stop; FCloseWhenIdle
    // records that a close was wanted.
    FCloseWhenIdle = true;
    Stop();
    return false;
}

int TOnlineQuery::ImportChosen(TDataItem& item)
{
    // Counts the chosen hits whose source imported details; the cover is fetched only for a book
    // and only when no stop was asked.
    const TRunning running(FSearching);
    int merged = 0;
    for (const auto& hit : FResults) {
        if (FStopRequested)
            break;
        if (hit->Selected && hit->Source->ImportDetails(*hit, item))
            ++merged;
    }
    if (!FStopRequested)
        if (auto* book = dynamic_cast<TBook*>(&item))
            DownloadCover(*book);
    return merged;
}

TDataItem* TOnlineQuery::ImportNew()
{
    // The next ID is saved before the item is made, so a discarded book does not use up an ID;
    // KeepNew rolls back to this value, so it must follow ImportNew.
    FIdsBeforeNew = FRoot.NextID;
    TDataItem* book = FRoot.Items->NewItem();
    if (ImportChosen(*book) > 0)
        return book;
    // A book made of defaults alone is no addition: the user would find an empty book.
    Log(QStringLiteral("No details could be imported."));
    FRoot.Items->FreeAt(FRoot.Items->IndexOf(book));
    FRoot.NextID = FIdsBeforeNew;
    return nullptr;
}

TDataItem* TOnlineQuery::KeepNew(TDataItem* book, const TEditNewItem& edit)
{
    if (!book)
        return nullptr;
    FRoot.Items->AssignNextIndex(book);
    book->ApplyDefaults();
    // With EditResult on, the book is kept only when an edit callback is given and accepts it;
    // otherwise it is freed and the ID counter rolled back as in ImportNew.
    if (EditResult && !(edit && edit(*book))) {
        FRoot.Items->FreeAt(FRoot.Items->IndexOf(book));
        FRoot.NextID = FIdsBeforeNew;
        return nullptr;
    }
    FRoot.IncNextIndex();
    Item = book;
    Changed = true;
    return book;
}

TDataItem* TOnlineQuery::AddFromChosen(const TEditNewItem& edit) { return KeepNew(ImportNew(), edit); }

bool TOnlineQuery::UpdateFromChosen()
{
    if (!Item)
        return false;
    if (ImportChosen(*Item) > 0) {
        Changed = true;
        return true;
    }
    Log(QStringLiteral("No details could be imported."));
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Cover

bool IsDownloadAddress(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString SafeFileNamePart(const QString& title)
{
    // Characters refused in file names and control characters become underscores; e.g. "A/B: C. "
    // becomes "A_B_ C" after truncation to 100 characters and removal of trailing dots and spaces.
    static const QString refused = QStringLiteral("\"*/:<>?\\|");
    QString safe;
    safe.reserve(title.size());
    for (QChar c : title)
        safe += refused.contains(c) || c.category() == QChar::Other_Control ? QChar(u'_') : c;
    safe.truncate(100);
    while (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    return safe;
}

// The name is folder, title, ID and an extension taken from the address's last path segment:
// folder /pics, title Dune, ID 42 and a path ending in b.PNG give /pics/Dune42.png; an unknown or
// missing extension gives .jpg.
QString CoverTarget(const QString& imageFolder, const QString& title, qint32 id, const QString& address)
{
    if (imageFolder.isEmpty())
        return {};
    static const QStringList pictures{".jpg", ".jpeg", ".gif", ".png", ".bmp"};
    const QString segment = QUrl(address).path().section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    QString extension = dot < 0 ? QString() : segment.mid(dot).toLower();
    if (!pictures.contains(extension))
        extension = QStringLiteral(".jpg");
    const QString folder =
        imageFolder.endsWith(QLatin1Char('/')) ? imageFolder : imageFolder + QLatin1Char('/');
    const QString target =
        QStringLiteral("%1%2%3%4").arg(folder, SafeFileNamePart(title)).arg(id).arg(extension);
    // The name is made to stay in the folder; a path that leaves it is never written.
    if (QFileInfo(target).absolutePath() != QFileInfo(folder + QLatin1Char('x')).absolutePath())
        return {};
    return target;
}

void TOnlineQuery::DownloadCover(TBook& book)
{
    const QString address = book.FrontCover;
    if (!IsDownloadAddress(address))
        return;
    // The web address is cleared first, so the book never keeps it as its cover path, whether the
    // download fails, succeeds or is not wanted.
    book.FrontCover.clear();
    if (!DownloadImage)
        return;
    Log(QStringLiteral("Downloading image..."));
    QString target = CoverTarget(FContext.ImageBaseFolder, book.Main().Title, book.GetID(), address);
    if (target.isEmpty() || !FContext.Client) {
        Log(QStringLiteral("The image cannot be kept: no picture folder is set."));
        return;
    }
    // The user's limit in KB, passed the range 1 to 1 << 20, or 5120 when no settings are given;
    // 5120 KB is 5,242,880 bytes.
    const int maxKB = FContext.Settings ? FContext.Settings->ReadInteger(
                          Section, QStringLiteral("Max Cover Size"), DefaultMaxCoverKB, 1, 1 << 20)
                                        : DefaultMaxCoverKB;
    // Fetched beside the cover it may replace, which stays until the new one proves to be usable.
    QString fetched = QFileInfo(target).absolutePath()
                      + QStringLiteral("/.download-%1%2")
                            .arg(book.GetID())
                            .arg(target.mid(target.lastIndexOf(QLatin1Char('.'))));
    bool stored = false;
    try {
        const TSizeLimit limit(*FContext.Client, qint64(maxKB) * 1024);
        stored = DownloadFile(*FContext.Client, address, fetched);
    } catch (const std::exception& error) {
        Log(QStringLiteral("Error occurred: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    if (!stored) {
        Log(QStringLiteral("The image could not be downloaded."));
        return;
    }
    // A picture claiming an enormous size would take the memory of whoever shows it.
    const QSize size = QImageReader(fetched).size();
    // A size that cannot be read counts as too large as well, so a file that is no picture is
    // removed.
    if (!size.isValid() || size.width() > MaxCoverSide || size.height() > MaxCoverSide) {
        QFile::remove(fetched);
        Log(QStringLiteral("The image is too large: %1 x %2").arg(size.width()).arg(size.height()));
        return;
    }
    // The content decides the extension.
    target = target.left(target.lastIndexOf(QLatin1Char('.')))
             + fetched.mid(fetched.lastIndexOf(QLatin1Char('.')));
    // QFile::rename does not replace an existing file, so the old cover is removed first, and only
    // after the new one passed the size check.
    QFile::remove(target);
    if (!QFile::rename(fetched, target)) {
        QFile::remove(fetched);
        Log(QStringLiteral("The image cannot be written to %1.").arg(target));
        return;
    }
    book.FrontCover = target;
    const TPictureView view = LoadPictureView(target, FContext.ImageBaseFolder, QSize(), false);
    if (view.Loaded())
        book.SetThumbnail(view.Thumbnail);
}

// ---------------------------------------------------------------------------------------------------
// Batch

void TIsbnIndex::Add(TDataItem* item)
{
    // Non-books and books without an ISBN are not indexed; for an ISBN held by several books the
    // first one added stays.
    const auto* book = dynamic_cast<const TBook*>(item);
    if (!book || book->ISBN.isEmpty())
        return;
    const QString key = Key(book->ISBN);
    if (!FBooks.contains(key))
        FBooks.insert(key, item);
}

QString TIsbnIndex::Key(const QString& isbn)
{
    // The ISBN-13 form is the key, so an ISBN-10 and its 978 form find the same book; a text
    // without such a form falls back to its normalized digits.
    const QString as13 = IsbnAs13(isbn);
    return as13.isEmpty() ? NormalizeIsbn(isbn) : as13;
}

TBatchSummary TOnlineQuery::RunBatch(QStringList& lines, const QList<TDataItem*>& preferred)
{
    // The user's options, mode and current item are saved here and restored at the end; during the
    // run no edit form is opened.
    const bool addAnother = AddAnother;
    const bool editResult = EditResult;
    const TMode mode = Mode;
    TDataItem* item = Item;
    AddAnother = true;
    EditResult = false;

    QStringList converted;
    for (const QString& line : lines)
        if (const QString isbn = IsbnForQuery(line); !isbn.isEmpty())
            converted << isbn;
    // Lines are replaced by their query form and empty ones dropped, so the caller's list changes
    // even when nothing is found.
    lines = converted;

    // Books passed in are looked up before the rest of the collection, so they win when several
    // share an ISBN.
    TIsbnIndex chosen;
    for (TDataItem* book : preferred)
        chosen.Add(book);
    TIsbnIndex collection;
    for (TDataItem* book : *FRoot.Items)
        collection.Add(book);

    TBatchSummary summary;
    TDataItem* lastAdded = nullptr;
    FStopRequested = false;
    // The count is fixed before the loop, so each line is tried once per run though unfound lines
    // go back to the end: with A, B, C and only B unfound, the list ends as B.
    const int total = int(lines.size());
    for (int done = 0; done < total && !FStopRequested; ++done) {
        if (OnProgress)
            OnProgress(done + 1, total);
        TBookSearchCriteria criteria;
        criteria.ISBN = lines.first();
        Search(criteria);
        if (FStopRequested)
            break;
        bool imported = false;
        if (!FResults.empty()) {
            ChooseFirstOfEachSource();
            TDataItem* book = chosen.Find(criteria.ISBN);
            if (!book)
                book = collection.Find(criteria.ISBN);
            if (book) {
                Mode = qmUpdate;
                Item = book;
                imported = UpdateFromChosen();
                summary.Updated += imported;
            } else {
                Mode = qmAdd;
                if (TDataItem* added = AddFromChosen({})) {
                    // The new book joins the index, so a repeated ISBN later in the list updates
                    // it instead of adding another.
                    collection.Add(added);
                    lastAdded = added;
                    imported = true;
                    ++summary.Added;
                }
            }
        }
        // A stop before anything was imported leaves the current line at the front for the next
        // run.
        if (FStopRequested && !imported)
            break;
        if (imported) {
            lines.removeFirst();
        } else {
            ++summary.NotFound;
            lines.append(lines.takeFirst());
        }
    }
    summary.Stopped = FStopRequested;
    FResults.clear();
    AddAnother = addAnother;
    EditResult = editResult;
    Mode = mode;
    // In add mode the last added book becomes the current item; otherwise the saved item returns.
    Item = mode == qmAdd && lastAdded ? lastAdded : item;
    Log(summary.Text());
    return summary;
}

TBook* FindBookByIsbn(const TBookRoot& root, const QString& isbn)
{
    if (TBook* exact = root.FindByIsbn(isbn))
        return exact;
    for (int i = 0; i < root.Books().Count(); ++i)
        if (SameIsbn(root.Books().Book(i)->ISBN, isbn))
            return root.Books().Book(i);
    return nullptr;
}

QString BatchListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/batchlist.txt");
}

QStringList LoadBatchList(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened or passes 4 MB gives an empty list, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly) || file.size() > BatchListLimit)
        return {};
    QStringList lines;
    // Lines are split at line feeds and trimmed, so files with CRLF endings load too; blank lines
    // are dropped.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const QString text = QString::fromUtf8(line).trimmed(); !text.isEmpty())
            lines << text;
    return lines;
}

bool SaveBatchList(const QString& path, const QStringList& lines, QString* error)
{
    // The folder is made first; on failure the error text is set only when a pointer is given.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    return TAtomicFile::Write(path, text, error);
}

QStringList BatchLinesOf(const QList<TDataItem*>& books)
{
    QStringList lines;
    for (TDataItem* item : books)
        if (const auto* book = dynamic_cast<const TBook*>(item); book && !book->ISBN.isEmpty())
            lines << book->ISBN;
    return lines;
}
