#pragma once
// The table exports. TExport writes the chosen columns of a list of items line by line, to a file that
// takes the place of the old one only when every write succeeded, or to memory for a preview;
// TExportAscii makes delimited text and TExportHTML a page with one table. Also what their dialogs
// keep: the choices as stored in the settings, and the items with their column and sort lists.

#include "export/cProcess.h"

#include <QStringList>
#include <memory>

class TAtomicWriter;
class TColumnFieldRefList;
class TDataItem;
class TDataRefList;
class TRootItem;
class TSettingsStore;
class TSortFieldRefList;

enum TExportTarget { etFile = 0, etMemory = 1 };

class TExport : public TProcess {
public:
    explicit TExport(QObject* owner = nullptr);
    ~TExport() override;

    TDataRefList* Items = nullptr;           // not owned
    TColumnFieldRefList* Columns = nullptr;  // not owned
    QString FileName;
    TExportTarget Target = etFile;
    QStringList Lines;  // the output of a memory run
    int ExportedCount = 0;

    // Gets the target ready: asks before replacing a file and opens it. False: nothing to do.
    virtual bool Prepare(TExportTarget target);
    void WriteLine(const QString& text);
    // Writes at most `count` items (the header and footer always). False when nothing was done or the
    // file could not be written; every failure has been shown.
    bool Run(int count, TExportTarget target);
    // The bytes a file would hold for `lines` (a memory run's output).
    QByteArray FileBytes(const QStringList& lines);

protected:
    virtual void WriteHeader() {}
    virtual void WriteItem(TDataItem& item) = 0;
    virtual void WriteFooter() {}
    // The bytes of one line without its end, and what a file starts with.
    virtual QByteArray EncodeLine(const QString& text) { return text.toUtf8(); }
    virtual QByteArray Preamble() const { return {}; }
    // The message after a file export, as counted.
    virtual QString DoneMessage() const;

private:
    std::unique_ptr<TAtomicWriter> FFile;
};

// How a text export turns characters into bytes.
enum class TExportEncoding { Windows1252 = 0, Utf8 = 1, Utf8Bom = 2 };

class TExportAscii : public TExport {
public:
    using TExport::TExport;
    QString Qualifier = QStringLiteral("\"");
    QString Delimiter = QStringLiteral(",");
    QString LineBreak = QStringLiteral(" ");  // what every line break inside a value becomes
    bool IncludeFieldNames = false;
    TExportEncoding Encoding = TExportEncoding::Windows1252;
    // Characters the encoding could not hold in the last run; each was written as "?".
    int UnencodableCount = 0;

    bool Prepare(TExportTarget target) override;
    // One field: line breaks replaced, qualifier characters inside doubled, enclosed in the qualifier.
    QString Field(const QString& value) const;
    // Field(value) added to the end of `line`.
    void AppendField(QString& line, const QString& value) const;

protected:
    void WriteHeader() override;
    void WriteItem(TDataItem& item) override;
    QByteArray EncodeLine(const QString& text) override;
    QByteArray Preamble() const override;
    QString DoneMessage() const override;
};

class TExportHTML : public TExport {
public:
    using TExport::TExport;
    bool Border = true;
    bool CreditLine = true;

    bool Prepare(TExportTarget target) override;
    // A value as cell text: markup characters escaped, other than ASCII as numeric references, CR LF
    // as "<BR>".
    static QString CellText(const QString& value);

protected:
    void WriteHeader() override;
    void WriteItem(TDataItem& item) override;
    void WriteFooter() override;
    QByteArray EncodeLine(const QString& text) override { return text.toLatin1(); }
};

// "list" becomes "list.txt" with extension "txt"; a name with an extension, or none, stays.
QString WithDefaultExtension(const QString& name, const QString& extension);

// The text export dialog's choices, kept in section "fmExportAscii".
struct TExportAsciiChoices {
    enum TFormat { fmCustom = 0, fmSpreadsheet = 1 };
    static const QStringList FormatNames, DelimiterNames, QualifierNames, ReplaceNames, EncodingNames;

    QString FileName;
    int Format = fmCustom;
    int Delimiter = 0;
    int TextQualifier = 0;
    bool IncludeFieldNames = false;
    int ReplaceEnter = 0;
    int Encoding = int(TExportEncoding::Windows1252);

    void Read(const TSettingsStore& settings);
    void Write(TSettingsStore& settings) const;
    // A format starts with its own encoding: Windows-1252 for custom, UTF-8 with BOM for spreadsheets.
    void SetFormat(int format);
    // The spreadsheet format fixes delimiter, qualifier, line breaks and the header row.
    bool CustomControlsEnabled() const { return Format == fmCustom; }
    void ApplyTo(TExportAscii& target) const;
};

// The HTML table dialog's choices, kept in section "fmExportHtml".
struct TExportHtmlChoices {
    QString FileName = QStringLiteral("export.htm");
    bool Border = true;
    bool IncludeLink = true;
    void Read(const TSettingsStore& settings);
    void Write(TSettingsStore& settings) const;
    void ApplyTo(TExportHTML& target) const;
};

// What a table export dialog works on: the items it was given, sorted in place by its own sort fields,
// and its column and sort lists for their item kind, stored under its settings section.
class TTableExportSession {
public:
    TTableExportSession(TRootItem& root, TDataRefList& items, int itemKind, const QString& section,
                        TExport& exporter);
    ~TTableExportSession();

    TColumnFieldRefList& Columns() const { return *FColumns; }
    TSortFieldRefList& SortFields() const { return *FSortFields; }
    TExport& Exporter() const { return FExport; }
    void Load(TSettingsStore& settings);
    void Save(TSettingsStore& settings) const;
    // Sorts the items by the sort fields.
    void Sort();
    // "%d items to be exported"
    QString StatusText() const;
    // The first 25 items as the export writes them.
    QStringList Preview();

private:
    TDataRefList& FItems;
    QString FSection;
    int FItemKind;
    TExport& FExport;
    std::unique_ptr<TColumnFieldRefList> FColumns;
    std::unique_ptr<TSortFieldRefList> FSortFields;
};

// The collection XML of `itemOrList` without a style sheet, written to `path` in UTF-8 as one line.
// False, with the reason in `error`, when it could not be written.
bool ExportXmlFile(TRootItem& root, TDataRefList& items, const QString& path, QString* error);
