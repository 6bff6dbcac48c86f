/*
 * Runs the command-line commands on a book collection: information, loans, statistics, the XML,
 * CSV, HTML and site exports, PDF reports, a demo build, online lookup, import and barcode
 * reading. Most commands parse their arguments first and return ecUsage on bad ones. They then
 * load the collection through LoadCollection, which reports whatever the loader said and hands
 * back nothing when the file cannot be used. Output goes through Emit to a named file or standard
 * output, and a salvaged collection turns a successful run into ecSalvaged. Commands that need the
 * user's folders or online settings first put the preferences in force read-only. The exports
 * install TCliMessenger only while they run, and collections loaded through LoadCollection are
 * parked until the process ends rather than freed.
 */
#include "cli/Commands.h"

#include "app/cBookPrefs.h"
#include "app/cGatherixPrefs.h"
#include "app/cInternetConnection.h"
#include "book/cBookData.h"
#include "cli/DemoBuilder.h"
#include "export/cExport.h"
#include "export/cExportXSL.h"
#include "export/cPrintDetails.h"
#include "export/cPrintList.h"
#include "import/cImport.h"
#include "loans/cLoans.h"
#include "model/cCryptStream.h"
#include "model/cData_FieldRefs.h"
#include "model/cXmlDocument.h"
#include "online/cBarcodePicture.h"
#include "online/cCueCat.h"
#include "online/cOnlineQueryBook.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "views/cStats.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A command ends with its process, and the system takes the memory back at once: freeing a large
// collection object by object would add a fifth to the command's time.
void KeepToProcessEnd(std::unique_ptr<TBookRoot> root)
{
    // Never destroyed, so the roots stay reachable to the very end and leak checkers do not report them.
    static auto* const kept = new std::vector<TBookRoot*>;
    // A moved-from TLoadedCollection hands over a null root, which is skipped. release passes
    // ownership to the vector, so nothing deletes the root.
    if (root)
        kept->push_back(root.release());
}

// Pairs a loaded root with the loader's result. The unique_ptr member makes it movable but not
// copyable. Its destructor parks the root with KeepToProcessEnd instead of deleting it, also when
// a std::optional holding it is dropped on an error path.
struct TLoadedCollection {
    std::unique_ptr<TBookRoot> Root;
    // Status, message and format and data versions as the loader reported them; InfoText and the
    // commands read them after loading.
    TLoadResult Result;

    TLoadedCollection(std::unique_ptr<TBookRoot> root) : Root(std::move(root)) {}
    // The defaulted move leaves the source's Root null, so only the holder moved into parks the
    // root.
    TLoadedCollection(TLoadedCollection&&) = default;
    ~TLoadedCollection() { KeepToProcessEnd(std::move(Root)); }
};

