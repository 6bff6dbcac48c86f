/*
 * Exports a list of data items as delimited text or as an HTML table. The output goes either to a
 * file through an atomic writer or to a list of lines in memory for a preview. TExport::Run drives
 * each export: Prepare, the subclass's WriteHeader, one WriteItem per item, WriteFooter, then
 * committing the file; subclasses also supply the byte encoding of each line and any preamble. The
 * choice classes read and write the dialogs' settings and copy them onto an exporter with ApplyTo.
 * TTableExportSession connects items and columns to an exporter, keeps the column and sort
 * settings, and produces previews.
 */
#include "export/cExport.h"

#include "app/cGlobal.h"
#include "model/cCryptStream.h"
#include "model/cData.h"
#include "model/cData_FieldRefs.h"
#include "platform/AtomicFile.h"
#include "platform/Messenger.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>

namespace {

// Used where line breaks inside a field are kept: the "Do not replace" choice and the spreadsheet
// format both write every break as CR LF.
const QString CRLF = QStringLiteral("\r\n");

// Every CR LF pair, lone CR and lone LF becomes `replacement`, once.
QString ReplaceLineBreaks(const QString& text, const QString& replacement)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += replacement;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TExport

TExport::TExport(QObject* owner) : TProcess(owner) {}

TExport::~TExport() = default;

// ExportedCount is reset for both targets. A memory export only clears Lines: there is no file
// name check, no overwrite prompt and no progress maximum. A file export stops on an empty name,
// and on any answer other than Yes when the file exists.
bool TExport::Prepare(TExportTarget target)
{
    Target = target;
    ShowWindow = target == etFile;
    if (!Items || !Columns)
        return false;
    ExportedCount = 0;
    if (target == etMemory) {
        Lines.clear();
        return true;
    }
    if (FileName.isEmpty())
        return false;
    if (QFileInfo::exists(FileName)
        && Messenger().AskYesNo(
               QStringLiteral("File %1 already exists, do you want to overwrite it?").arg(FileName))
               != TMessageAnswer::Yes)
        return false;
    // Max is the full item count, so progress is measured against all items even when Run is given
    // a smaller count.
    Max = Items->Count();
    SetMessage(QStringLiteral("Exporting..."));
    FFile = std::make_unique<TAtomicWriter>(FileName);
    // The preamble goes first. If opening or writing fails, the writer is dropped, so later
    // WriteLine calls write nothing.
    if (!FFile->Open() || !FFile->Write(Preamble())) {
        FFile.reset();
        Messenger().ShowError(QStringLiteral("Could not create export file: \"%1\"").arg(FileName));
        return false;
    }
    return true;
}

// Memory lines are kept as text without a line end. File lines are encoded by the subclass and
// always end in CR LF bytes, whatever the text held.
void TExport::WriteLine(const QString& text)
{
    if (Target == etMemory)
        Lines << text;
    else if (FFile) {
        FFile->Write(EncodeLine(text));
        FFile->Write(QByteArrayLiteral("\r\n"));
    }
}

// The loop stops at `count` (25 for a preview), at the end of the list, on cancellation, or once
// the writer reports a failure. The footer and Finish still run after a stop.
bool TExport::Run(int count, TExportTarget target)
{
    if (!Prepare(target))
        return false;
    Start();
    WriteHeader();
    for (int i = 0; i < count && i < Items->Count() && !IsCancelled(); ++i) {
        if (FFile && FFile->Failed())
            break;
        PrefetchAhead(*Items, i);
        WriteItem(*Items->Items(i));
        ++ExportedCount;
        SetProgress(i + 1);
    }
    WriteFooter();
    Finish();
    if (target == etMemory)
        return true;
    // Prepare has made the writer for a file target. Moving it into a local leaves the exporter
    // without a writer once Commit has run.
    const std::unique_ptr<TAtomicWriter> file = std::move(FFile);
    if (!file->Commit()) {
        Messenger().ShowError(
            QStringLiteral("Could not write export file \"%1\": %2").arg(FileName, file->ErrorString()));
        return false;
    }
    Messenger().ShowInfo(DoneMessage());
    return true;
}

// Produces the same bytes a file export writes for these lines: the preamble, then each line
// encoded and ending in CR LF.
QByteArray TExport::FileBytes(const QStringList& lines)
{
    QByteArray bytes = Preamble();
    for (const QString& line : lines)
        bytes += EncodeLine(line) + "\r\n";
    return bytes;
}

// The count is items actually written, which can be fewer than the list after a cancel or a
// failure.
QString TExport::DoneMessage() const
{
    return QStringLiteral("%1 Items exported to \"%2\"").arg(ExportedCount).arg(FileName);
}

// ---------------------------------------------------------------------------------------------------
// TExportAscii

bool TExportAscii::Prepare(TExportTarget target)
{
    // Reset before the base Prepare, so each run, previews included, counts only its own replaced
    // characters.
    UnencodableCount = 0;
    if (!TExport::Prepare(target))
        return false;
    SetCaption(QStringLiteral("Export to ASCII"));
    return true;
}

// Line breaks are replaced first, then each qualifier is doubled and the whole value is wrapped.
// Example with a double quote as qualifier: say "hi" becomes "say ""hi""" with quotes around it.
// With no qualifier, only the line breaks change.
QString TExportAscii::Field(const QString& value) const
{
    QString text = ReplaceLineBreaks(value, LineBreak);
    if (Qualifier.isEmpty())
        return text;
    text.replace(Qualifier, Qualifier + Qualifier);
    return Qualifier + text + Qualifier;
}

void TExportAscii::AppendField(QString& line, const QString& value) const
{
    // Most values hold neither a line break nor the qualifier: they go in as they are.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))
        || (!Qualifier.isEmpty() && value.contains(Qualifier))) {
        line += Field(value);
        return;
    }
    line += Qualifier;
    line += value;
    line += Qualifier;
}

