/*
 * Carries out the query engine's steps for every source. Get downloads a page, keeping a
 * per-source minimum interval and retrying once on a busy answer. PreparePageText readies the
 * page. RunScript writes it to a fixed file name in the work folder, runs the parse script with
 * perl under a time limit and reads the file the script wrote. LoadParsedDocument then vets that
 * XML before ReadMatches, ReadDetailsMatch or MergeParsedDetails turn it into hits or merge it
 * into a book. The throttles and the clock they are measured against are process-wide statics,
 * keyed by source name, so they outlive the sources. DownloadFile fetches cover pictures and
 * stands apart from this path.
 */
#include "online/cOnlineQueryBase.h"

#include "app/cPrefs.h"
#include "model/cCryptStream.h"
#include "model/cData.h"
#include "model/cXmlUtil.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/ProcessRunner.h"
#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <libxml/hash.h>
#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Matches

bool TQueryMatchList::AddUnique(std::unique_ptr<TQueryMatch> match)
{
    // A linear scan over all listed hits. On a duplicate the function returns while still owning
    // `match`, so the unique_ptr frees it.
    for (const auto& listed : Items)
        if (listed->Source == match->Source && listed->Id == match->Id)
            return true;
    Items.push_back(std::move(match));
    return false;
}

void TQueryMatchList::RemoveUnidentified()
{
    std::erase_if(Items, [](const std::unique_ptr<TQueryMatch>& match) { return match->Id.isEmpty(); });
}

// std::exchange hands the vector over and leaves Items empty, so the same list can collect the
// next search.
std::vector<std::unique_ptr<TQueryMatch>> TQueryMatchList::TakeAll() { return std::exchange(Items, {}); }

// ---------------------------------------------------------------------------------------------------
// Exchange with the parse scripts

const char* const SearchResultFile = "searchresult.html";
const char* const SearchDetailsFile = "searchdetails.html";
const char* const ParsedResultsFile = "parsedresults.xml";
const char* const ParsedDetailsFile = "parseddetails.xml";

// Every line end (CR, LF or CR LF) becomes CR LF, and a last line without an ending gets one.
// Trace for "a\r\n\nb": "a" ends at the CR, which is followed by LF, so both are skipped; the lone
// LF makes an empty line; "b" runs to the end. The result is "a\r\n\r\nb\r\n". Empty input gives
// empty output.
QByteArray PreparePageText(const QByteArray& received)
{
    QByteArray text;
    // Only a capacity hint for the added CR bytes; the array still grows past it when there are
    // more line ends.
    text.reserve(received.size() + received.size() / 32);
    qsizetype start = 0;
    while (start < received.size()) {
        qsizetype end = start;
        while (end < received.size() && received[end] != '\r' && received[end] != '\n')
            ++end;
        text += QByteArrayView(received).sliced(start, end - start);
        text += "\r\n";
        if (end + 1 < received.size() && received[end] == '\r' && received[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return Win1252::Decode(text).toUtf8();
}

namespace {

// A script's output is a few kilobytes; anything far larger is not what a parse script should write.
constexpr qint64 ParsedDocumentLimit = 16 * 1024 * 1024;
const QString QuerySection = QStringLiteral("OnlineQuery");
constexpr int DefaultScriptTimeLimit = 60;  // seconds
constexpr int MaxScriptTimeLimit = 3600;    // also keeps the limit in milliseconds within an int

// Both the internal and the external DTD subset are checked. A single declared entity in either
// one rejects the document.
bool DeclaresEntities(const xmlDoc* doc)
{
    for (const xmlDtd* dtd : {doc->intSubset, doc->extSubset})
        if (dtd && dtd->entities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->entities)) > 0)
            return true;
    return false;
}

// The script's output, up to a size no parse script comes near; throws when it cannot be read.
QByteArray ReadOutput(const QString& path)
{
    // The size is checked before anything is read, so an oversized file is refused without loading
    // it into memory; a file that cannot be opened throws the same error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > ParsedDocumentLimit)
        throw EUnreadableAnswer(
            QStringLiteral("the parsed page %1 cannot be read").arg(QFileInfo(path).fileName()));
    return file.readAll();
}

QString RawText(xmlNode* node)
{
    // xmlNodeGetContent joins the text of all descendants and must be released with xmlFree. When
    // it yields no content, the result is an empty QString.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// The script's output comes from a web page: no DTD, no entity definitions, no network. A script that
// cannot read the page writes the document <unreadable>why</unreadable> instead of a list or a book.
TXmlDocument LoadParsedDocument(const QByteArray& output, const char* name)
{
    // A failed parse gives no document, which is treated like a document without a root element.
    TXmlDocument doc = ParseXmlSafely(output);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        throw EUnreadableAnswer(
            QStringLiteral("the parsed page %1 is no XML document").arg(QLatin1String(name)));
    if (DeclaresEntities(doc.get()))
        throw EUnreadableAnswer(
            QStringLiteral("the parsed page %1 declares entities").arg(QLatin1String(name)));
    // The reason inside <unreadable> is passed on with its whitespace collapsed, so the log shows
    // it on one line.
    if (xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("unreadable")) == 0)
        throw EUnreadableAnswer(RawText(root).simplified());
    return doc;
}

// The decoded text of the first descendant `name`; an "&#" without ";" fails the whole parse.
QString DecodedElementText(xmlNode* node, const char* name)
{
    // A missing element is not an error and gives empty text; only an incomplete character code
    // fails the parse.
    xmlNode* element = XmlFindElement(node, name);
    if (!element)
        return QString();
    bool complete = false;
    QString text = DecodeWebText(RawText(element), &complete);
    if (!complete)
        throw EUnreadableAnswer(
            QStringLiteral("unterminated character code in \"%1\"").arg(RawText(element)));
    return text;
}

// Depth-first, with a parent before its children: a <match> nested inside another <match> is also
// collected, right after the outer one.
void CollectElements(xmlNode* node, const char* name, QList<xmlNode*>& found)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            found << child;
        CollectElements(child, name, found);
    }
}

