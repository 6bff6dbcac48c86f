#include "cli/Commands.h"

#include "app/cBookPrefs.h"
#include "app/cInternetConnection.h"
#include "book/cBookData.h"
#include "cli/DemoBuilder.h"
#include "loans/cLoans.h"
#include "model/cCryptStream.h"
#include "model/cXmlDocument.h"
#include "online/cOnlineQueryBook.h"
#include "platform/AtomicFile.h"
#include "views/cStats.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

struct TLoadedCollection {
    std::unique_ptr<TBookRoot> Root;
    TLoadResult Result;
};

// The collection, or none when it cannot be used; what the loader had to say is reported either way.
std::optional<TLoadedCollection> LoadCollection(const QString& fileName)
{
    TLoadedCollection loaded{TRootItem::New<TBookRoot>(), {}};
    loaded.Result = loaded.Root->Load(fileName);
    const QString message =
        QString(loaded.Result.Message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    switch (loaded.Result.Status) {
    case TLoadResult::Loaded:
    case TLoadResult::Converted:
    case TLoadResult::Salvaged:
        if (!message.isEmpty())
            ReportError(message);
        return loaded;
    case TLoadResult::NotFound:
        ReportError(QFileInfo::exists(fileName) ? QStringLiteral("%1: cannot be read").arg(fileName)
                                                : QStringLiteral("%1: no such file").arg(fileName));
        return std::nullopt;
    case TLoadResult::Refused:
        ReportError(message);
        return std::nullopt;
    case TLoadResult::Failed:
        break;
    }
    ReportError(QStringLiteral("%1: not a collection file (%2)").arg(fileName, message));
    return std::nullopt;
}

// The user's preferences, put in force read only: commands follow the user's folders and online settings
// and never write the settings file.
std::unique_ptr<TBookPrefs> FollowUserPrefs()
{
    auto prefs = TPrefs::Create<TBookPrefs>(QString(), TPrefs::TMode::ReadOnly);
    SetPrefs(prefs.get());
    return prefs;
}

int DoneOrSalvaged(const TLoadedCollection& loaded)
{
    return loaded.Result.Status == TLoadResult::Salvaged ? ecSalvaged : ecDone;
}

// Writes the bytes to the file `outName`, or to standard output when it is empty; says why it failed.
bool Emit(const QByteArray& bytes, const QString& outName)
{
    if (!outName.isEmpty()) {
        QString error;
        if (TAtomicFile::Write(outName, bytes, &error))
            return true;
        ReportError(QStringLiteral("%1: cannot be written: %2").arg(outName, error));
        return false;
    }
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return true;
    ReportError(QStringLiteral("cannot write to standard output"));
    return false;
}

QString InfoText(const TLoadedCollection& loaded)
{
    const TBookRoot& root = *loaded.Root;
    int sections = 0;
    for (TDataItem* item : root.Books())
        sections += static_cast<TBook*>(item)->Sections->Count();
    QStringList lines{QStringLiteral("Type: %1 (%2)").arg(root.TypeName(), root.TypeDisplayName()),
                      QStringLiteral("Format version: %1").arg(loaded.Result.FormatVersion),
                      QStringLiteral("Data version: %1").arg(loaded.Result.DataVersion),
                      QStringLiteral("Books: %1").arg(root.Books().Count()),
                      QStringLiteral("Sections: %1").arg(sections),
                      QStringLiteral("Loans: %1").arg(root.Loans->Count()),
                      QStringLiteral("Pick lists:")};
    const TLookupListInfoList& registry = root.MetaInfo->LookupLists;
    for (int i = 0; i < registry.Count(); ++i)
        lines << QStringLiteral("  %1: %2").arg(registry.Row(i)->Caption).arg(registry.Row(i)->List->Count());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

void ReportError(const QString& text) { std::fprintf(stderr, "tomekeep-cli: %s\n", qPrintable(text)); }

int RunInfo(const QString& fileName)
{
    const std::optional<TLoadedCollection> loaded = LoadCollection(fileName);
    if (!loaded)
        return ecFailed;
    if (!Emit(InfoText(*loaded).toUtf8(), QString()))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

int RunLoans(const QStringList& arguments)
{
    static const QStringList States{QStringLiteral("outstanding"), QStringLiteral("overdue"),
                                    QStringLiteral("all")};
    int state = lsOutstanding;
    const bool withState = arguments.size() == 3 && arguments[1] == QLatin1String("--state");
    if ((arguments.size() != 1 && !withState) || (withState && (state = States.indexOf(arguments[2])) < 0)) {
        ReportError(QStringLiteral("usage: loans FILE [--state outstanding|overdue|all]"));
        return ecUsage;
    }
    const std::optional<TLoadedCollection> loaded = LoadCollection(arguments[0]);
    if (!loaded)
        return ecFailed;
    TLoanRows rows(*loaded->Root, std::nullopt);
    rows.Rebuild(TLoanState(state));
    if (!Emit((LoanListLines(rows, *loaded->Root).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
              QString()))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

int RunStats(const QStringList& arguments)
{
    QString fieldName;
    bool sections = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--sections"))
            sections = true;
        else if (arguments[i] == QLatin1String("--field") && i + 1 < arguments.size())
            fieldName = arguments[++i];
        else {
            ReportError(QStringLiteral("usage: stats FILE [--field NAME] [--sections]"));
            return ecUsage;
        }
    }
    const std::optional<TLoadedCollection> loaded = LoadCollection(arguments.value(0));
    if (!loaded)
        return ecFailed;
    TBookRoot& root = *loaded->Root;
    const int kind = sections ? ikChild : ikMain;
    TDataField* named = fieldName.isEmpty() ? nullptr : root.MetaInfo->Fields.FindByName(fieldName);
    if (!fieldName.isEmpty() && !StatsFields(root, kind).contains(named)) {
        ReportError(QStringLiteral("\"%1\" is no pick-list field of the %2")
                        .arg(fieldName, sections ? "sections" : "books"));
        return ecUsage;
    }
    QStringList lines;
    const TStatsTotals totals = StatsTotals(root);
    for (const auto& [statistic, value] : StatsRows(totals))
        lines << statistic + QLatin1Char('\t') + value;
    lines << StatsStatusText(totals, kind);
    if (const TDataField* field = StatsChartField(root, kind, named, -1)) {
        lines << QString() << StatsChartTitle(*field);
        for (const TStatsBar& bar : StatsBars(root, *field, kind, ssByCount))
            lines << bar.Entry->GetDisplayText() + QLatin1Char('\t') + QString::number(bar.Count);
    }
    if (!Emit((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), QString()))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

int RunExportXml(const QString& fileName, const QString& outName)
{
    if (!outName.isEmpty() && TAtomicFile::SameFile(fileName, outName)) {
        ReportError(QStringLiteral("%1: is the collection itself; choose another output file").arg(outName));
        return ecFailed;
    }
    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();  // covers lie in the user's image folder
    const std::optional<TLoadedCollection> loaded = LoadCollection(fileName);
    if (!loaded)
        return ecFailed;
    TBookRoot& root = *loaded->Root;
    if (!Emit(root.WriteXMLText(root.Items.get()), outName))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

int RunBuildDemo(const QString& sourceName, const QString& outName)
{
    QFile source(sourceName);
    if (!source.open(QIODevice::ReadOnly)) {
        ReportError(QStringLiteral("%1: %2").arg(sourceName, source.errorString()));
        return ecFailed;
    }
    try {
        const std::unique_ptr<TBookRoot> root = BuildDemoCollection(source.readAll());
        // SaveToFile has said why when it fails.
        return root->SaveToFile(outName) ? ecDone : ecFailed;
    } catch (const std::exception& error) {
        ReportError(QStringLiteral("%1: %2").arg(sourceName, QString::fromUtf8(error.what())));
        return ecFailed;
    }
}

// ---------------------------------------------------------------------------------------------------
// lookup

namespace {

struct TLookupRequest {
    TBookSearchCriteria Criteria;
    QString Source;   // empty: every source
    int Details = 0;  // 1-based hit to merge; 0 lists the hits
};

// The value after option `arguments[i]`, advancing `i`; none when it is missing.
std::optional<QString> OptionValue(const QStringList& arguments, qsizetype& i)
{
    if (++i >= arguments.size())
        return std::nullopt;
    return arguments[i];
}

std::optional<TLookupRequest> ParseLookup(const QStringList& arguments)
{
    TLookupRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString* target = argument == u"--title"    ? &request.Criteria.Title
                          : argument == u"--author" ? &request.Criteria.Author
                          : argument == u"--source" ? &request.Source
                                                    : nullptr;
        if (target || argument == u"--details") {
            const std::optional<QString> value = OptionValue(arguments, i);
            if (!value) {
                ReportError(QStringLiteral("%1 needs a value").arg(argument));
                return std::nullopt;
            }
            bool number = true;
            if (target)
                *target = *value;
            else
                request.Details = value->toInt(&number);
            if (!number || request.Details < 0) {
                ReportError(QStringLiteral("--details needs a hit number, not \"%1\"").arg(*value));
                return std::nullopt;
            }
        } else if (!argument.startsWith(u"--") && request.Criteria.ISBN.isEmpty()) {
            request.Criteria.ISBN = argument;
        } else {
            ReportError(QStringLiteral("unexpected argument \"%1\"").arg(argument));
            return std::nullopt;
        }
    }
    const TBookSearchCriteria& c = request.Criteria;
    if (c.ISBN.isEmpty() && c.Title.isEmpty() && c.Author.isEmpty()) {
        ReportError(QStringLiteral("lookup needs an ISBN, a title or an author"));
        return std::nullopt;
    }
    return request;
}

// The sources to ask: all in their usual order, or the one named (case-insensitive).
std::vector<std::unique_ptr<TBookInfoSource>> ChooseSources(const QString& name,
                                                            const TOnlineContext& context)
{
    std::vector<std::unique_ptr<TBookInfoSource>> sources = CreateBookInfoSources(context);
    if (name.isEmpty())
        return sources;
    QStringList names;
    for (auto& source : sources) {
        if (source->Name.compare(name, Qt::CaseInsensitive) == 0) {
            std::vector<std::unique_ptr<TBookInfoSource>> chosen;
            chosen.push_back(std::move(source));
            return chosen;
        }
        names << QStringLiteral("\"%1\"").arg(source->Name);
    }
    ReportError(
        QStringLiteral("no source \"%1\"; the sources are %2").arg(name, names.join(QStringLiteral(", "))));
    return {};
}

// The hits of every source in turn, each source's without those that carry no id.
std::vector<std::unique_ptr<TQueryMatch>>
SearchAll(const std::vector<std::unique_ptr<TBookInfoSource>>& sources, const TBookSearchCriteria& criteria)
{
    std::vector<std::unique_ptr<TQueryMatch>> hits;
    for (const auto& source : sources) {
        TQueryMatchList matches;
        source->Search(criteria, matches);
        matches.RemoveUnidentified();
        for (auto& match : matches.TakeAll())
            hits.push_back(std::move(match));
    }
    return hits;
}

QString HitList(const std::vector<std::unique_ptr<TQueryMatch>>& hits)
{
    QString text;
    for (size_t i = 0; i < hits.size(); ++i)
        text += QStringLiteral("%1. %2 [%3: %4]\n")
                    .arg(i + 1)
                    .arg(hits[i]->Description, hits[i]->Source->Name, hits[i]->Id);
    return text;
}

// Why nothing was found: no source had a hit, or a source's answer could not be read, which says nothing
// about the book.
QString NoHitsReason(const std::vector<std::unique_ptr<TBookInfoSource>>& sources)
{
    QStringList unreadable;
    for (const auto& source : sources)
        if (source->UnreadableAnswers > 0)
            unreadable << QStringLiteral("\"%1\"").arg(source->Name);
    if (unreadable.isEmpty())
        return QStringLiteral("no hits");
    const QString reason =
        QStringLiteral("the answer of %1 could not be read").arg(unreadable.join(QStringLiteral(", ")));
    return size_t(unreadable.size()) == sources.size() ? reason : QStringLiteral("no hits; ") + reason;
}

int WriteDetails(TQueryMatch& hit)
{
    auto root = TRootItem::New<TBookRoot>();
    TDataItem* book = root->Books().NewItem();
    if (!hit.Source->ImportDetails(hit, *book)) {
        ReportError(QStringLiteral("the details of hit \"%1\" could not be read").arg(hit.Description));
        return ecFailed;
    }
    return Emit(root->WriteXMLText(book), QString()) ? ecDone : ecFailed;
}

}  // namespace

int RunLookup(const QStringList& arguments)
{
    const std::optional<TLookupRequest> request = ParseLookup(arguments);
    if (!request)
        return ecUsage;
    // Source host names, the proxy and the script time limit are the user's settings.
    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();
    const TOnlineContext context{&HttpClient(), &prefs->Settings(), prefs->ImageBaseFolder};
    const std::vector<std::unique_ptr<TBookInfoSource>> sources = ChooseSources(request->Source, context);
    if (sources.empty())
        return ecUsage;

    QTemporaryDir work;  // one working folder for every source's scripts
    for (const auto& source : sources) {
        source->SetWorkFolder(work.path());
        source->OnLog = [](TInfosource& from, const QString& message) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(from.Name), qPrintable(message));
        };
    }
    std::vector<std::unique_ptr<TQueryMatch>> hits = SearchAll(sources, request->Criteria);
    if (hits.empty()) {
        ReportError(NoHitsReason(sources));
        return ecFailed;
    }
    if (request->Details == 0)
        return Emit(HitList(hits).toUtf8(), QString()) ? ecDone : ecFailed;
    if (size_t(request->Details) > hits.size()) {
        ReportError(
            QStringLiteral("there is no hit %1; the search found %2").arg(request->Details).arg(hits.size()));
        return ecFailed;
    }
    return WriteDetails(*hits[size_t(request->Details) - 1]);
}
