/*
 * Exports a collection as HTML pages made by XSL templates. ExportPages writes the index page
 * first, then thumbnails and cover copies into an "images" subfolder, then one details page per
 * item. Each error in that order stops the export, while picture failures are only counted in
 * PicturesFailed. Details pages go through a pipeline: TItemDocuments writes each item's XML on
 * the main thread, TPageBatch carries batches of them to TPageWorkers threads that parse and
 * transform them, and the main thread writes the results in item order. The file also lists
 * template files and stores the export dialog's choices.
 */
#include "export/cExportXSL.h"

#include "app/cPrefs.h"
#include "model/cData.h"
#include "model/cModelOptions.h"
#include "model/cXmlDocument.h"
#include "model/cXmlUtil.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"
#include "views/cDetails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Settings section shared by TExportXslChoices::Read and Write.
const QString Section = QStringLiteral("fmExportXSL");

// The extension of a cover file, with its dot; names made on Windows use "\" between folders.
QString ExtensionOf(const QString& cover)
{
    // Only the last path component counts, so a dot in a folder name is ignored:
    // "C:\pics.old\a.b.jpg" gives "a.b.jpg" and then ".jpg", while "pics.old/cover" gives an empty
    // string.
    const QString name =
        QString(cover).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// False for an empty path or one ending in a separator; such covers are skipped without being
// counted as failures.
bool HasFileName(const QString& cover)
{
    return !QString(cover)
                .replace(QLatin1Char('\\'), QLatin1Char('/'))
                .section(QLatin1Char('/'), -1)
                .isEmpty();
}

// QDir::mkdir creates one level only, so the parent of `folder` must already exist.
bool MakeFolder(const QString& folder) { return QDir(folder).exists() || QDir().mkdir(folder); }

}  // namespace

// For folder "out" and id 42 this gives "out/42.html".
QString TExportProcess::DetailsPage(const QString& folder, int id)
{
    return QStringLiteral("%1/%2.html").arg(folder).arg(id);
}

// For folder "out" and id 42 this gives "out/images/42t.jpg".
QString TExportProcess::ThumbnailFile(const QString& folder, int id)
{
    return QStringLiteral("%1/images/%2t.jpg").arg(folder).arg(id);
}

// For folder "out", id 42, kind 'f' and cover "a\b.png" this gives "out/images/42f.png"; a cover
// without an extension gives "out/images/42f".
QString TExportProcess::CoverCopy(const QString& folder, int id, char kind, const QString& cover)
{
    return QStringLiteral("%1/images/%2%3%4")
        .arg(folder)
        .arg(id)
        .arg(QLatin1Char(kind))
        .arg(ExtensionOf(cover));
}

namespace {

// The collection XML of one item after another, as text for the workers to parse: the frame around the
// item (style sheet, field metadata) is written once and each pick-list entry's elements once, instead of
// a whole document for every page.
class TItemDocuments {
public:
    // Writes the whole document once with an empty item list and splits it around that list. For
    // item element "movie" it looks for "<movielist/>"; the head then ends with "<movielist>" and
    // the tail starts with "</movielist>". The assertion depends on an empty list being written as
    // a self-closing element.
    TItemDocuments(TRootItem& root, const QString& styleSheet)
        : FItem(root.XMLItemElement().toUtf8()), FStream(FText, false)
    {
        TDataRefList none;
        const QByteArray frame = root.WriteXMLText(&none, styleSheet, false);
        const QByteArray emptyList = "<" + FItem + "list/>";
        const qsizetype at = frame.indexOf(emptyList);
        Q_ASSERT(at >= 0);
        FHead = frame.left(at) + "<" + FItem + "list>";
        FTail = "</" + FItem + "list>" + frame.mid(at + emptyList.size());
    }