// The decoded text is thrown away; this pass only proves that every text and CDATA node decodes
// completely, so that no half-merged book can result.
void CheckTextsDecode(xmlNode* node)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            CheckTextsDecode(child);
        else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            bool complete = false;
            DecodeWebText(RawText(child), &complete);
            if (!complete)
                throw EUnreadableAnswer(
                    QStringLiteral("unterminated character code in \"%1\"").arg(RawText(child)));
        }
    }
}

// A cover from a web page is taken only as a web address or as a picture already in the image folder;
// a local or network path could leak private files or make the system contact other hosts.
bool IsAcceptableCover(const QString& cover, const QString& imageFolder)
{
    const QString scheme = cover.section(QLatin1Char(':'), 0, 0).toLower();
    if (cover.contains(QLatin1Char(':')) && (scheme == u"http" || scheme == u"https"))
        return true;
    // canonicalFilePath is empty for a folder that does not exist, so then, as with no folder set,
    // no local cover is accepted.
    const QString base = imageFolder.isEmpty() ? QString() : QFileInfo(imageFolder).canonicalFilePath();
    // A relative name is resolved inside the image folder; an absolute path stays as it is and
    // must still pass the containment test below.
    const QFileInfo file(QDir(imageFolder).filePath(cover));
    static const QStringList pictures{"jpg", "jpeg", "gif", "png", "bmp"};
    // Requiring base plus "/" keeps "/img2/a.jpg" from passing for base "/img". Canonical paths
    // resolve ".." and symbolic links before the comparison.
    return !base.isEmpty() && file.isFile() && pictures.contains(file.suffix().toLower())
           && file.canonicalFilePath().startsWith(base + QLatin1Char('/'));
}

void DropUnacceptableCovers(xmlNode* root, const QString& imageFolder)
{
    // Only the first coverfront counts. Once it is acceptable the loop ends; an unacceptable one
    // is unlinked and freed, so the next one becomes the first.
    while (xmlNode* cover = XmlFindElement(root, "coverfront")) {
        if (IsAcceptableCover(XmlElementText(root, "coverfront"), imageFolder))
            return;
        xmlUnlinkNode(cover);
        xmlFreeNode(cover);
    }
}