void TExportAscii::WriteHeader()
{
    // Field names go through Field, so they are qualified and their line breaks replaced like any
    // value.
    if (!IncludeFieldNames)
        return;
    QStringList fields;
    for (int i = 0; i < Columns->Count(); ++i)
        fields << Field(Columns->Column(i)->Field->GetDisplayNamePlain());
    WriteLine(fields.join(Delimiter));
}

void TExportAscii::WriteItem(TDataItem& item)
{
    QString line;
    line.reserve(256);
    // The delimiter goes before every field but the first, so a line never starts or ends with
    // one.
    for (int i = 0; i < Columns->Count(); ++i) {
        if (i > 0)
            line += Delimiter;
        AppendField(line, item.GetValueAsString(Columns->Column(i)->Field));
    }
    WriteLine(line);
}

QByteArray TExportAscii::EncodeLine(const QString& text)
{
    // Both UTF-8 choices encode the same way; only Preamble adds the byte order mark.
    if (Encoding != TExportEncoding::Windows1252)
        return text.toUtf8();
    // Most lines fit the code page, so the whole line is tried first and the
    // character-by-character pass runs only on failure.
    if (QByteArray bytes; Win1252::TryEncode(text, bytes))
        return bytes;
    // One "?" for each character the code page lacks, a pair of surrogates being one character.
    QString held;
    held.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another unit is taken as a pair; at the very end of the
        // text it stands alone. The `i += length - 1` then skips the low half.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        if (Win1252::CanEncode(character)) {
            held += character;
        } else {
            held += QLatin1Char('?');
            ++UnencodableCount;
        }
        i += length - 1;
    }
    return Win1252::Encode(held);
}

QByteArray TExportAscii::Preamble() const
{
    // The bytes are the UTF-8 byte order mark, written only for the "UTF-8 with BOM" choice.
    return Encoding == TExportEncoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
}

QString TExportAscii::DoneMessage() const
{
    QString text = TExport::DoneMessage();
    // The note is added only when some character was replaced.
    if (UnencodableCount > 0)
        text += QStringLiteral("\n%1 could not be written in Windows-1252 and became \"?\".")
                    .arg(CountOf(UnencodableCount, QStringLiteral("character")));
    return text;
}

// ---------------------------------------------------------------------------------------------------
// TExportHTML

bool TExportHTML::Prepare(TExportTarget target)
{
    if (!TExport::Prepare(target))
        return false;
    SetCaption(QStringLiteral("Export to HTML"));
    return true;
}

