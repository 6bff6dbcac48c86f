/*
 * An import session takes a file's bytes, tells its format by the collection file signature, by a
 * second recognised format or else as delimited text, and for delimited text decodes it, finds the
 * delimiter and header columns, and maps each column to a field, to the format's own rules, or to
 * skip. Reading turns the content into books in a root of the session's own, with a preview entry
 * per book and a report of skipped rows and notes; MarkDuplicates then flags books the target
 * collection already holds. Commit reads again without the duplicates the user did not keep,
 * copies covers into the image folder and merges the books into the target, emptying the session.
 * The calls go Open or OpenBytes, any mapping changes, Read, then Commit.
 */
#include "import/cImport.h"

#include "model/cDataText.h"
#include "model/cIsbn.h"
#include "platform/SettingsStore.h"
#include "views/cDetails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Remembered mappings are keyed by the file's column names joined with '|', so one is reused only
// for the same header.
const QString MappingsSection = QStringLiteral("fmImport\\Mappings");
// Compared without case when a mapping text is read.
const QString SkipName = QStringLiteral("(skip)");

// What makes two books the same when neither has an ISBN.
QString TitleKey(TBook& book)
{
    // The newline keeps the folded title and the folded author text apart in the key.
    return FoldAZ(book.Main().Title.trimmed()) + QLatin1Char('\n')
           + FoldAZ(book.Main().Credits.GetRoleText(bfAuthor));
}

}  // namespace

bool TImportSession::Open(const QString& fileName)
{
    // The name is set and the error cleared before any check, so a failed Open reports on this
    // file.
    FileName = fileName;
    Error.clear();
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (!info.exists()) {
        Error = QStringLiteral("%1: no such file").arg(fileName);
        return false;
    }
    // The size on disk is checked before reading; reading one byte past the limit then catches a
    // file that grew after this check.
    if (!info.isFile() || info.size() > MaxFileSize) {
        Error = QStringLiteral("%1: not a file the program imports (larger than %2 MB, or no file)")
                    .arg(fileName)
                    .arg(MaxFileSize >> 20);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize) {
        Error = QStringLiteral("%1: larger than %2 MB").arg(fileName).arg(MaxFileSize >> 20);
        return false;
    }
    // Once the bytes are read Open succeeds; problems with the content show up when the books are
    // read.
    OpenBytes(bytes, fileName);
    return true;
}

void TImportSession::OpenBytes(const QByteArray& bytes, const QString& fileName)
{
    FileName = fileName;
    FBytes = bytes;
    // The field root is made once and kept across files; it supplies the signature and the field
    // names.
    if (!FFields)
        FFields = TRootItem::New<TBookRoot>();
    // The signature is tried first, then the second format; everything else is read as delimited
    // text.
    if (FBytes.startsWith(FFields->FileSignature()))
        Format = TImportFormat::Tomekeep;
    else if (LooksLikeTellico(FBytes))
        Format = TImportFormat::Tellico;
    else
        Format = TImportFormat::Csv;
    Prepare();
    // For delimited text the header's column names refine the format, so this needs the columns
    // Prepare found.
    if (IsDelimited())
        Format = FormatOfHeader(Columns);
    // Without settings only the built-in suggestions apply; a remembered mapping needs another
    // call with the settings.
    PreselectMapping(nullptr);
}

void TImportSession::Prepare()
{
    // Prepare resets everything derived from the bytes; formats that are not delimited keep no
    // columns, so the mapping calls have nothing to act on for them.
    Columns.clear();
    FDecoded = {};
    FDelimiter = {};
    if (!IsDelimited())
        return;
    FDecoded = DecodeImportText(FBytes, Encoding);
    // A null delimiter means it is detected from the text; any other is the user's choice.
    FDelimiter = Delimiter.isNull() ? DetectDelimiter(FDecoded.Text) : Delimiter;
    TDelimitedReader reader(FDecoded.Text, FDelimiter);
    TDelimitedRow header;
    // A header with a read error gives no columns, and so no mapping and no title column.
    if (reader.Next(header) && header.Error.isEmpty())
        for (const QString& column : header.Fields)
            Columns << column.trimmed();
    // Every column starts as SkipColumn; from here Mapping has one entry per column, which the
    // indexing elsewhere relies on.
    Mapping = QList<int>(Columns.size(), SkipColumn);
}

bool TImportSession::CanMap(int column) const
{
    const QString& name = Columns.value(column);
    // An index out of range gives an empty name.
    return !FormatColumns(Format).contains(name) && !IsLoanColumn(Format, name);
}

QString TImportSession::FieldName(int fieldID) const
{
    // Every ID of 0 or below shows as the skip name.
    return fieldID > 0 ? FFields->FieldByID(fieldID)->Name : SkipName;
}