    // Clears the shared buffer so the stream reuses it, then copies head, item and tail into a new
    // array reserved to the exact size. Each result is therefore independent of the next call.
    // Uses the collection, so it must run on the main thread only.
    QByteArray Text(TDataItem* item)
    {
        FText.clear();
        item->WriteXML(FStream.Open(FItem.constData(), 2));
        FStream.Close();
        QByteArray text;
        text.reserve(FHead.size() + qsizetype(FText.size()) + FTail.size());
        return text.append(FHead).append(FText.data(), qsizetype(FText.size())).append(FTail);
    }

private:
    const QByteArray FItem;
    QByteArray FHead;
    QByteArray FTail;
    // Declared before FStream, so it is constructed first; the stream is built over it in the
    // initialiser list.
    std::string FText;
    TXmlTextStream FStream;
};

// Details pages on their way, a few consecutive items at a time so that the threads hand work over
// seldom: the items' documents as text, made on the main thread, and what the template made of each on
// a worker (nothing where it failed).
struct TPageBatch {
    // Used by SetProgress to turn a page's index in the batch into its position in the whole
    // export.
    int First = 0;  // the position of the first item in the export
    QStringList Pages;
    // Each document is cleared once it has been transformed, which frees its text early.
    QList<QByteArray> Documents;
    // One entry per document processed. Processing stops after the first failure, so the list can
    // be shorter than Pages.
    QList<std::optional<QByteArray>> Html;
    // Written and read only under the workers' lock.
    bool Done = false;
};

// Threads that run one details template over the documents handed to them: the template is compiled
// once and shared, each transformation has its own context. They touch nothing of the collection, whose
// documents are written before they are handed over; parsing them here keeps the many small allocations
// of a tree on the thread that frees it, and each thread's parser is reused from page to page. Ending
// the workers drops the batches not yet started.
class TPageWorkers {
public:
    // If a thread cannot start, the threads already running are closed and joined before the
    // exception is passed on. The template is held by reference and must outlive the workers.
    TPageWorkers(const TXslTemplate& style, TXslTemplate::TParameters parameters, int threads)
        : FStyle(style), FParameters(std::move(parameters))
    {
        try {
            for (int i = 0; i < threads; ++i)
                FThreads.emplace_back([this] { Run(); });
        } catch (...) {
            Close();
            throw;
        }
    }
    ~TPageWorkers() { Close(); }
    TPageWorkers(const TPageWorkers&) = delete;
    TPageWorkers& operator=(const TPageWorkers&) = delete;

    // Only the pointer is queued, so the batch must stay alive until WaitFor returns or the
    // workers are closed.
    void Submit(TPageBatch& batch)
    {
        {
            const std::lock_guard lock(FLock);
            FQueue.push_back(&batch);
        }
        FWork.notify_one();
    }
    // Blocks until a worker has set Done on this batch.
    void WaitFor(const TPageBatch& batch)
    {
        std::unique_lock lock(FLock);
        FDone.wait(lock, [&batch] { return batch.Done; });
    }

private:
    // A worker that is partway through a batch finishes that batch before it sees FClosing;
    // joining waits for it. Batches still queued are never processed.
    void Close()
    {
        {
            const std::lock_guard lock(FLock);
            FClosing = true;
        }
        FWork.notify_all();
        for (std::thread& thread : FThreads)
            thread.join();
    }
    void Run()
    {
        // One parser per thread, reused for every page that thread handles.
        TXmlParser parser;
        for (;;) {
            TPageBatch* batch = nullptr;
            {
                std::unique_lock lock(FLock);
                FWork.wait(lock, [this] { return FClosing || !FQueue.empty(); });
                // Checked before the queue, so closing wins over queued work.
                if (FClosing)
                    return;
                batch = FQueue.front();
                FQueue.pop_front();
            }
            for (QByteArray& text : batch->Documents) {
                std::optional<QByteArray> html;
                try {
                    // A document that fails to parse leaves html empty, which is handled like a
                    // template failure.
                    if (const TXmlDocument document = parser.Parse(text))
                        html = FStyle.Output(document.get(), FParameters);
                } catch (const std::exception&) {
                    html.reset();  // out of memory: reported as the template failing
                }
                text.clear();
                const bool failed = !html;
                batch->Html << std::move(html);
                // The remaining documents in the batch get no Html entry. The main thread stops at
                // the failed page, so it never reaches them.
                if (failed)
                    break;  // the pages after a failure are never written
            }
            {
                const std::lock_guard lock(FLock);
                // Set under the lock so that WaitFor's predicate reads it safely.
                batch->Done = true;
            }
            FDone.notify_all();
        }
    }