// Escapes &, <, > and ". A CR LF pair becomes <BR>, while a lone CR or LF passes through as it is.
// Each non-ASCII character becomes a decimal reference: "é" gives "&#233;", and the surrogate pair
// of U+1F600 is joined into "&#128512;". An unpaired surrogate is written as its own code.
QString TExportHTML::CellText(const QString& value)
{
    QString text;
    text.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '&':
            text += QLatin1String("&amp;");
            break;
        case '<':
            text += QLatin1String("&lt;");
            break;
        case '>':
            text += QLatin1String("&gt;");
            break;
        case '"':
            text += QLatin1String("&quot;");
            break;
        case '\r':
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n')) {
                text += QLatin1String("<BR>");
                ++i;
            } else {
                text += c;
            }
            break;
        default:
            if (c.unicode() < 0x80) {
                text += c;
            } else {
                char32_t code = c.unicode();
                if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate())
                    code = QChar::surrogateToUcs4(c, value[++i]);
                text += QStringLiteral("&#%1;").arg(quint32(code));
            }
        }
    }
    return text;
}

void TExportHTML::WriteHeader()
{
    // Each tag and each header cell goes on its own line through WriteLine.
    WriteLine(QStringLiteral("<HTML>"));
    WriteLine(QStringLiteral("<BODY>"));
    WriteLine(Border ? QStringLiteral("<TABLE BORDER=1>") : QStringLiteral("<TABLE BORDER=0>"));
    WriteLine(QStringLiteral("<TR ALIGN=LEFT>"));
    for (int i = 0; i < Columns->Count(); ++i)
        WriteLine(QStringLiteral("<TH>") + CellText(Columns->Column(i)->Field->GetDisplayNamePlain())
                  + QStringLiteral("</TH>"));
    WriteLine(QStringLiteral("</TR>"));
}

void TExportHTML::WriteItem(TDataItem& item)
{
    WriteLine(QStringLiteral("<TR ALIGN=LEFT>"));
    for (int i = 0; i < Columns->Count(); ++i) {
        const QString value = item.GetValueAsString(Columns->Column(i)->Field);
        // An empty value is shown as "-", so the cell is not left empty.
        WriteLine(value.isEmpty() ? QStringLiteral("<TD>-</TD>")
                                  : QStringLiteral("<TD>") + CellText(value) + QStringLiteral("</TD>"));
    }
    WriteLine(QStringLiteral("</TR>"));
}

void TExportHTML::WriteFooter()
{
    // The credit row spans all columns, using COLSPAN set to the column count.
    if (CreditLine) {
        WriteLine(QStringLiteral("<TR ALIGN=CENTER>"));
        WriteLine(QStringLiteral("<TD COLSPAN = %1><font size=1>This list has been created with <a "
                                 "href=\"%2\">%3 %4</a></font></TD>")
                      .arg(Columns->Count())
                      .arg(ProductWebAddress(), ProductTitle(), VersionText()));
        WriteLine(QStringLiteral("</TR>"));
    }
    WriteLine(QStringLiteral("</TABLE>"));
    WriteLine(QStringLiteral("</BODY>"));
    WriteLine(QStringLiteral("</HTML>"));
}

// ---------------------------------------------------------------------------------------------------
// The dialogs' choices

QString WithDefaultExtension(const QString& name, const QString& extension)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + extension;
}

const QStringList TExportAsciiChoices::FormatNames = {QStringLiteral("Custom"),
                                                      QStringLiteral("Spreadsheet CSV (RFC 4180)")};
// The positions in these lists are the indexes stored in the settings, and they match the
// delimiters, qualifiers and breaks arrays in ApplyTo.
const QStringList TExportAsciiChoices::DelimiterNames = {QStringLiteral("Semicolon (;)"),
                                                         QStringLiteral("Comma (,)"), QStringLiteral("TAB"),
                                                         QStringLiteral("Space ( )")};
const QStringList TExportAsciiChoices::QualifierNames = {
    QStringLiteral("Double Quote (\")"), QStringLiteral("Single Quote (')"), QStringLiteral("None")};