int TImportSession::FieldByName(const QString& name) const
{
    // -2 stands for a name that matches neither the skip name nor any importable field.
    if (name.compare(SkipName, Qt::CaseInsensitive) == 0)
        return SkipColumn;
    for (int id : ImportFieldIDs())
        if (FFields->FieldByID(id)->Name.compare(name, Qt::CaseInsensitive) == 0)
            return id;
    return -2;
}

bool TImportSession::ApplyMappingText(const QString& text, QString* error)
{
    // The text is pairs such as Title=Title separated by commas, empty pairs ignored. The first
    // bad pair ends the call, but the pairs before it have already changed Mapping.
    for (const QString& pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // With no '=' equals is -1, and left(-1) gives the whole pair.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString column = pair.left(equals).trimmed();
        const int at = int(Columns.indexOf(column));
        const int field = equals < 0 ? -2 : FieldByName(pair.mid(equals + 1).trimmed());
        QString problem;
        if (equals < 0)
            problem = QStringLiteral("\"%1\" is not of the form Column=Field").arg(pair.trimmed());
        else if (at < 0)
            problem = QStringLiteral("the file has no column \"%1\"").arg(column);
        else if (field < 0)
            problem = QStringLiteral("there is no field \"%1\"").arg(pair.mid(equals + 1).trimmed());
        else if (!CanMap(at))
            problem = QStringLiteral("the column \"%1\" is read by the %2 rules or holds loans")
                          .arg(column, FormatCaption(Format));
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        // Mapping changes only after every check on the pair has passed.
        Mapping[at] = field;
    }
    return true;
}

QString TImportSession::MappingText() const
{
    // Only mappable columns are written, the same ones ApplyMappingText accepts, so the text reads
    // back.
    QStringList pairs;
    for (int i = 0; i < Columns.size(); ++i)
        if (CanMap(i))
            pairs << QStringLiteral("%1=%2").arg(Columns[i], FieldName(Mapping[i]));
    return pairs.join(QLatin1Char(','));
}

void TImportSession::PreselectMapping(const TSettingsStore* settings)
{
    const QStringList own = FormatColumns(Format);
    for (int i = 0; i < Columns.size(); ++i)
        Mapping[i] = own.contains(Columns[i])       ? ByFormat
                     : !CanMap(i)                   ? SkipColumn
                     : Format == TImportFormat::Csv ? KnownColumnField(Columns[i], *FFields)
                                                    : SkipColumn;
    if (!settings || Columns.isEmpty())
        return;
    const QString remembered = settings->ReadString(MappingsSection, Columns.join(QLatin1Char('|')), {});
    if (!remembered.isEmpty()) {
        const QList<int> suggested = Mapping;
        // All or nothing: if any remembered pair fails, the suggested mapping comes back whole.
        if (!ApplyMappingText(remembered, nullptr))
            Mapping = suggested;
    }
}

void TImportSession::RememberMapping(TSettingsStore& settings) const
{
    // Only delimited files with a header have a mapping to remember.
    if (IsDelimited() && !Columns.isEmpty())
        settings.WriteString(MappingsSection, Columns.join(QLatin1Char('|')), MappingText());
}

void TImportSession::Read(const TBookRoot* target)
{
    ReadBooks({});
    if (target)
        MarkDuplicates(*target);
}

void TImportSession::ReadBooks(const QSet<int>& dropRows)
{
    // Each read replaces the previous preview, report, covers and books.
    Report = {};
    Preview.clear();
    FCovers.clear();
    FBooks.reset();
    switch (Format) {
    case TImportFormat::Tomekeep:
        ReadCollection();
        // Collection books are rows 1, 2, … in file order; going backwards keeps the unvisited
        // indexes of Books and Preview in step while entries are removed.
        for (int i = FBooks ? FBooks->Books().Count() - 1 : -1; i >= 0; --i)
            if (dropRows.contains(i + 1)) {
                FBooks->Books().FreeAt(i);
                Preview.removeAt(i);
            }
        break;
    case TImportFormat::Tellico:
        ReadTellicoFile(dropRows);
        break;
    default:
        ReadDelimited(dropRows);
        break;
    }
    // Rows from the readers may arrive out of order; the report lists them by row.
    std::sort(Report.Skipped.begin(), Report.Skipped.end(),
              [](const TSkippedRow& a, const TSkippedRow& b) { return a.Row < b.Row; });
}