// The collection, or none when it cannot be used; what the loader had to say is reported either way.
// With `survey` the books are handed to it as they are read and not kept.
std::optional<TLoadedCollection> LoadCollection(const QString& fileName,
                                                const TRootItem::TItemVisitor* survey = nullptr)
{
    TLoadedCollection loaded(TRootItem::New<TBookRoot>());
    // Survey hands each book to the visitor as it is read and does not keep it; Load keeps every
    // book. Either way the status and message land in Result.
    loaded.Result = survey ? loaded.Root->Survey(fileName, *survey) : loaded.Root->Load(fileName);
    // A copy of the message with CR LF pairs turned into plain newlines for the terminal;
    // Result.Message itself is left as it was.
    const QString message =
        QString(loaded.Result.Message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Loaded, Converted and Salvaged give a usable collection, and the message is shown only when
    // there is one. NotFound is told apart by whether the path exists: an existing but unreadable
    // file says "cannot be read", a missing one "no such file". Refused shows the loader's own
    // text. Failed, and any status not listed, ends in the generic "not a collection file" line
    // with the message in brackets.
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
    // The preferences are opened read-only, and SetPrefs puts them in force for code that calls
    // Prefs(). SetPrefs is given only a raw pointer, so callers keep the returned object alive for
    // as long as the command runs.
    auto prefs = TPrefs::Create<TBookPrefs>(QString(), TPrefs::TMode::ReadOnly);
    SetPrefs(prefs.get());
    return prefs;
}

int DoneOrSalvaged(const TLoadedCollection& loaded)
{
    // Only Salvaged changes the code; a Converted file counts as done.
    return loaded.Result.Status == TLoadResult::Salvaged ? ecSalvaged : ecDone;
}

// Writes the bytes to the file `outName`, or to standard output when it is empty; says why it failed.
bool Emit(const QByteArray& bytes, const QString& outName)
{
    // A named file is written through TAtomicFile, and its error text is added to the report.
    if (!outName.isEmpty()) {
        QString error;
        if (TAtomicFile::Write(outName, bytes, &error))
            return true;
        ReportError(QStringLiteral("%1: cannot be written: %2").arg(outName, error));
        return false;
    }
    // Standard output counts as written only when fwrite took every byte and the flush succeeded,
    // so a short write or a failed flush is reported. Empty bytes write nothing and succeed.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return true;
    ReportError(QStringLiteral("cannot write to standard output"));
    return false;
}

int SectionCount(const TDataItem& book)
{
    // The item is taken to be a TBook. IfAny gives null when the book has no sections, which
    // counts as 0.
    const TSectionList* sections = static_cast<const TBook&>(book).Sections.IfAny();
    return sections ? sections->Count() : 0;
}

// `sections` counts those of the surveyed books; a damaged file may leave one more book in the list.
QString InfoText(const TLoadedCollection& loaded, int sections)
{
    // Books still in the list after a survey add their sections here. The book count likewise adds
    // Surveyed() to the books listed. E.g. 120 surveyed books and 1 left in the list give "Books:
    // 121".
    const TBookRoot& root = *loaded.Root;
    for (TDataItem* item : root.Books())
        sections += SectionCount(*item);
    QStringList lines{QStringLiteral("Type: %1 (%2)").arg(root.TypeName(), root.TypeDisplayName()),
                      QStringLiteral("Format version: %1").arg(loaded.Result.FormatVersion),
                      QStringLiteral("Data version: %1").arg(loaded.Result.DataVersion),
                      QStringLiteral("Books: %1").arg(root.Surveyed() + root.Books().Count()),
                      QStringLiteral("Sections: %1").arg(sections),
                      QStringLiteral("Loans: %1").arg(root.Loans->Count()),
                      QStringLiteral("Pick lists:")};
    // One line per registered pick list, in registry order: its caption and how many entries its
    // list holds.
    const TLookupListInfoList& registry = root.MetaInfo->LookupLists;
    for (int i = 0; i < registry.Count(); ++i)
        lines << QStringLiteral("  %1: %2").arg(registry.Row(i)->Caption).arg(registry.Row(i)->List->Count());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace

// Each error goes to standard error as one line with the program's prefix.
void ReportError(const QString& text) { std::fprintf(stderr, "tomekeep-cli: %s\n", qPrintable(text)); }

int RunInfo(const QString& fileName)
{
    // Only counts are reported: each book is counted as it is read and not kept.
    int sections = 0;
    // Survey calls this for each book as it is read, so only the running section total survives.
    const TRootItem::TItemVisitor count = [&sections](TDataItem& book) { sections += SectionCount(book); };
    const std::optional<TLoadedCollection> loaded = LoadCollection(fileName, &count);
    if (!loaded)
        return ecFailed;
    if (!Emit(InfoText(*loaded, sections).toUtf8(), QString()))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

int RunLoans(const QStringList& arguments)
{
    static const QStringList States{QStringLiteral("outstanding"), QStringLiteral("overdue"),
                                    QStringLiteral("all")};
    // Without --state, the outstanding loans are listed.
    int state = lsOutstanding;
    const bool withState = arguments.size() == 3 && arguments[1] == QLatin1String("--state");
    // Only FILE alone or FILE --state WORD is accepted. The word's position in States becomes the
    // state, e.g. "all" gives 2, which Rebuild receives as a TLoanState, so States must keep that
    // enum's order. The assignment runs only when --state was given, and an unknown word gives -1
    // and the usage message.
    if ((arguments.size() != 1 && !withState) || (withState && (state = States.indexOf(arguments[2])) < 0)) {
        ReportError(QStringLiteral("usage: loans FILE [--state outstanding|overdue|all]"));
        return ecUsage;
    }
    const std::optional<TLoadedCollection> loaded = LoadCollection(arguments[0]);
    if (!loaded)
        return ecFailed;
    TLoanRows rows(*loaded->Root, std::nullopt);
    rows.Rebuild(TLoanState(state));
    // Each line from LoanListLines becomes one output line, and the text ends in a newline.
    if (!Emit((LoanListLines(rows, *loaded->Root).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
              QString()))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

int RunStats(const QStringList& arguments)
{
    QString fieldName;
    bool sections = false;
    // arguments[0] is the file, and options start at index 1. A --field with no following name
    // falls through to the usage error, and a repeated --field keeps the last name.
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
    // value(0) gives an empty name rather than reading past the end when no argument was given.
    const std::optional<TLoadedCollection> loaded = LoadCollection(arguments.value(0));
    if (!loaded)
        return ecFailed;
    TBookRoot& root = *loaded->Root;
    // Sections are the child items, so --sections counts them instead of books.
    const int kind = sections ? ikChild : ikMain;
    TDataField* named = fieldName.isEmpty() ? nullptr : root.MetaInfo->Fields.FindByName(fieldName);
    // The named field must be one of the fields StatsFields offers for that kind; otherwise it is
    // a usage error naming books or sections.
    if (!fieldName.isEmpty() && !StatsFields(root, kind).contains(named)) {
        ReportError(QStringLiteral("\"%1\" is no pick-list field of the %2")
                        .arg(fieldName, sections ? "sections" : "books"));
        return ecUsage;
    }
    QStringList lines;
    const TStatsTotals totals = StatsTotals(root);
    // Each totals row is printed as statistic, tab, value.
    for (const auto& [statistic, value] : StatsRows(totals))
        lines << statistic + QLatin1Char('\t') + value;
    lines << StatsStatusText(totals, kind);
    // StatsChartField gets the named field, or null when none was named. The chart is printed only
    // when it returns a field. Bars are asked for by count (ssByCount), each printed as the
    // entry's display text, a tab and its count.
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
    // The same-file check comes before anything is loaded, so the export cannot write over the
    // collection it reads. It only applies to a named output.
    if (!outName.isEmpty() && TAtomicFile::SameFile(fileName, outName)) {
        ReportError(QStringLiteral("%1: is the collection itself; choose another output file").arg(outName));
        return ecFailed;
    }
    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();  // covers lie in the user's image folder
    const std::optional<TLoadedCollection> loaded = LoadCollection(fileName);
    if (!loaded)
        return ecFailed;
    TBookRoot& root = *loaded->Root;
    // Written in blocks as the XML export writes it, so that a large collection is never held whole.
    QString error;
    // A named output goes through ExportXmlFile, whose error text is reported.
    if (!outName.isEmpty() && !ExportXmlFile(root, *root.Items, outName, &error)) {
        ReportError(QStringLiteral("%1: cannot be written: %2").arg(outName, error));
        return ecFailed;
    }
    // Without an output name, each block is emitted and flushed as soon as it is produced. The
    // callback returns Emit's result, so a failed write reaches WriteXMLText.
    if (outName.isEmpty() && !root.WriteXMLText(root.Items.get(), QString(), false, [](QByteArrayView block) {
            return Emit(block.toByteArray(), QString());
        }))
        return ecFailed;
    return DoneOrSalvaged(*loaded);
}

namespace {

// The exports' messages on standard error; the output file was named on the command line, so replacing
// it needs no question.
class TCliMessenger : public TMessenger {
public:
    // Information goes to standard error without a prefix; errors go through ReportError with it.
    void ShowInfo(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void ShowError(const QString& text) override { ReportError(text); }
    // Both kinds of question are answered Yes, so an export that asks before replacing a file goes
    // on.
    TMessageAnswer AskYesNo(const QString&) override { return TMessageAnswer::Yes; }
    TMessageAnswer AskYesNoCancel(const QString&) override { return TMessageAnswer::Yes; }
};

// The positional arguments and the options ("--name value" for `valued`, "--name" for the others).
struct TExportArguments {
    QStringList Positional;
    // Each option maps to its value. Flags map to an empty string, so contains() is the test for
    // them.
    QMap<QString, QString> Options;
};
std::optional<TExportArguments> ParseExportArguments(const QStringList& arguments, const QStringList& valued,
                                                     const QStringList& flags, int minPositional,
                                                     int maxPositional)
{
    TExportArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (valued.contains(argument) && i + 1 < arguments.size()) {
            parsed.Options.insert(argument, arguments[++i]);
        } else if (flags.contains(argument)) {
            parsed.Options.insert(argument, QString());
        } else if (argument.startsWith(QLatin1String("--"))) {
            ReportError(QStringLiteral("unknown or incomplete option \"%1\"").arg(argument));
            return std::nullopt;
        } else {
            parsed.Positional << argument;
        }
    }
    // The count is checked only after every argument is read, so an unknown option is reported
    // before a wrong count.
    if (parsed.Positional.size() < minPositional || parsed.Positional.size() > maxPositional) {
        ReportError(QStringLiteral("wrong number of arguments"));
        return std::nullopt;
    }
    return parsed;
}

// Fills `list` with the fields named in `captions` ("Title,-Year": "-" before a sort field for
// descending); false, with the unknown name reported, when one names no field.
bool FieldsByCaption(TRootItem& root, const QString& captions, TDataFieldRefList& list)
{
    // The list is emptied first, so the named fields replace the stored dialog's fields rather
    // than add to them. An empty string, or one made only of commas, leaves the list empty and
    // still succeeds.
    list.FreeAll();
    for (QString caption : captions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        caption = caption.trimmed();
        int order = 1;
        // A leading minus means descending only in a sort list; in a column list it stays part of
        // the name. "-Rating" in --sort gives Rating with order -1.
        if (auto* sort = dynamic_cast<TSortFieldRefList*>(&list);
            sort && caption.startsWith(QLatin1Char('-'))) {
            order = -1;
            caption = caption.mid(1).trimmed();
        }
        TDataField* found = nullptr;
        // Only book fields (ikMain) are matched, by plain display name without regard to case; the
        // first in field order wins.
        for (int i = 0; i < root.MetaInfo->Fields.Count() && !found; ++i) {
            TDataField* field = root.MetaInfo->Fields.Field(i);
            if (field->GetDisplayNamePlain().compare(caption, Qt::CaseInsensitive) == 0
                && field->ItemKinds.test(ikMain))
                found = field;
        }
        // An unknown name ends the call at once, with the fields before it already added.
        if (!found) {
            ReportError(QStringLiteral("no book field is called \"%1\"").arg(caption));
            return false;
        }
        // Sort lists take the order, and column lists take the field's default width.
        if (auto* sort = dynamic_cast<TSortFieldRefList*>(&list))
            sort->AddField(found, order);
        else
            static_cast<TColumnFieldRefList&>(list).AddField(found, found->DefaultWidth);
    }
    return true;
}

// A table export of all books: the stored dialog's fields unless named, to OUT or standard output.
int RunTableExport(const QStringList& arguments, const QString& section, TExport& exporter,
                   const std::function<bool(const QMap<QString, QString>&)>& choose)
{
    // Takes one or two positionals: the collection and an optional output file. --encoding is
    // parsed here for both table exports and left to `choose` to accept or refuse.
    const std::optional<TExportArguments> parsed = ParseExportArguments(
        arguments, {QStringLiteral("--columns"), QStringLiteral("--sort"), QStringLiteral("--encoding")}, {},
        1, 2);
    if (!parsed)
        return ecUsage;
    const QString fileName = parsed->Positional[0];
    const QString outName = parsed->Positional.value(1);
    if (!outName.isEmpty() && TAtomicFile::SameFile(fileName, outName)) {
        ReportError(QStringLiteral("%1: is the collection itself; choose another output file").arg(outName));
        return ecFailed;
    }
    // The preferences must be in force before the session loads the stored choices and before
    // `choose` calls Prefs().
    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();
    const std::optional<TLoadedCollection> loaded = LoadCollection(fileName);
    if (!loaded)
        return ecFailed;
    TBookRoot& root = *loaded->Root;
    TTableExportSession session(root, *root.Items, ikMain, section, exporter);
    session.Load(prefs->Settings());
    // --columns and --sort replace what Load read, and `choose` can still refuse the options. A
    // failure in any of the three is a usage error.
    if ((parsed->Options.contains(QStringLiteral("--columns"))
         && !FieldsByCaption(root, parsed->Options.value(QStringLiteral("--columns")), session.Columns()))
        || (parsed->Options.contains(QStringLiteral("--sort"))
            && !FieldsByCaption(root, parsed->Options.value(QStringLiteral("--sort")), session.SortFields()))
        || !choose(parsed->Options))
        return ecUsage;
    // Sorting happens only once the sort fields are final.
    session.Sort();
    TCliMessenger messenger;
    // The messenger lives on this stack frame, so it is set only around the run and cleared again
    // before returning.
    SetMessenger(&messenger);
    bool written = false;
    // For standard output the export is built in memory and its lines turned into file bytes. For
    // a file, the exporter writes it itself under outName.
    if (outName.isEmpty()) {
        written = exporter.Run(INT_MAX, etMemory) && Emit(exporter.FileBytes(exporter.Lines), QString());
    } else {
        exporter.FileName = outName;
        written = exporter.Run(INT_MAX, etFile);
    }
    SetMessenger(nullptr);
    return written ? DoneOrSalvaged(*loaded) : ecFailed;
}

}  // namespace

int RunExportCsv(const QStringList& arguments)
{
    TExportAscii exporter;
    return RunTableExport(
        arguments, QStringLiteral("fmExportAscii"), exporter, [&](const QMap<QString, QString>& options) {
            TExportAsciiChoices choices;
            // The spreadsheet format is always used.
            choices.SetFormat(TExportAsciiChoices::fmSpreadsheet);
            if (options.contains(QStringLiteral("--encoding"))) {
                const QString name = options.value(QStringLiteral("--encoding"));
                const QStringList& names = TExportAsciiChoices::EncodingNames;
                // The encoding is matched by name without regard to case, and its index in
                // EncodingNames becomes Encoding. When none matches, the index equals the list's
                // length, but the lambda returns false before the choices are applied.
                const auto found = std::find_if(names.begin(), names.end(), [&](const QString& known) {
                    return known.compare(name, Qt::CaseInsensitive) == 0;
                });
                choices.Encoding = int(found - names.begin());
                if (found == names.end()) {
                    ReportError(
                        QStringLiteral("unknown encoding \"%1\"; one of: %2")
                            .arg(name, TExportAsciiChoices::EncodingNames.join(QStringLiteral(", "))));
                    return false;
                }
            }
            choices.ApplyTo(exporter);
            return true;
        });
}

int RunExportHtml(const QStringList& arguments)
{
    TExportHTML exporter;
    return RunTableExport(arguments, QStringLiteral("fmExportHtml"), exporter,
                          [&](const QMap<QString, QString>& options) {
                              // The shared parser accepts --encoding, so it is refused here.
                              if (options.contains(QStringLiteral("--encoding"))) {
                                  ReportError(QStringLiteral("export-html takes no --encoding"));
                                  return false;
                              }
                              TExportHtmlChoices choices;
                              // Prefs() is valid here because RunTableExport put the preferences
                              // in force before calling this.
                              choices.Read(Prefs().Settings());
                              choices.ApplyTo(exporter);
                              return true;
                          });
}

int RunExportSite(const QStringList& arguments)
{
    // Takes exactly two positionals: the collection and the target folder.
    const std::optional<TExportArguments> parsed = ParseExportArguments(
        arguments, {QStringLiteral("--index"), QStringLiteral("--details"), QStringLiteral("--thumbnails")},
        {QStringLiteral("--no-details"), QStringLiteral("--copy-images")}, 2, 2);
    if (!parsed)
        return ecUsage;
    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();
    TExportXslChoices choices;
    // The stored site-export choices supply every default the options leave out.
    choices.Read(prefs->Settings(), DefaultExportFolder());
    const QMap<QString, QString>& options = parsed->Options;
    // A template is found by name among those of one kind, with or without ".xsl" and ignoring
    // case. An empty path means there is no such template.
    auto templatePath = [](const QString& kind, const QString& name) {
        for (const TTemplateFile& file : ExportTemplates(kind))
            if (file.Name.compare(name, Qt::CaseInsensitive) == 0
                || file.Name.compare(name + QStringLiteral(".xsl"), Qt::CaseInsensitive) == 0)
                return file.Path;
        return QString();
    };
    TXslExportOptions site;
    site.Folder = parsed->Positional[1];
    // The index template is --index, else the stored choice, else Bookshelf.xsl.
    const QString index = options.value(QStringLiteral("--index"), choices.IndexTemplate.isEmpty()
                                                                       ? QStringLiteral("Bookshelf.xsl")
                                                                       : choices.IndexTemplate);
    site.IndexTemplate = templatePath(QStringLiteral("Index"), index);
    if (site.IndexTemplate.isEmpty()) {
        ReportError(QStringLiteral("no index template is called \"%1\"").arg(index));
        return ecUsage;
    }
    // --no-details leaves DetailsTemplate empty and wins over --details.
    if (!options.contains(QStringLiteral("--no-details"))) {
        const QString details = options.value(QStringLiteral("--details"),
                                              choices.DetailsChosen() ? choices.DetailsTemplate
                                                                      : QStringLiteral("Bookshelf.xsl"));
        site.DetailsTemplate = templatePath(QStringLiteral("Details"), details);
        if (site.DetailsTemplate.isEmpty()) {
            ReportError(QStringLiteral("no details template is called \"%1\"").arg(details));
            return ecUsage;
        }
    }
    site.Thumbnails = choices.CreateThumbnails;
    site.ThumbnailSize = choices.ThumbnailSize;
    // --thumbnails N turns thumbnails on whatever was stored. N must be a whole number from 1 to
    // 999, so "0" or "abc" is a usage error.
    if (options.contains(QStringLiteral("--thumbnails"))) {
        bool ok = false;
        site.ThumbnailSize = options.value(QStringLiteral("--thumbnails")).toInt(&ok);
        if (!ok || site.ThumbnailSize < 1 || site.ThumbnailSize > 999) {
            ReportError(QStringLiteral("--thumbnails takes a size from 1 to 999"));
            return ecUsage;
        }
        site.Thumbnails = true;
    }
    // --copy-images turns absolute links off; otherwise the stored choice holds.
    site.AbsoluteLinks = options.contains(QStringLiteral("--copy-images")) ? false : choices.AbsoluteLinks;
    // The collection is loaded only after every option has passed its checks, so a bad option
    // fails without loading.
    const std::optional<TLoadedCollection> loaded = LoadCollection(parsed->Positional[0]);
    if (!loaded)
        return ecFailed;
    TBookRoot& root = *loaded->Root;
    TCliMessenger messenger;
    // As in the table exports, the messenger is cleared before it goes out of scope.
    SetMessenger(&messenger);
    TExportProcess process;
    const bool written = process.ExportPages(root, *root.Items, site);
    SetMessenger(nullptr);
    return written ? DoneOrSalvaged(*loaded) : ecFailed;
}

namespace {

// The list report of all books: the stored "Print List" choices, with the fields, title and orientation
// the command line names.
int WriteListReport(TBookRoot& root, const QMap<QString, QString>& options, const QString& outName)
{
    TPrintListSession session(root, *root.Items, ikMain);
    // Load brings in the stored "Print List" choices; --columns and --sort then replace their
    // fields.
    session.Load(Prefs().Settings());
    if ((options.contains(QStringLiteral("--columns"))
         && !FieldsByCaption(root, options.value(QStringLiteral("--columns")), session.Columns))
        || (options.contains(QStringLiteral("--sort"))
            && !FieldsByCaption(root, options.value(QStringLiteral("--sort")), session.Sort)))
        return ecUsage;
    if (options.contains(QStringLiteral("--title")))
        session.Settings.Title = options.value(QStringLiteral("--title"));
    // --landscape sets orientation 1; without it the stored orientation stays.
    if (options.contains(QStringLiteral("--landscape")))
        session.Settings.Orientation = 1;
    session.SortItems();
    // SaveAsPdf returns an error text, which is empty on success.
    const QString error = session.MakeReport()->SaveAsPdf(outName);
    if (!error.isEmpty()) {
        ReportError(error);
        return ecFailed;
    }
    // RunReport raises this ecDone to ecSalvaged when the file was salvaged.
    return ecDone;
}

// The details of all books through a print template: the stored "Print Details" sort fields and margins.
int WriteDetailsReport(TBookRoot& root, const QMap<QString, QString>& options, const QString& outName)
{
    // --columns and --title only shape the list report, so they are usage errors here.
    for (const char* listOnly : {"--columns", "--title"})
        if (options.contains(QLatin1String(listOnly))) {
            ReportError(QStringLiteral("%1 is for the list report, not with --template").arg(listOnly));
            return ecUsage;
        }
    const QString name = options.value(QStringLiteral("--template"));
    // The name is looked up in the print templates folder. When it is not found, the message lists
    // the templates available there.
    const QString templatePath = FindPrintTemplate(PrintTemplatesFolder(), name);
    if (templatePath.isEmpty()) {
        ReportError(QStringLiteral("no print template is called \"%1\"; one of: %2")
                        .arg(name, PrintTemplates(PrintTemplatesFolder()).join(QStringLiteral(", "))));
        return ecUsage;
    }
    TPrintDetailsSession session(root, *root.Items, ikMain, PrintTemplatesFolder());
    session.Load(Prefs().Settings());
    // Only --sort overrides the stored sort fields.
    if (options.contains(QStringLiteral("--sort"))
        && !FieldsByCaption(root, options.value(QStringLiteral("--sort")), session.Sort))
        return ecUsage;
    if (options.contains(QStringLiteral("--landscape")))
        session.Settings.Orientation = 1;
    session.SortItems();
    TPrintProcess job;
    // The print job takes the template path, the sorted items and the page layout from the stored
    // settings.
    const QString error = job.SaveAsPdf(templatePath, root, session.Items, session.PageLayout(), outName);
    if (!error.isEmpty()) {
        ReportError(error);
        return ecFailed;
    }
    return ecDone;
}

}  // namespace

int RunReport(const QStringList& arguments)
{
    // Takes one positional, the collection. --pdf is a valued option like the others but must be
    // present.
    const std::optional<TExportArguments> parsed =
        ParseExportArguments(arguments,
                             {QStringLiteral("--pdf"), QStringLiteral("--columns"), QStringLiteral("--sort"),
                              QStringLiteral("--title"), QStringLiteral("--template")},
                             {QStringLiteral("--landscape")}, 1, 1);
    if (!parsed)
        return ecUsage;
    const QString outName = parsed->Options.value(QStringLiteral("--pdf"));
    if (outName.isEmpty()) {
        ReportError(QStringLiteral("report needs --pdf OUT"));
        return ecUsage;
    }
    const QString fileName = parsed->Positional[0];
    if (TAtomicFile::SameFile(fileName, outName)) {
        ReportError(QStringLiteral("%1: is the collection itself; choose another output file").arg(outName));
        return ecFailed;
    }
    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();  // the dialogs' choices, the covers' folder
    const std::optional<TLoadedCollection> loaded = LoadCollection(fileName);
    if (!loaded)
        return ecFailed;
    // --template chooses the details report; without it the list report runs.
    const int code = parsed->Options.contains(QStringLiteral("--template"))
                         ? WriteDetailsReport(*loaded->Root, parsed->Options, outName)
                         : WriteListReport(*loaded->Root, parsed->Options, outName);
    // Only ecDone is turned into ecSalvaged for a salvaged file; usage and failure codes pass
    // through.
    return code == ecDone ? DoneOrSalvaged(*loaded) : code;
}

int RunBuildDemo(const QString& sourceName, const QString& outName)
{
    // The source is read whole and handed to BuildDemoCollection.
    QFile source(sourceName);
    if (!source.open(QIODevice::ReadOnly)) {
        ReportError(QStringLiteral("%1: %2").arg(sourceName, source.errorString()));
        return ecFailed;
    }
    // Any std::exception from building or saving is reported against the source file name. The
    // built root is freed on return, unlike loaded collections.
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

// What the lookup command asks for: the search words, a source name and which hit to show in full.
struct TLookupRequest {
    TBookSearchCriteria Criteria;
    QString Source;   // empty: every source
    int Details = 0;  // 1-based hit to merge; 0 lists the hits
};

// The value after option `arguments[i]`, advancing `i`; none when it is missing.
std::optional<QString> OptionValue(const QStringList& arguments, qsizetype& i)
{
    // i moves onto the value, so the caller's loop does not read it again as an argument.
    if (++i >= arguments.size())
        return std::nullopt;
    return arguments[i];
}

std::optional<TLookupRequest> ParseLookup(const QStringList& arguments)
{
    TLookupRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // --title, --author and --source each fill a string; --details is the one numeric option.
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
            // number stays true for the string options, and Details stays 0 unless --details set
            // it. So the check below fires for --details "x", which does not convert, and for
            // "-1", which is below 0. "--details 0" is accepted and lists the hits.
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
    // At least one of ISBN, title and author is needed; --source and --details alone are not a
    // search.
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
    // Every source is created even when one is named. The match is moved out of the vector and the
    // rest are dropped. When a name was given and matched nothing, the known names are reported
    // and the result is empty.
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
    // Hits keep the order of the sources and each source's own order, and hit numbers follow it.
    // Unidentified matches are dropped per source before the hits are joined.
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
    // Numbers start at 1, the same numbers --details takes, e.g. "2. Description [Source: Id]".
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
    // When every source's answer was unreadable, the reason stands alone; when some could be read,
    // "no hits; " comes first. With two sources and one unreadable the text is: no hits; the
    // answer of "A" could not be read.
    return size_t(unreadable.size()) == sources.size() ? reason : QStringLiteral("no hits; ") + reason;
}

int WriteDetails(TQueryMatch& hit)
{
    // A fresh, empty root gives the source a book to fill without touching any collection. The XML
    // text for that book is emitted to standard output, and the root is freed on return.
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
    // The context carries the HTTP client, the user's settings and their image folder; the last
    // member is left empty.
    const TOnlineContext context{&HttpClient(), &prefs->Settings(), prefs->ImageBaseFolder, QString()};
    const std::vector<std::unique_ptr<TBookInfoSource>> sources = ChooseSources(request->Source, context);
    // An unknown --source ends here, already reported by ChooseSources; so does an empty set of
    // sources.
    if (sources.empty())
        return ecUsage;

    // QTemporaryDir removes the folder and its contents when this function returns, after every
    // source has finished.
    QTemporaryDir work;  // one working folder for every source's scripts
    for (const auto& source : sources) {
        source->SetWorkFolder(work.path());
        // Each source's log messages go to standard error, prefixed with the source's name.
        source->OnLog = [](TInfosource& from, const QString& message) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(from.Name), qPrintable(message));
        };
    }
    std::vector<std::unique_ptr<TQueryMatch>> hits = SearchAll(sources, request->Criteria);
    if (hits.empty()) {
        ReportError(NoHitsReason(sources));
        return ecFailed;
    }
    // --details 0, the default, prints the numbered hit list instead of one hit's details.
    if (request->Details == 0)
        return Emit(HitList(hits).toUtf8(), QString()) ? ecDone : ecFailed;
    // A number past the last hit is an error that says how many hits there were. Otherwise hit N
    // is index N-1.
    if (size_t(request->Details) > hits.size()) {
        ReportError(
            QStringLiteral("there is no hit %1; the search found %2").arg(request->Details).arg(hits.size()));
        return ecFailed;
    }
    return WriteDetails(*hits[size_t(request->Details) - 1]);
}

// ---------------------------------------------------------------------------------------------------
// import

namespace {

// The import command's inputs: the file to read, the collection to add to, an optional format key
// and mapping text, and whether to stop before saving.
struct TImportRequest {
    QString File;
    QString Into;
    QString Format;
    QString Map;
    bool DryRun = false;
};

std::optional<TImportRequest> ParseImport(const QStringList& arguments)
{
    TImportRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString* target = argument == u"--into"     ? &request.Into
                          : argument == u"--format" ? &request.Format
                          : argument == u"--map"    ? &request.Map
                                                    : nullptr;
        // --into, --format and --map take values, and --dry-run is a flag. The first bare word is
        // the file; a second is unexpected.
        if (target) {
            const std::optional<QString> value = OptionValue(arguments, i);
            if (!value) {
                ReportError(QStringLiteral("%1 needs a value").arg(argument));
                return std::nullopt;
            }
            *target = *value;
        } else if (argument == u"--dry-run") {
            request.DryRun = true;
        } else if (!argument.startsWith(u"--") && request.File.isEmpty()) {
            request.File = argument;
        } else {
            ReportError(QStringLiteral("unexpected argument \"%1\"").arg(argument));
            return std::nullopt;
        }
    }
    // Both the file and --into are required.
    if (request.File.isEmpty() || request.Into.isEmpty()) {
        ReportError(QStringLiteral("import needs a FILE and --into COLLECTION"));
        return std::nullopt;
    }
    return request;
}

}  // namespace

int RunImport(const QStringList& arguments)
{
    const std::optional<TImportRequest> request = ParseImport(arguments);
    if (!request)
        return ecUsage;
    // Reading from the collection that is to be written is refused before anything is opened.
    if (TAtomicFile::SameFile(request->File, request->Into)) {
        ReportError(QStringLiteral("%1: is the collection itself").arg(request->File));
        return ecUsage;
    }
    TImportSession session;
    // The source file is opened first, and any error text comes from the session.
    if (!session.Open(request->File)) {
        ReportError(session.Error);
        return ecFailed;
    }
    if (!request->Format.isEmpty()) {
        // A named format is set on the session, which is then prepared and given a preselected
        // mapping. Without --format these calls are not made here.
        if (!FormatFromKey(request->Format, session.Format)) {
            ReportError(
                QStringLiteral("no format \"%1\"; the formats are csv, goodreads, librarything, tellico, "
                               "tomekeep")
                    .arg(request->Format));
            return ecUsage;
        }
        session.Prepare();
        session.PreselectMapping(nullptr);
    }
    QString mapError;
    // --map is applied after the format step, so its mapping comes after any preselected one.
    if (!request->Map.isEmpty() && !session.ApplyMappingText(request->Map, &mapError)) {
        ReportError(QStringLiteral("--map: %1").arg(mapError));
        return ecUsage;
    }

    const std::unique_ptr<TBookPrefs> prefs = FollowUserPrefs();  // covers go to the user's image folder
    std::unique_ptr<TBookRoot> root;
    // An existing collection is loaded and added to; a missing one starts empty and is created by
    // the save.
    if (QFileInfo::exists(request->Into)) {
        std::optional<TLoadedCollection> loaded = LoadCollection(request->Into);
        if (!loaded)
            return ecFailed;
        // Saving over a damaged or older file would lose what the program could not read of it.
        if (loaded->Result.Status != TLoadResult::Loaded) {
            ReportError(
                QStringLiteral("%1: is damaged or of an older format; open it in the program and save it "
                               "first")
                    .arg(request->Into));
            return ecFailed;
        }
        // The root leaves the holder, which then parks only a null pointer. So this root is freed
        // normally when the function returns.
        root = std::move(loaded->Root);
    } else {
        root = TRootItem::New<TBookRoot>();
    }

    // Read works against the root, and a non-empty session.Error afterwards means it failed.
    session.Read(root.get());
    if (!session.Error.isEmpty()) {
        ReportError(session.Error);
        return ecFailed;
    }
    // Skipped rows and the session's notes go to standard error, one per line, before the summary.
    for (const TSkippedRow& row : session.SkippedRows())
        std::fprintf(stderr, "row %d: %s\n", row.Row, qPrintable(row.Reason));
    for (const QString& note : session.Report.Notes)
        std::fprintf(stderr, "%s\n", qPrintable(note));
    // The counts are taken after Read and before Commit, so a dry run reports the same numbers a
    // real import would.
    const int imported = session.BooksToImport();
    const int skipped = session.RowsSkipped();
    // A dry run skips Commit and the save but still prints the counts.
    if (!request->DryRun) {
        // Covers go to the user's image folder, or to the target collection's own folder when none
        // is set.
        const QString imageFolder = prefs->ImageBaseFolder.isEmpty() ? QFileInfo(request->Into).absolutePath()
                                                                     : prefs->ImageBaseFolder;
        session.Commit(*root, imageFolder);
        // SaveToFile has said why when it fails.
        if (!root->SaveToFile(request->Into))
            return ecFailed;
    }
    const QString line = QStringLiteral("%1 books imported, %2 rows skipped\n").arg(imported).arg(skipped);
    return Emit(line.toUtf8(), QString()) ? ecDone : ecFailed;
}

int RunBarcode(const QStringList& arguments)
{
    // An accepted scan prints its ISBN. Otherwise its message is printed, with CR LF pairs turned
    // into spaces so it stays on one line.
    const auto text = [](const TScanResult& scan) {
        return scan.Accepted() ? scan.Isbn
                               : scan.Message().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    };
    QStringList lines;
    int code = ecDone;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // --cuecat and --digits each decode the following value. They may be repeated and mixed
        // with picture files.
        if (argument == u"--cuecat" || argument == u"--digits") {
            if (++i == arguments.size()) {
                ReportError(QStringLiteral("%1 needs a value").arg(argument));
                return ecUsage;
            }
            lines << text(argument == u"--cuecat" ? ReadCueCatScan(arguments[i])
                                                  : ReadBarcodeDigits(arguments[i]));
            continue;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            ReportError(QStringLiteral("unknown option \"%1\"").arg(argument));
            return ecUsage;
        }
        // Any other argument is a picture file. A file that cannot be read sets ecFailed, but the
        // remaining arguments are still handled. A picture with no code gives one "no barcode
        // found" line; each code found gives a line of file, data and result.
        const TPictureCodes picture = ReadPictureFileCodes(argument);
        if (!picture.Error.isEmpty()) {
            ReportError(picture.Error);
            code = ecFailed;
            continue;
        }
        if (picture.Codes.isEmpty())
            lines << QStringLiteral("%1: no barcode found").arg(argument);
        for (const TScanResult& scan : picture.Codes)
            lines << QStringLiteral("%1: %2: %3").arg(argument, scan.Data, text(scan));
    }
    // Lines are printed only after every argument is handled, so a usage error prints none of
    // them.
    for (const QString& line : lines)
        std::printf("%s\n", line.toUtf8().constData());
    // ecDone unless some picture could not be read.
    return code;
}