const QStringList TExportAsciiChoices::ReplaceNames = {
    QStringLiteral("Space ( )"), QStringLiteral("New Line marker (\\n)"), QStringLiteral("Do not replace")};
const QStringList TExportAsciiChoices::EncodingNames = {
    QStringLiteral("Windows-1252"), QStringLiteral("UTF-8"), QStringLiteral("UTF-8 with BOM")};

namespace {
const QString AsciiSection = QStringLiteral("fmExportAscii");
const QString HtmlSection = QStringLiteral("fmExportHtml");

int DefaultEncoding(int format)
{
    // The spreadsheet format defaults to UTF-8 with BOM; every other format defaults to
    // Windows-1252.
    return int(format == TExportAsciiChoices::fmSpreadsheet ? TExportEncoding::Utf8Bom
                                                            : TExportEncoding::Windows1252);
}
}  // namespace

void TExportAsciiChoices::Read(const TSettingsStore& settings)
{
    // Format is read before Encoding because Encoding's default depends on it. The trailing
    // numbers of ReadInteger are the allowed lowest and highest values.
    FileName = settings.ReadString(AsciiSection, QStringLiteral("FileName"), QString());
    Format = settings.ReadInteger(AsciiSection, QStringLiteral("Format"), fmCustom, fmCustom, fmSpreadsheet);
    Delimiter = settings.ReadInteger(AsciiSection, QStringLiteral("Delimiter"), 0, 0, 3);
    TextQualifier = settings.ReadInteger(AsciiSection, QStringLiteral("TextQualifier"), 0, 0, 2);
    IncludeFieldNames = settings.ReadBool(AsciiSection, QStringLiteral("IncludeFieldNames"), false);
    ReplaceEnter = settings.ReadInteger(AsciiSection, QStringLiteral("ReplaceEnter"), 0, 0, 2);
    Encoding = settings.ReadInteger(AsciiSection, QStringLiteral("Encoding"), DefaultEncoding(Format), 0, 2);
}

void TExportAsciiChoices::Write(TSettingsStore& settings) const
{
    settings.WriteString(AsciiSection, QStringLiteral("FileName"), FileName);
    settings.WriteInteger(AsciiSection, QStringLiteral("Format"), Format);
    settings.WriteInteger(AsciiSection, QStringLiteral("Delimiter"), Delimiter);
    settings.WriteInteger(AsciiSection, QStringLiteral("TextQualifier"), TextQualifier);
    settings.WriteBool(AsciiSection, QStringLiteral("IncludeFieldNames"), IncludeFieldNames);
    settings.WriteInteger(AsciiSection, QStringLiteral("ReplaceEnter"), ReplaceEnter);
    settings.WriteInteger(AsciiSection, QStringLiteral("Encoding"), Encoding);
}

void TExportAsciiChoices::SetFormat(int format)
{
    Format = format;
    // Choosing a format resets the encoding to that format's default and replaces the earlier
    // choice.
    Encoding = DefaultEncoding(format);
}

void TExportAsciiChoices::ApplyTo(TExportAscii& target) const
{
    // The arrays follow the order of the name lists. The last break entry, CR LF, is "Do not
    // replace": every break style in a value is written as CR LF.
    static const QString delimiters[] = {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("\t"),
                                         QStringLiteral(" ")};
    static const QString qualifiers[] = {QStringLiteral("\""), QStringLiteral("'"), QString()};
    static const QString breaks[] = {QStringLiteral(" "), QStringLiteral("\\n"), CRLF};
    target.FileName = FileName;
    // Stored indexes are bounded again, so a value out of range picks the nearest entry, never one
    // outside the array.
    target.Encoding = TExportEncoding(qBound(0, Encoding, 2));
    // The spreadsheet format ignores the custom delimiter, qualifier, break and field name
    // choices, but still uses the chosen encoding.
    if (Format == fmSpreadsheet) {
        target.Delimiter = QStringLiteral(",");
        target.Qualifier = QStringLiteral("\"");
        target.LineBreak = CRLF;
        target.IncludeFieldNames = true;
        return;
    }
    target.Delimiter = delimiters[qBound(0, Delimiter, 3)];
    target.Qualifier = qualifiers[qBound(0, TextQualifier, 2)];
    target.LineBreak = breaks[qBound(0, ReplaceEnter, 2)];
    target.IncludeFieldNames = IncludeFieldNames;
}

