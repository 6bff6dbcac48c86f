// tomekeep-cli: reads book collections and looks books up online, without the program's windows.

#include "cli/Commands.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The short summary printed on standard error after a code of 1 or 64; like the help text, it
// leaves out build-demo.
const char* const UsageLine =
    "Usage: tomekeep-cli info FILE | export-xml FILE [OUT] | export-csv FILE [OUT] [options]\n"
    "       | export-html FILE [OUT] [options] | export-site FILE FOLDER [options]\n"
    "       | report FILE --pdf OUT [options]\n"
    "       | loans FILE [--state STATE] | stats FILE [--field NAME] [--sections]\n"
    "       | lookup [--source NAME] (ISBN | --title T | --author A) [--details N]\n"
    "       | import FILE --into COLLECTION [--format F] [--map \"Column=Field,...\"] [--dry-run]\n"
    "       | barcode (PICTURE | --cuecat RAW | --digits CODE)... | --help\n";

// build-demo is a step of the build, not a user's command: resources/demo/README.md documents it.
const char* const HelpText = R"HELP(Usage: tomekeep-cli info FILE
       tomekeep-cli export-xml FILE [OUT]
       tomekeep-cli export-csv FILE [OUT] [--columns LIST] [--sort LIST] [--encoding E]
       tomekeep-cli export-html FILE [OUT] [--columns LIST] [--sort LIST]
       tomekeep-cli export-site FILE FOLDER [--index T] [--details T | --no-details]
                                [--thumbnails SIZE] [--copy-images]
       tomekeep-cli report FILE --pdf OUT [--columns LIST] [--sort LIST] [--title T] [--landscape]
                                [--template NAME]
       tomekeep-cli loans FILE [--state outstanding|overdue|all]
       tomekeep-cli stats FILE [--field NAME] [--sections]
       tomekeep-cli lookup [--source NAME] (ISBN | --title T | --author A) [--details N]
       tomekeep-cli import FILE --into COLLECTION [--format F] [--map "Column=Field,..."] [--dry-run]
       tomekeep-cli barcode (PICTURE | --cuecat RAW | --digits CODE)...
       tomekeep-cli --help

Reads a Tomekeep book collection (*.tmk) without starting the program, and looks books up online.

Commands:
  info FILE              the collection type, the format and data versions of the file, the numbers of
                         books, sections and loans, and the number of entries of every pick list
  export-xml FILE [OUT]  the collection XML of all books, written to OUT or to standard output
  export-csv FILE [OUT]  all books as spreadsheet CSV (comma, double quotes, header row, CR LF), written
                         to OUT or to standard output
    --columns LIST       the columns, as field captions separated by commas ("Title,Author,ISBN");
                         otherwise the text export dialog's
    --sort LIST          the sort fields likewise, "-" before a field for descending ("Author,-Year")
    --encoding E         "UTF-8 with BOM" (the default), "UTF-8" or "Windows-1252"
  export-html FILE [OUT] all books as one HTML table, with --columns and --sort as above; border and
                         credit line as the HTML table dialog last had them
  export-site FILE FOLDER
                         a web site of all books in FOLDER: index.html, a page per book, pictures
    --index T            the index template (a file name in Templates/Export/Index); else the dialog's,
                         or "Bookshelf.xsl"
    --details T          the details template likewise; --no-details: no page per book
    --thumbnails SIZE    make thumbnails of SIZE x SIZE pixels
    --copy-images        copy the covers into FOLDER/images (for publishing); otherwise as the dialog
  report FILE --pdf OUT  all books printed to the PDF file OUT: the list report as the "Print List"
                         dialog last had it (columns, widths, sort order, fonts, margins, title), or
                         with --template their details through a print template
    --columns LIST       the list's columns, as for export-csv
    --sort LIST          the sort fields, as for export-csv ("Author,-Year")
    --title T            the list report's title
    --landscape          landscape pages instead of the stored orientation
    --template NAME      the details through the print template NAME (a file in Templates/Print, for
                         example "Details.xsl" or "Checklist"), with the "Print Details" dialog's
                         sort order and margins
  loans FILE             the loans as the loan list shows them, tab-separated under a header line:
                         item, borrower, loan, return and due dates, notes
    --state STATE        outstanding (the default: not returned), overdue, or all
  stats FILE             the totals and averages of the statistics window, then the number of books
                         per value of a pick-list field, most used first
    --field NAME         the field (for example "Genre"); by default the first pick-list field
    --sections           count the sections (stories, articles) instead of the books
  lookup ...             searches the online sources for an ISBN, a title, an author, or a title and
                         an author, and lists the hits as "N. description [source: id]"; the sources'
                         messages go to standard error
    --source NAME        ask only this source (for example "Open Library"), not all in their usual order
    --details N          fetch the details of hit N, merge them into a new book and write that book as
                         collection XML to standard output
  barcode ...            reads scans as the program does, one line each: the ISBN, or why the code is
                         none
    PICTURE              every EAN in a picture file, as "PICTURE: EAN: ISBN or reason"
    --cuecat RAW         what a CueCat typed between its hot key and Enter
    --digits CODE        what a plain scanner typed: an EAN-13 (with an add-on) or an ISBN-10

  import FILE ...        brings the books of a CSV/TSV file, a Goodreads or LibraryThing export, a
                         Tellico collection or another Tomekeep collection into COLLECTION, made when
                         missing; prints "N books imported, M rows skipped", the rows skipped and
                         what was not imported on standard error. Books the collection holds already
                         (the same ISBN) are skipped; loans are never imported
    --format F           csv, goodreads, librarything, tellico or tomekeep instead of the format the
                         content shows
    --map "C=F,..."      which field each column goes to ("(skip)" for none); columns not named
                         keep the field their name suggests
    --dry-run            reads and reports, writes nothing