void TImportSession::ReadDelimited(const QSet<int>& dropRows)
{
    TImportBuilder builder;
    builder.RatingScale = RatingScale;
    if (FDecoded.FellBack)
        Report.Notes << QStringLiteral("The file is not UTF-8; it was read as Windows-1252");
    const QStringList own = FormatColumns(Format);
    int titleColumn = -1;
    // The first column that the format reads as Title, or that is mapped to the title field,
    // decides whether a row has a title. Without one no row can become a book, so reading stops
    // with an empty root.
    for (int i = 0; i < Columns.size() && titleColumn < 0; ++i)
        if ((Mapping[i] == ByFormat && Columns[i] == QLatin1String("Title")) || Mapping[i] == bfTitle)
            titleColumn = i;
    if (titleColumn < 0) {
        Report.Notes << QStringLiteral("No column goes to Title: map one to import books");
        FBooks = builder.TakeRoot();
        return;
    }
    QList<bool> used(Columns.size(), false);
    TDelimitedReader reader(FDecoded.Text, FDelimiter);
    TDelimitedRow row;
    reader.Next(row);  // the header
    QStringList notes;
    TRowValues values;
    while (reader.Next(row)) {
        if (!row.Error.isEmpty()) {
            Report.Skipped << TSkippedRow{row.Line, row.Error};
            continue;
        }
        if (row.Fields.size() != Columns.size()) {
            // For example "5 fields where the header has 6".
            Report.Skipped << TSkippedRow{row.Line, QStringLiteral("%1 fields where the header has %2")
                                                        .arg(row.Fields.size())
                                                        .arg(Columns.size())};
            continue;
        }
        if (row.Fields[titleColumn].trimmed().isEmpty()) {
            Report.Skipped << TSkippedRow{row.Line, QStringLiteral("no title")};
            continue;
        }
        // Rows to drop are tested after the checks, so they disappear without a line of their own
        // in the report.
        if (dropRows.contains(row.Line))
            continue;
        TBook& book = builder.NewBook();
        notes.clear();
        // For formats other than plain CSV, the format's rules get the columns they read, by name,
        // before the mapped columns are applied.
        if (Format != TImportFormat::Csv) {
            values.clear();
            for (int i = 0; i < Columns.size(); ++i)
                if (Mapping[i] == ByFormat)
                    values.insert(Columns[i], row.Fields[i]);
            ApplyFormatRow(Format, values, builder, book, ShelvesField, notes);
        }
        // used records skipped columns that hold a value in any row, so each gets one note after
        // the loop.
        for (int i = 0; i < Columns.size(); ++i) {
            if (Mapping[i] > 0)
                builder.Apply(book, Mapping[i], row.Fields[i], notes);
            else if (Mapping[i] == SkipColumn && !used[i] && !row.Fields[i].trimmed().isEmpty())
                used[i] = true;
        }
        for (const QString& note : notes)
            Report.Notes << QStringLiteral("Row %1: %2").arg(row.Line).arg(note);
        Preview << TPreviewBook{&book, row.Line, {}, false};
    }
    bool loans = false;
    // All loan columns share a single note; every other skipped column with data gets its own, and
    // columns empty in every row get none.
    for (int i = 0; i < Columns.size(); ++i)
        if (used[i] && IsLoanColumn(Format, Columns[i]))
            loans = true;
        else if (used[i])
            Report.Notes << QStringLiteral("Column \"%1\" is not imported").arg(Columns[i]);
    if (loans)
        Report.Notes << QStringLiteral("Loans are not imported");
    FBooks = builder.TakeRoot();
}

void TImportSession::ReadTellicoFile(const QSet<int>& dropRows)
{
    TImportBuilder builder;
    TTellicoResult result = ReadTellico(FBytes, builder, ShelvesField, Report);
    FCovers = std::move(result.Covers);
    // An error is recorded, but the books read before it stay.
    if (!result.Error.isEmpty())
        Error = QStringLiteral("%1: %2").arg(FileName, result.Error);
    // Entries count as rows; those without a title were not made into books.
    QSet<int> skipped;
    for (const TSkippedRow& row : Report.Skipped)
        skipped << row.Row;
    int entry = 0;
    // Book i gets the number of the i-th entry not in the skipped list: with entry 2 skipped, the
    // books get rows 1, 3, 4, and so on.
    for (int i = 0; i < builder.Root().Books().Count(); ++i) {
        while (skipped.contains(++entry)) {
        }
        Preview << TPreviewBook{builder.Root().Books().Book(i), entry, {}, false};
    }
    FBooks = builder.TakeRoot();
    // Backwards, so removals leave the unvisited indexes in place; a dropped book's cover goes
    // too, since covers are keyed by the book.
    for (int i = int(Preview.size()) - 1; i >= 0; --i)
        if (dropRows.contains(Preview[i].Row)) {
            FCovers.remove(Preview[i].Book);
            FBooks->Books().FreeAt(i);
            Preview.removeAt(i);
        }
}