    const TXslTemplate& FStyle;
    const TXslTemplate::TParameters FParameters;
    std::mutex FLock;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::deque<TPageBatch*> FQueue;
    bool FClosing = false;
    std::vector<std::thread> FThreads;
};

QString TemplateFailed(const QString& style, const QString& page)
{
    return QStringLiteral("The template \"%1\" could not make the page \"%2\".").arg(style, page);
}

QString WriteFailed(const QString& page, const QString& reason)
{
    return QStringLiteral("Could not write the page \"%1\": %2").arg(page, reason);
}

}  // namespace

// Runs the steps in the order described above; the first error finishes the progress display,
// shows the message and returns false. Cancelling during the details pages still shows the success
// message, with PagesWritten as the count. Without a details template, the count is the number of
// items.
bool TExportProcess::ExportPages(TRootItem& root, TDataRefList& items, const TXslExportOptions& options)
{
    PagesWritten = 0;
    PicturesFailed = 0;
    SetCaption(QStringLiteral("Export to HTML"));
    SetMessage(QStringLiteral("Generating HTML pages..."));
    Max = items.Count();
    Start();
    auto fail = [this](const QString& text) {
        Finish();
        Messenger().ShowError(text);
        return false;
    };
    // An empty path gives nullptr without an attempt to load. The index template is checked for
    // emptiness first, so it gets its own message.
    const auto loadTemplate = [](const QString& path) {
        return path.isEmpty() ? nullptr : TXslTemplate::Load(path);
    };

    if (!MakeFolder(options.Folder))
        return fail(QStringLiteral("Could not create the folder \"%1\".").arg(options.Folder));
    if (options.IndexTemplate.isEmpty())
        return fail(QStringLiteral("No index template has been chosen."));
    const std::unique_ptr<TXslTemplate> index = loadTemplate(options.IndexTemplate);
    if (!index)
        return fail(QStringLiteral("Could not load the template \"%1\".").arg(options.IndexTemplate));
    if (const auto error = WriteIndexPage(root, items, options, *index))
        return fail(*error);

    // These never stop the export; every picture that could not be made or copied adds to
    // PicturesFailed.
    if (options.Thumbnails)
        MakeThumbnails(items, options);
    if (!options.AbsoluteLinks)
        CopyCovers(items, options);

    int count = items.Count();
    if (!options.DetailsTemplate.isEmpty()) {
        const std::unique_ptr<TXslTemplate> style = loadTemplate(options.DetailsTemplate);
        if (!style)
            return fail(QStringLiteral("Could not load the template \"%1\".").arg(options.DetailsTemplate));
        if (const auto error = WriteDetailsPages(root, items, options, *style))
            return fail(*error);
        count = PagesWritten;
    }
    Finish();
    QString text = QStringLiteral("%1 items have been exported succesfully.").arg(count);
    if (PicturesFailed > 0)
        text += QStringLiteral("\n%1 pictures could not be made or copied.").arg(PicturesFailed);
    Messenger().ShowInfo(text);
    return true;
}

// Template output goes straight into the atomic writer in blocks. After a failed transform,
// file.Failed() tells a write error apart from a template error. The index file is replaced only
// when Commit succeeds after every block was written.
std::optional<QString> TExportProcess::WriteIndexPage(TRootItem& root, TDataRefList& items,
                                                      const TXslExportOptions& options,
                                                      const TXslTemplate& style)
{
    const QString page = options.Folder + QStringLiteral("/index.html");
    SetMessage(QStringLiteral("Generating HTML page %1...").arg(page));
    // The page of a large collection is tens of megabytes: it goes to the file as it is serialised.
    TAtomicWriter file(page);
    if (!file.Open())
        return WriteFailed(page, file.ErrorString());
    // The document holds the listed items and refers to the index template as its style sheet.
    const TXmlDocument document = root.WriteXMLDocument(&items, options.IndexTemplate);
    // Each flag is passed to the template as 1 or 0.
    const TXslTemplate::TParameters parameters = {{"details", options.DetailsTemplate.isEmpty() ? 0 : 1},
                                                  {"absolutelinks", options.AbsoluteLinks ? 1 : 0},
                                                  {"thumbnails", options.Thumbnails ? 1 : 0}};
    if (!style.Write(document.get(), parameters, [&file](QByteArrayView block) { return file.Write(block); }))
        return file.Failed() ? WriteFailed(page, file.ErrorString())
                             : TemplateFailed(options.IndexTemplate, page);
    if (!file.Commit())
        return WriteFailed(page, file.ErrorString());
    return std::nullopt;
}

