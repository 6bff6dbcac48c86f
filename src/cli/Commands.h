#pragma once
// The commands of tomekeep-cli. Each reports its own errors on standard error and returns the exit code.

#include <QString>
#include <QStringList>

enum TExitCode {
    ecDone = 0,
    ecFailed = 1,    // missing, foreign or unreadable input, or output that cannot be written
    ecSalvaged = 2,  // a damaged collection: what the loader recovered was still used
    ecUsage = 64,    // wrong arguments
};

// Writes "tomekeep-cli: " and the text to standard error.
void ReportError(const QString& text);

int RunInfo(const QString& fileName);
// Writes to standard output when `outName` is empty.
int RunExportXml(const QString& fileName, const QString& outName);
// export-csv FILE [OUT] [--columns LIST] [--sort LIST] [--encoding E]: the books as spreadsheet CSV.
int RunExportCsv(const QStringList& arguments);
// export-html FILE [OUT] [--columns LIST] [--sort LIST]: the books as an HTML table.
int RunExportHtml(const QStringList& arguments);
// export-site FILE FOLDER [--index T] [--details T|--no-details] [--thumbnails SIZE] [--copy-images].
int RunExportSite(const QStringList& arguments);
// report FILE --pdf OUT [--columns LIST] [--sort LIST] [--title T] [--landscape] [--template NAME]: the
// list report of all books as a PDF file, or with --template their details through that print template.
// Needs a QGuiApplication (fonts).
int RunReport(const QStringList& arguments);
int RunBuildDemo(const QString& sourceName, const QString& outName);
// lookup [--source NAME] (ISBN | --title T | --author A) [--details N]: lists the hits of the online
// sources, or merges hit N into a new book and writes it as collection XML.
int RunLookup(const QStringList& arguments);
// import FILE --into COLLECTION [--format F] [--map "Column=Field,..."] [--dry-run]: brings the books of
// another cataloguer's file into the collection, which is made when missing.
int RunImport(const QStringList& arguments);
// barcode (PICTURE | --cuecat RAW | --digits CODE)...: what each scan, and each code of each picture, is
// read as, one line each: the ISBN, or the message that says why it is none.
int RunBarcode(const QStringList& arguments);
// loans FILE [--state outstanding|overdue|all]: the loan list as the loan window shows it, tab-separated.
int RunLoans(const QStringList& arguments);
// stats FILE [--field NAME] [--sections]: the statistics list, then the number of books (or sections) per
// value of the field, most used first, as the statistics window charts them.
int RunStats(const QStringList& arguments);
