#pragma once
// One import of another cataloguer's file, as the import dialog and the command line run it: the file
// read into a temporary collection with the choices made (format, encoding, delimiter, which column goes
// to which field, where shelves go, the rating scale), the rows set aside and what was not taken, the
// books the open collection already holds, and on confirmation the merge into the open collection.
// Nothing of the open collection changes before Commit.

#include "import/cImportFormats.h"
#include "import/cImportTellico.h"
#include "import/cImportText.h"

#include <QSet>
#include <memory>

class TSettingsStore;

class TImportSession {
public:
    static constexpr qint64 MaxFileSize = qint64(512) << 20;
    // Mapping values besides field IDs.
    static constexpr int SkipColumn = 0;
    static constexpr int ByFormat = -1;  // the format reads the column by its own rules

    // One book of the preview, with the row of the file it came from.
    struct TPreviewBook {
        TBook* Book = nullptr;
        int Row = 0;
        QString Duplicate;  // why the collection seems to hold it already; empty when it does not
        bool Keep = false;  // imported although it is a duplicate
    };

    // Reads the file and works out its format, encoding, delimiter and columns; false, with Error set,
    // when it cannot be read at all.
    bool Open(const QString& fileName);
    // The same for the bytes of a file already read (`fileName` names it in the texts).
    void OpenBytes(const QByteArray& bytes, const QString& fileName);
    QString FileName;
    QString Error;

    TImportFormat Format = TImportFormat::Csv;
    bool IsDelimited() const { return Format != TImportFormat::Tellico && Format != TImportFormat::Tomekeep; }
    // Changing the format, the encoding or the delimiter takes Prepare, which reads the columns again.
    TTextEncoding Encoding = TTextEncoding::Detect;
    QChar Delimiter;  // null: detected
    void Prepare();
    TTextEncoding UsedEncoding() const { return FDecoded.Encoding; }
    bool EncodingFellBack() const { return FDecoded.FellBack; }
    QChar UsedDelimiter() const { return FDelimiter; }

    // The header of a delimited file and the field each column goes to (a field ID, SkipColumn or
    // ByFormat).
    QStringList Columns;
    QList<int> Mapping;
    int ShelvesField = bfGenre;
    TRatingScale RatingScale = TRatingScale::Ten;
    // Whether the user may choose the column's field (not for columns the format reads, nor loans).
    bool CanMap(int column) const;
    // "Column=Field,...", field by name or "(skip)"; false, with the reason, for a name that is unknown.
    bool ApplyMappingText(const QString& text, QString* error);
    QString MappingText() const;
    // The mapping remembered for this header, else the one the column names suggest.
    void PreselectMapping(const TSettingsStore* settings);
    void RememberMapping(TSettingsStore& settings) const;

    // Reads the books with the choices made; books `target` seems to hold already are marked.
    void Read(const TBookRoot* target);
    const TBookRoot* Books() const { return FBooks.get(); }
    QList<TPreviewBook> Preview;
    TImportReport Report;
    int BooksToImport() const;
    int RowsSkipped() const;
    // "%d books to import, %d rows skipped".
    QString Summary() const;
    // The rows skipped with their reasons, duplicates left out included, in row order.
    QList<TSkippedRow> SkippedRows() const;

    // Merges the books to import into `target`, covers copied into `imageFolder`; the first imported book,
    // none when there was nothing to import. The session is used up.
    TBook* Commit(TBookRoot& target, const QString& imageFolder);

private:
    void ReadBooks(const QSet<int>& dropRows);
    void ReadDelimited(const QSet<int>& dropRows);
    void ReadTellicoFile(const QSet<int>& dropRows);
    void ReadCollection();
    void MarkDuplicates(const TBookRoot& target);
    QString FieldName(int fieldID) const;
    int FieldByName(const QString& name) const;

    QByteArray FBytes;
    TDecodedText FDecoded;
    QChar FDelimiter;
    std::unique_ptr<TBookRoot> FBooks;
    QHash<TBook*, TImportCover> FCovers;
    // Field names, from a collection of the program's own.
    std::unique_ptr<TBookRoot> FFields;
};