void TImportSession::ReadCollection()
{
    FBooks = TRootItem::New<TBookRoot>();
    const TLoadResult result = FBooks->LoadFromBytes(FBytes, FileName);
    // Without a usable file no books remain, so the preview stays empty and Commit returns null.
    if (!result.Usable()) {
        Error = result.Message.isEmpty() ? QStringLiteral("%1: not a collection file").arg(FileName)
                                         : result.Message;
        FBooks.reset();
        return;
    }
    if (!result.Message.isEmpty())
        Report.Notes << result.Message;
    if (FBooks->Loans->Count() > 0)
        Report.Notes << QStringLiteral("Loans are not imported");
    for (int i = 0; i < FBooks->Books().Count(); ++i)
        Preview << TPreviewBook{FBooks->Books().Book(i), i + 1, {}, false};
}

void TImportSession::MarkDuplicates(const TBookRoot& target)
{
    // Target books with an ISBN go only into the ISBN set and the rest only into the title set; an
    // incoming book with an ISBN is compared only by ISBN, one without only by title and author.
    QSet<QString> isbns;
    QSet<QString> titles;
    for (TDataItem* item : target.Books()) {
        auto* book = static_cast<TBook*>(item);
        if (const QString isbn = NormalizeIsbn(book->ISBN); !isbn.isEmpty())
            isbns << isbn;
        else
            titles << TitleKey(*book);
    }
    for (TPreviewBook& each : Preview) {
        if (const QString isbn = NormalizeIsbn(each.Book->ISBN); !isbn.isEmpty()) {
            if (isbns.contains(isbn))
                each.Duplicate = QStringLiteral("the collection holds a book with ISBN %1").arg(isbn);
        } else if (titles.contains(TitleKey(*each.Book))) {
            each.Duplicate = QStringLiteral("the collection holds a book with this title and author");
        }
    }
}

int TImportSession::BooksToImport() const
{
    int count = 0;
    for (const TPreviewBook& each : Preview)
        if (each.Duplicate.isEmpty() || each.Keep)
            ++count;
    return count;
}

int TImportSession::RowsSkipped() const
{
    // With 3 skipped rows, 10 previews and 2 duplicates not kept, 8 books import and 3 + 10 − 8 =
    // 5 rows count as skipped.
    return int(Report.Skipped.size() + Preview.size()) - BooksToImport();
}

QString TImportSession::Summary() const
{
    return QStringLiteral("%1 books to import, %2 rows skipped").arg(BooksToImport()).arg(RowsSkipped());
}

QList<TSkippedRow> TImportSession::SkippedRows() const
{
    QList<TSkippedRow> rows = Report.Skipped;
    for (const TPreviewBook& each : Preview)
        if (!each.Duplicate.isEmpty() && !each.Keep)
            rows << TSkippedRow{each.Row, each.Duplicate};
    // The stable sort places duplicates among the rows skipped while reading, all in row order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TSkippedRow& a, const TSkippedRow& b) { return a.Row < b.Row; });
    return rows;
}

TBook* TImportSession::Commit(TBookRoot& target, const QString& imageFolder)
{
    // Nothing was read, or the file was unusable: the target stays as it is.
    if (!FBooks)
        return nullptr;
    QSet<int> dropRows;
    for (const TPreviewBook& each : Preview)
        if (!each.Duplicate.isEmpty() && !each.Keep)
            dropRows << each.Row;
    // Read again without the books left out, so that no entry only they used comes along.
    if (!dropRows.isEmpty())
        ReadBooks(dropRows);
    // Covers are handled only when there are some, a folder is given and it exists or can be made.
    if (!FCovers.isEmpty() && !imageFolder.isEmpty() && QDir().mkpath(imageFolder)) {
        QTemporaryDir unpacked;
        for (auto cover = FCovers.cbegin(); cover != FCovers.cend(); ++cover) {
            // Each cover is written under its own file name to a temporary folder removed at the
            // end of this block, then copied into the image folder; a cover that fails to write or
            // copy is passed over and its book keeps no cover.
            const QString path = QDir(unpacked.path()).filePath(cover->FileName);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(cover->Data) != cover->Data.size())
                continue;
            file.close();
            if (const std::optional<QString> copy = CopyCoverToFolder(path, imageFolder))
                LinkFrontCover(*cover.key(), *copy);
        }
    }
    // The first imported book, or null when no book is left.
    TBook* first = FBooks->Books().Count() > 0 ? FBooks->Books().Book(0) : nullptr;
    target.MergeCollection(*FBooks);
    // The session is emptied, so a second Commit returns null until the file is read again.
    FBooks.reset();
    FCovers.clear();
    Preview.clear();
    return first;
}