// Removes the exchange files of one parse, also when it ends by an error.
class TExchangeFiles {
public:
    TExchangeFiles(const QDir& folder, const char* input, const char* output)
        : Input(folder.filePath(QLatin1String(input))), Output(folder.filePath(QLatin1String(output)))
    {
        // Files left by an earlier parse that was killed must never pass for this one's.
        for (const char* name : {SearchResultFile, SearchDetailsFile, ParsedResultsFile, ParsedDetailsFile})
            QFile::remove(folder.filePath(QLatin1String(name)));
    }
    // As a local of RunScript, this destructor also runs when RunScript throws, so a failed parse
    // leaves neither of its two files behind.
    ~TExchangeFiles()
    {
        QFile::remove(Input);
        QFile::remove(Output);
    }
    TExchangeFiles(const TExchangeFiles&) = delete;
    TExchangeFiles& operator=(const TExchangeFiles&) = delete;

    const QString Input;
    const QString Output;
};

void WriteWhole(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A short write or a failed flush counts as failure just like a failed open. The message names
    // the path and Qt's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush())
        throw EOnlineQuery(
            QStringLiteral("The page cannot be written to %1: %2").arg(path, file.errorString()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TInfosource

TInfosource::TInfosource(const QString& name, const QString& searchScript, const QString& detailsScript)
    : Name(name), SearchScript(searchScript), DetailsScript(detailsScript),
      ScriptFolder(TPrefs::ProgramFolder() + QStringLiteral("Scripts/"))
{}

TInfosource::~TInfosource() = default;

// A folder set by the owner wins. Otherwise one QTemporaryDir is made on the first call and reused
// for the rest of the source's life.
QString TInfosource::WorkFolder()
{
    if (!FWorkFolder.isEmpty())
        return FWorkFolder;
    if (!FOwnWorkFolder) {
        FOwnWorkFolder = std::make_unique<QTemporaryDir>();
        if (!FOwnWorkFolder->isValid())
            throw EOnlineQuery(QStringLiteral("No working folder: %1").arg(FOwnWorkFolder->errorString()));
    }
    return FOwnWorkFolder->path();
}

QString TInfosource::SettingsSection() const { return QStringLiteral("OnlineQuery\\%1").arg(Name); }

QString TInfosource::Setting(const QString& ident, const QString& def) const
{
    return Context.Settings ? Context.Settings->ReadString(SettingsSection(), ident, def) : def;
}

void TInfosource::LoadSettings(const TSettingsStore& store)
{
    // A source never saved gets Sequence -1 and its SelectedByDefault choice.
    Selected = store.ReadBool(SettingsSection(), QStringLiteral("Selected"), SelectedByDefault);
    Sequence = store.ReadInteger(SettingsSection(), QStringLiteral("Sequence"), -1);
}

void TInfosource::SaveSettings(TSettingsStore& store) const
{
    store.WriteBool(SettingsSection(), QStringLiteral("Selected"), Selected);
    store.WriteInteger(SettingsSection(), QStringLiteral("Sequence"), Sequence);
}

void TInfosource::Log(const QString& message)
{
    if (OnLog)
        OnLog(*this, message);
}

void TInfosource::LogError(const std::exception& error)
{
    // Only unreadable answers are counted; every other error is logged alone.
    if (dynamic_cast<const EUnreadableAnswer*>(&error))
        ++UnreadableAnswers;
    Log(QStringLiteral("Error occurred: %1").arg(QString::fromUtf8(error.what())));
}

THttpClient& TInfosource::Client() const
{
    if (!Context.Client)
        throw EOnlineQuery(QStringLiteral("No connection to download with"));
    return *Context.Client;
}

QByteArray TInfosource::Download(const QString& url) { return Get(url); }

namespace {

qint64 Clock()
{
    // Started on first use, so every throttle measures milliseconds against the same monotonic
    // origin.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// One throttle per source for the whole run: the dialog makes its sources anew each time it opens.
TRequestThrottle& ThrottleOf(const QString& source)
{
    // operator[] creates a throttle with no previous request on a name's first use, so that
    // request never waits.
    static QHash<QString, TRequestThrottle> throttles;
    return throttles[source];
}

}  // namespace

QByteArray TInfosource::Get(const QString& url, const THttpHeaders& headers)
{
    THttpClient& client = Client();
    TRequestThrottle& throttle = ThrottleOf(Name);
    // Read anew for every request, so a changed setting takes effect from the next one.
    throttle.Interval = Context.Settings ? Context.Settings->ReadInteger(
                            SettingsSection(), QStringLiteral("MinInterval"), DefaultMinInterval(), 0, 60000)
                                         : DefaultMinInterval();
    // For example, Interval 1000, previous start at 5000 and now 5300 give a wait of 700 ms. A
    // Wait that returns false means the user stopped, and the request is abandoned.
    if (const qint64 wait = throttle.WaitBefore(Clock()); wait > 0 && !client.Wait(int(wait)))
        throw EHttp(QStringLiteral("Stopped"));
    // Stamped when the request starts, not when it ends, so the download and the parse script
    // count towards the next wait.
    throttle.Started(Clock());
    try {
        return client.Get(url, headers);
    } catch (const EHttp& error) {
        // Only a 429 or 503 naming 0 to 60 seconds is retried. A Retry-After of 120, or any other
        // status, propagates unchanged. The second Get is not guarded, so a repeated failure
        // propagates too.
        if ((error.Status != 429 && error.Status != 503) || error.RetryAfter < 0
            || error.RetryAfter > MaxRetryAfter)
            throw;
        Log(QStringLiteral("The server is busy; asking again in %1 seconds.").arg(error.RetryAfter));
        if (!client.Wait(error.RetryAfter * 1000))
            throw EHttp(QStringLiteral("Stopped"));
        // The throttle is restamped so the retry also counts as the latest request.
        throttle.Started(Clock());
        return client.Get(url, headers);
    }
}

std::optional<QByteArray> TInfosource::RunScript(const QString& script, const char* inputName,
                                                 const char* outputName, const QByteArray& page)
{
    // Stale exchange files are removed before the new input is written, and the files are removed
    // again on every exit below.
    const TExchangeFiles files(QDir(WorkFolder()), inputName, outputName);
    WriteWhole(files.Input, page);
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    // Without perl the call behaves like a script that wrote nothing: no hits and no error.
    if (perl.isEmpty())
        return std::nullopt;
    // The limit is in seconds; its bounds of 1 to 3600 keep the millisecond value below (at most
    // 3,600,000) within an int.
    const int limit = Context.Settings
                          ? Context.Settings->ReadInteger(QuerySection, QStringLiteral("ScriptTimeLimit"),
                                                          DefaultScriptTimeLimit, 1, MaxScriptTimeLimit)
                          : DefaultScriptTimeLimit;
    // The script runs in the work folder so that it finds its input and writes its output under
    // the fixed names there.
    switch (RunAndWait(perl, {ScriptFolder + script}, WorkFolder(), limit * 1000)) {
    case TRunResult::NotStarted:
        return std::nullopt;
    case TRunResult::TimedOut:
        throw EOnlineQuery(
            QStringLiteral("The parse script %1 did not finish within %2 seconds").arg(script).arg(limit));
    case TRunResult::Stopped:
        throw EOnlineQuery(QStringLiteral("Stopped"));
    case TRunResult::Finished:
        break;
    }
    // No output file means no result rather than an error, so the caller adds nothing.
    if (!QFile::exists(files.Output))
        return std::nullopt;
    return ReadOutput(files.Output);
}

void TInfosource::ParsePage(TPageKind kind, const QByteArray& page, TQueryMatchList& matches)
{
    // pkNone runs no script and adds nothing.
    if (kind == pkResultList) {
        if (const auto output = RunScript(SearchScript, SearchResultFile, ParsedResultsFile, page))
            ReadParsedResults(kind, *output, matches);
    } else if (kind == pkDetails) {
        if (const auto output = RunScript(DetailsScript, SearchDetailsFile, ParsedDetailsFile, page))
            ReadParsedResults(kind, *output, matches);
    }
}

void TInfosource::ReadParsedResults(TPageKind kind, const QByteArray& output, TQueryMatchList& matches)
{
    // The temporary document lives until the end of the full expression, so the root node stays
    // valid throughout ReadMatches.
    if (kind == pkResultList)
        ReadMatches(xmlDocGetRootElement(LoadParsedDocument(output, ParsedResultsFile).get()), matches);
    else if (kind == pkDetails)
        ReadDetailsMatch(xmlDocGetRootElement(LoadParsedDocument(output, ParsedDetailsFile).get()), matches);
}

void TInfosource::ReadMatches(xmlNode* root, TQueryMatchList& matches)
{
    QList<xmlNode*> elements;
    CollectElements(root, "match", elements);
    for (xmlNode* element : elements) {
        auto match = std::make_unique<TQueryMatch>();
        match->Source = this;
        match->Description = DecodedElementText(element, "description");
        // Without an <id> the hit keeps an empty Id, which RemoveUnidentified can drop later.
        if (xmlNode* id = XmlFindElement(element, "id"))
            match->Id = RawText(id);  // an identifier is handed back to the source as it came
        matches.AddUnique(std::move(match));
    }
}

// A search that lands directly on a details page yields a single hit: its title as the description
// and its queryid as the Id.
void TInfosource::ReadDetailsMatch(xmlNode* root, TQueryMatchList& matches)
{
    auto match = std::make_unique<TQueryMatch>();
    match->Source = this;
    match->Description = DecodedElementText(root, "title");
    if (xmlNode* id = XmlFindElement(root, "queryid"))
        match->Id = RawText(id);
    matches.AddUnique(std::move(match));
}

void TInfosource::AddDetailsExtras(const TQueryMatch& match, xmlNode* root)
{
    XmlAddText(root, "url", GetViewURL(match.Id));
}

bool TInfosource::ImportDetails(const TQueryMatch& match, TDataItem& item)
{
    try {
        // Any exception from the download, the script or the document check ends up here as a
        // logged error and false.
        const QByteArray page = PreparePageText(Download(GetDetailsURL(match.Id)));
        const auto output = RunScript(DetailsScript, SearchDetailsFile, ParsedDetailsFile, page);
        // No perl or no output file gives false without a log line.
        if (!output)
            return false;
        MergeParsedDetails(match, *output, item);
        return true;
    } catch (const std::exception& error) {
        LogError(error);
        return false;
    }
}

void TInfosource::MergeParsedDetails(const TQueryMatch& match, const QByteArray& output, TDataItem& item)
{
    const TXmlDocument doc = LoadParsedDocument(output, ParsedDetailsFile);
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // The order matters: the view address is added first, unacceptable covers go next, and the
    // texts are checked last, all before ReadXML touches the book.
    AddDetailsExtras(match, root);
    DropUnacceptableCovers(root, Context.ImageBaseFolder);
    CheckTextsDecode(root);  // before the merge, so that a bad document leaves the book untouched
    item.ReadXML(root, false);
}

void TInfoSourceList::LoadSettings(const TSettingsStore& store)
{
    for (TInfosource* source : *this)
        source->LoadSettings(store);
}

void TInfoSourceList::SaveSettings(TSettingsStore& store) const
{
    for (const TInfosource* source : *this)
        source->SaveSettings(store);
}

// ---------------------------------------------------------------------------------------------------
// Pictures

namespace {

bool IsPicture(const QByteArray& data)
{
    // The standard leading bytes of GIF, JPEG, PNG and BMP files.
    return data.startsWith("GIF8") || data.startsWith("\xFF\xD8\xFF") || data.startsWith("\x89PNG")
           || data.startsWith("BM");
}

// Only the file name's own extension is replaced; a dot in a folder name stays. "/a.b/c" gives
// "/a.b/c.gif", and "/x/c.jpeg" gives "/x/c.gif".
QString WithExtension(const QString& path, const QString& extension)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return path.left(path.size() - name.size()) + (dot < 0 ? name : name.left(dot)) + extension;
}

// The extension includes its dot. The comparisons below are case-sensitive, so ".GIF" is also
// renamed to ".gif".
QString ExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace

bool DownloadFile(THttpClient& client, const QString& address, QString& target)
{
    QByteArray data;
    try {
        // Only HTTP errors become false; this request does not pass through any source's throttle.
        data = client.Get(address);
    } catch (const EHttp&) {
        return false;
    }
    // Small answers and anything that is no picture are error pages, not covers.
    if (data.size() <= 1024 || !IsPicture(data))
        return false;
    // The bytes 6 to 9 of a JFIF JPEG hold "JFIF". A JPEG without that marker, a PNG or a BMP
    // keeps the extension it was given.
    if (data.startsWith("GIF") && ExtensionOf(target) != u".gif")
        target = WithExtension(target, QStringLiteral(".gif"));
    else if (data.mid(6, 4) == "JFIF" && ExtensionOf(target) != u".jpg")
        target = WithExtension(target, QStringLiteral(".jpg"));
    QString error;
    // A failed write throws instead of returning false, so a caller can tell a download that
    // failed from a disk that did.
    if (!TAtomicFile::Write(target, data, &error))
        throw EOnlineQuery(QStringLiteral("%1 cannot be written: %2").arg(target, error));
    return true;
}