std::optional<QString> TExportProcess::WriteDetailsPages(TRootItem& root, TDataRefList& items,
                                                         const TXslExportOptions& options,
                                                         const TXslTemplate& style)
{
    // The main thread writes the items' documents (the collection is read on it alone) and the pages,
    // in order, so progress, Cancel and the first failure are as one page after another; parsing and
    // transforming, most of the work, run on the workers. Two batches per worker are made ahead to keep
    // them busy.
    constexpr int BatchSize = 8;
    const int threads = std::max(1, QThread::idealThreadCount());
    // With 4 threads, up to 8 batches (64 items) are written ahead of the page being saved.
    const size_t ahead = 2 * size_t(threads);
    TItemDocuments documents(root, options.DetailsTemplate);
    std::deque<std::unique_ptr<TPageBatch>> pending;  // outlives the workers, which may hold its batches
    TPageWorkers workers(style, {{"absolutelinks", options.AbsoluteLinks ? 1 : 0}}, threads);
    Position = 0;
    int next = 0;
    // Each round tops up the queue, waits for the oldest batch and writes its pages, so pages are
    // always written in item order.
    while (!IsCancelled()) {
        while (next < items.Count() && pending.size() < ahead) {
            auto batch = std::make_unique<TPageBatch>();
            batch->First = next;
            for (; next < items.Count() && batch->Pages.size() < BatchSize; ++next) {
                TDataItem* item = items.Items(next);
                batch->Pages << DetailsPage(options.Folder, item->GetID());
                batch->Documents << documents.Text(item);
            }
            workers.Submit(*batch);
            pending.push_back(std::move(batch));
        }
        // Empty only once every item has been submitted and every batch written.
        if (pending.empty())
            break;
        workers.WaitFor(*pending.front());
        const std::unique_ptr<TPageBatch> batch = std::move(pending.front());
        pending.pop_front();
        // Cancel is checked before each page. Stopping leaves the loop, and the function then
        // returns no error.
        for (qsizetype i = 0; i < batch->Pages.size() && !IsCancelled(); ++i) {
            const QString& page = batch->Pages[i];
            SetMessage(QStringLiteral("Generating HTML page %1...").arg(page));
            // The first page without output is reported. On that return the workers are destroyed,
            // which waits for any batch in progress and drops the ones still queued.
            if (i >= batch->Html.size() || !batch->Html[i])
                return TemplateFailed(options.DetailsTemplate, page);
            QString reason;
            if (!TAtomicFile::WriteUnsynced(page, *batch->Html[i], &reason))
                return WriteFailed(page, reason);
            ++PagesWritten;
            // For a batch with First 16, the page at i 2 sets the progress to 19.
            SetProgress(batch->First + int(i) + 1);
        }
    }
    return std::nullopt;
}

// If the images folder cannot be made, every item counts as a failure, even items that have no
// cover. Items whose cover has no file name are skipped and not counted. Thumbnails are saved as
// JPEG at quality 50.
void TExportProcess::MakeThumbnails(TDataRefList& items, const TXslExportOptions& options)
{
    if (!MakeFolder(options.Folder + QStringLiteral("/images"))) {
        PicturesFailed += items.Count();
        return;
    }
    Position = 0;
    for (int i = 0; i < items.Count() && !IsCancelled(); ++i) {
        TDataItem* item = items.Items(i);
        const QString cover = item->GetFrontImage();
        if (HasFileName(cover)) {
            const QString target = ThumbnailFile(options.Folder, item->GetID());
            SetMessage(QStringLiteral("Generating %1...").arg(target));
            QImage picture, thumbnail;
            // Cover names are resolved against the image base folder from the model options.
            const TResolvedFile source = ResolveImageFile(cover, ModelOptions().ImageBaseFolder);
            if (!source.Exists || !MakeThumbnail(source.Path, &picture, &thumbnail, options.ThumbnailSize)
                || !thumbnail.save(target, "JPG", 50))
                ++PicturesFailed;
        }
        SetProgress(i + 1);
    }
}