Exit codes:
  0   done
  1   FILE is missing, not a collection or unreadable, or OUT cannot be written (a report leaves no
      partial file); a lookup found no hits, or the details of the hit could not be read; the file to
      import cannot be read, or the collection to import into is damaged, of an older format, or
      cannot be written
  2   FILE is damaged: the loader's message says how much was recovered, and that part was used
  64  wrong arguments
)HELP";

// MinArguments and MaxArguments count the words after the command name, and only coarsely. Run
// parses the options itself. For example, report needs FILE --pdf OUT (3) and takes at most 12:
// those, plus --columns, --sort, --title and --template with their values, and --landscape.
struct TCommand {
    const char* Name;
    qsizetype MinArguments;
    qsizetype MaxArguments;
    // Gets only the words after the command name.
    std::function<int(const QStringList&)> Run;
};

// `arguments` excludes the program path. The first word picks the command, and the rest go to its
// Run once the count fits.
int Dispatch(const QStringList& arguments)
{
    // Built once, on the first call.
    static const TCommand Commands[] = {
        {"info", 1, 1, [](const QStringList& a) { return RunInfo(a[0]); }},
        {"export-xml", 1, 2, [](const QStringList& a) { return RunExportXml(a[0], a.value(1)); }},
        {"export-csv", 1, 7, [](const QStringList& a) { return RunExportCsv(a); }},
        {"export-html", 1, 5, [](const QStringList& a) { return RunExportHtml(a); }},
        {"export-site", 2, 9, [](const QStringList& a) { return RunExportSite(a); }},
        {"report", 3, 12, [](const QStringList& a) { return RunReport(a); }},
        {"build-demo", 2, 2, [](const QStringList& a) { return RunBuildDemo(a[0], a[1]); }},
        {"stats", 1, 4, [](const QStringList& a) { return RunStats(a); }},
        {"loans", 1, 3, [](const QStringList& a) { return RunLoans(a); }},
        {"lookup", 1, 9, [](const QStringList& a) { return RunLookup(a); }},
        {"import", 3, 8, [](const QStringList& a) { return RunImport(a); }},
        {"barcode", 1, 200, [](const QStringList& a) { return RunBarcode(a); }},
    };
    if (arguments.isEmpty()) {
        ReportError(QStringLiteral("no command given"));
        return ecUsage;
    }
    // Help is given only when it is the sole argument. "tomekeep-cli --help info" reaches the
    // table and fails as the unknown command "--help".
    if (arguments == QStringList{QStringLiteral("--help")}
        || arguments == QStringList{QStringLiteral("-h")}) {
        std::fputs(HelpText, stdout);
        return ecDone;
    }
    for (const TCommand& command : Commands) {
        // The comparison is exact and case-sensitive, so "Info" is an unknown command.
        if (arguments[0] != QLatin1String(command.Name))
            continue;
        const QStringList rest = arguments.mid(1);
        if (rest.size() < command.MinArguments || rest.size() > command.MaxArguments) {
            ReportError(QStringLiteral("wrong number of arguments for %1").arg(arguments[0]));
            return ecUsage;
        }
        // Every entry has a MinArguments of at least 1, so a[0] exists. export-xml passes
        // a.value(1), which is empty when OUT is left out, and RunExportXml then writes to
        // standard output.
        return command.Run(rest);
    }
    ReportError(QStringLiteral("unknown command \"%1\"").arg(arguments[0]));
    return ecUsage;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Reports lay out text and write PDF, which needs the fonts of a GUI application, but never a
    // display; the other commands need none of it.
    const bool report = argc > 1 && QByteArrayView(argv[1]) == "report";
    // Raw argv is read because the platform variable must be set before the QGuiApplication is
    // constructed. Only a first argument of exactly "report" gets the GUI application.
    if (report)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held through its QCoreApplication base, so either kind is destroyed when main returns, after
    // Dispatch has finished.
    const std::unique_ptr<QCoreApplication> app = report ? std::make_unique<QGuiApplication>(argc, argv)
                                                         : std::make_unique<QCoreApplication>(argc, argv);
    // The same names as the program, so that default folders are the program's.
    QCoreApplication::setApplicationName(QStringLiteral("Tomekeep"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));

    // The path of the program is dropped, so Dispatch sees the command name first.
    const int code = Dispatch(QCoreApplication::arguments().mid(1));
    // The usage summary follows a failure (1) or wrong arguments (64), but not success (0) or a
    // salvaged file (2).
    if (code == ecFailed || code == ecUsage)
        std::fputs(UsageLine, stderr);
    return code;
}