void TExportHtmlChoices::Read(const TSettingsStore& settings)
{
    FileName = settings.ReadString(HtmlSection, QStringLiteral("FileName"), QStringLiteral("export.htm"));
    Border = settings.ReadBool(HtmlSection, QStringLiteral("Border"), true);
    // The setting key differs from the member's name; renaming either would lose saved values.
    IncludeLink = settings.ReadBool(HtmlSection, QStringLiteral("IncludeQuorvaneLink"), true);
}

void TExportHtmlChoices::Write(TSettingsStore& settings) const
{
    settings.WriteString(HtmlSection, QStringLiteral("FileName"), FileName);
    settings.WriteBool(HtmlSection, QStringLiteral("Border"), Border);
    settings.WriteBool(HtmlSection, QStringLiteral("IncludeQuorvaneLink"), IncludeLink);
}

void TExportHtmlChoices::ApplyTo(TExportHTML& target) const
{
    target.FileName = FileName;
    target.Border = Border;
    // IncludeLink controls the credit row at the foot of the HTML table.
    target.CreditLine = IncludeLink;
}

// ---------------------------------------------------------------------------------------------------
// TTableExportSession

TTableExportSession::TTableExportSession(TRootItem& root, TDataRefList& items, int itemKind,
                                         const QString& section, TExport& exporter)
    : FItems(items), FSection(section), FItemKind(itemKind), FExport(exporter),
      FColumns(std::make_unique<TColumnFieldRefList>(&root, itemKind)),
      FSortFields(std::make_unique<TSortFieldRefList>(&root, itemKind))
{
    // The exporter only holds these pointers. The session owns the column list, and the caller
    // owns the items.
    FExport.Items = &FItems;
    FExport.Columns = FColumns.get();
}

TTableExportSession::~TTableExportSession() = default;

void TTableExportSession::Load(TSettingsStore& settings)
{
    // Example: section "Export" and item kind 2 give the key "Export\ColumnFields2", so each item
    // kind keeps its own columns.
    FColumns->ReadFromSettings(settings, FSection + QStringLiteral("\\ColumnFields%1").arg(FItemKind));
    FSortFields->ReadFromSettings(settings, FSection + QStringLiteral("\\SortFields%1").arg(FItemKind));
}

void TTableExportSession::Save(TSettingsStore& settings) const
{
    const QString columns = FSection + QStringLiteral("\\ColumnFields%1").arg(FItemKind);
    const QString sort = FSection + QStringLiteral("\\SortFields%1").arg(FItemKind);
    // Both sections are erased before writing, so no entries from an earlier, longer list are left
    // behind.
    settings.EraseSection(columns);
    settings.EraseSection(sort);
    FColumns->WriteToSettings(settings, columns);
    FSortFields->WriteToSettings(settings, sort);
}

void TTableExportSession::Sort()
{
    // With no sort fields, the items keep their current order.
    if (!FSortFields->IsEmpty())
        FItems.SortByFields(FSortFields->Keys());
}

QString TTableExportSession::StatusText() const
{
    return QStringLiteral("%1 items to be exported").arg(FItems.Count());
}

QStringList TTableExportSession::Preview()
{
    // Writes at most 25 items to memory and returns a copy of the lines.
    FExport.Run(25, etMemory);
    return FExport.Lines;
}

// ---------------------------------------------------------------------------------------------------

bool ExportXmlFile(TRootItem& root, TDataRefList& items, const QString& path, QString* error)
{
    // Opening, writing and committing run in order, and each step runs only if the one before it
    // succeeded. The XML arrives in blocks, and each block is passed straight to the writer. The
    // error text is filled only on failure, and only when `error` is given.
    TAtomicWriter file(path);
    const bool written = file.Open()
                         && root.WriteXMLText(&items, QString(), false,
                                              [&](QByteArrayView block) { return file.Write(block); })
                         && file.Commit();
    if (!written && error)
        *error = file.ErrorString();
    return written;
}