// Copies both the front cover ('f') and the back cover ('b') of each item. If the images folder
// cannot be made, each item is counted once, not once per cover.
void TExportProcess::CopyCovers(TDataRefList& items, const TXslExportOptions& options)
{
    if (!MakeFolder(options.Folder + QStringLiteral("/images"))) {
        PicturesFailed += items.Count();
        return;
    }
    Position = 0;
    for (int i = 0; i < items.Count() && !IsCancelled(); ++i) {
        TDataItem* item = items.Items(i);
        for (const auto& [kind, cover] :
             {std::pair{'f', item->GetFrontImage()}, {'b', item->GetBackImage()}}) {
            if (!HasFileName(cover))
                continue;
            const QString target = CoverCopy(options.Folder, item->GetID(), kind, cover);
            SetMessage(QStringLiteral("Copying %1...").arg(target));
            const TResolvedFile source = ResolveImageFile(cover, ModelOptions().ImageBaseFolder);
            // QFile::copy does not overwrite an existing file, so an earlier copy is removed
            // first.
            QFile::remove(target);
            if (!source.Exists || !QFile::copy(source.Path, target))
                ++PicturesFailed;
        }
        SetProgress(i + 1);
    }
}

QList<TTemplateFile> ListTemplates(const QString& programFolder, const QString& userFolder,
                                   const QString& subfolder)
{
    // If both folders hold "b.xsl", the user's copy is listed. The result is ordered by file name,
    // because QMap sorts its keys.
    QMap<QString, QString> byName;  // sorted by name; the user's folder is read last and wins
    for (const QString& base : {programFolder, userFolder}) {
        // A base folder that is not known is skipped.
        if (base.isEmpty())
            continue;
        const QDir folder(QDir(base).filePath(subfolder));
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.xsl")}, QDir::Files, QDir::Name))
            byName.insert(file.fileName(), file.absoluteFilePath());
    }
    QList<TTemplateFile> result;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        result << TTemplateFile{it.key(), it.value()};
    return result;
}

namespace {
QString UserFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
}  // namespace

// Looks in "Templates/Export/<kind>" under the program folder and the user's data folder.
QList<TTemplateFile> ExportTemplates(const QString& kind)
{
    return ListTemplates(TPrefs::ProgramFolder(), UserFolder(), QStringLiteral("Templates/Export/") + kind);
}

QString DefaultExportFolder() { return UserFolder() + QStringLiteral("/Export"); }

// The folder falls back to the caller's default. The thumbnail size defaults to 60, and 1 to 999
// is passed as its range.
void TExportXslChoices::Read(const TSettingsStore& settings, const QString& defaultFolder)
{
    Folder = settings.ReadString(Section, QStringLiteral("Export Folder"), defaultFolder);
    IndexTemplate = settings.ReadString(Section, QStringLiteral("Index Template"), QString());
    DetailsTemplate = settings.ReadString(Section, QStringLiteral("Details Template"), QString());
    CreateThumbnails = settings.ReadBool(Section, QStringLiteral("Create Thumbnails"), false);
    ThumbnailSize = settings.ReadInteger(Section, QStringLiteral("Thumbnail Size"), 60, 1, 999);
    AbsoluteLinks = settings.ReadBool(Section, QStringLiteral("Absolute Hyperlinks"), false);
}

// Uses the same keys as Read, so a change to one key name must be made in both places.
void TExportXslChoices::Write(TSettingsStore& settings) const
{
    settings.WriteString(Section, QStringLiteral("Export Folder"), Folder);
    settings.WriteString(Section, QStringLiteral("Index Template"), IndexTemplate);
    settings.WriteString(Section, QStringLiteral("Details Template"), DetailsTemplate);
    settings.WriteBool(Section, QStringLiteral("Create Thumbnails"), CreateThumbnails);
    settings.WriteInteger(Section, QStringLiteral("Thumbnail Size"), ThumbnailSize);
    settings.WriteBool(Section, QStringLiteral("Absolute Hyperlinks"), AbsoluteLinks);
}
