/*
 * Holds the settings as a tree of keys in memory, read once from a registry-export text file and
 * written back whole by Save. TParser turns the file's lines into TKey and TValue nodes and notes
 * any line it drops; the Append functions turn the tree back into text. Names are indexed by their
 * case-folded form but kept as first written, so lookups ignore case while the file keeps the
 * spelling. Every write goes through TData::Set, which marks the store modified only on a real
 * change. A file not read whole is renamed aside before the first save replaces it.
 */
#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Messenger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <variant>

namespace {

using TValueType = TSettingsStore::TValueType;
// The alternatives stand in the order of TValueType.
using TValueData = std::variant<QString, quint32, QByteArray>;
// ValueType() casts the variant's index to TValueType, so these must hold.
static_assert(std::is_same_v<std::variant_alternative_t<int(TValueType::String), TValueData>, QString>);
static_assert(std::is_same_v<std::variant_alternative_t<int(TValueType::Integer), TValueData>, quint32>);
static_assert(std::is_same_v<std::variant_alternative_t<int(TValueType::Binary), TValueData>, QByteArray>);

// The first line of every file written; the parser skips it.
const QString Header = QStringLiteral("Windows Registry Editor Version 5.00");

// Bounds for damaged or hostile files; a real settings file stays far below them.
constexpr qint64 MaxFileSize = 64 << 20;
// For strings Fits counts UTF-16 bytes with the terminating NUL.
constexpr qsizetype MaxValueBytes = 1 << 20;
constexpr qsizetype MaxDepth = 512;  // the registry's own nesting limit
// AppendHex wraps once a line grows past this many characters.
constexpr qsizetype HexLineWidth = 76;

struct TValue {
    QString Name;  // as first written
    TValueData Data;
};

struct TKey {
    QString Name;                                       // as first written
    std::map<QString, TValue> Values;                   // by case-folded name
    std::map<QString, std::unique_ptr<TKey>> Children;  // by case-folded name

    TKey& Child(const QString& name, bool* created = nullptr)
    {
        // operator[] creates an empty slot on a new name; Child("Fonts") then Child("FONTS") give
        // one key, still named "Fonts". `created` is only ever set to true, never reset, so a
        // caller may pass a flag that collects across calls.
        std::unique_ptr<TKey>& slot = Children[name.toCaseFolded()];
        if (!slot) {
            slot = std::make_unique<TKey>();
            slot->Name = name;
            if (created)
                *created = true;
        }
        return *slot;
    }
};

QStringList SplitSection(QStringView section)
{
    QStringList parts;
    // Empty parts are skipped, so "a\\b", "\\a\\\\b\\" give the same two parts and "" gives none,
    // meaning the root.
    for (QStringView part : section.tokenize(u'\\', Qt::SkipEmptyParts))
        parts += part.toString();
    return parts;
}

// Works for TKey and const TKey.
template <typename Key>
Key* Descend(Key& root, const QStringList& parts)
{
    // Never creates keys: gives null at the first missing part, and the root for an empty list.
    Key* key = &root;
    for (const QString& part : parts) {
        const auto it = key->Children.find(part.toCaseFolded());
        if (it == key->Children.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

// Registry strings are UTF-16LE with a terminating NUL.
QByteArray Utf16LE(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        // Low byte first.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

// By hand rather than by QStringDecoder: that one would drop a leading U+FEFF.
QString FromUtf16LE(const QByteArray& bytes)
{
    // An odd last byte is ignored: 5 bytes give 2 characters.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    // Only one trailing NUL goes; NULs inside the text stay.
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// A dword always fits. A string of 524287 characters needs (524287 + 1) * 2 = 1 MiB and just fits.
bool Fits(const TValueData& data)
{
    if (const auto* text = std::get_if<QString>(&data))
        return (text->size() + 1) * 2 <= MaxValueBytes;
    if (const auto* bytes = std::get_if<QByteArray>(&data))
        return bytes->size() <= MaxValueBytes;
    return true;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<quint32> ParseHexNumber(QStringView digits)
{
    // More than 8 digits cannot fit in 32 bits; "dword:" alone gives nothing.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        // For "1F": 0x1, then 0x1 << 4 | 0xF = 31.
        value = value << 4 | quint32(d);
    }
    return value;
}

// Appends the comma-separated bytes of one line; false on a bad byte or when the value grows too big.
bool AppendHexBytes(QStringView line, QByteArray& bytes)
{
    for (QStringView token : line.tokenize(u',', Qt::SkipEmptyParts)) {
        const QStringView digits = token.trimmed();
        const std::optional<quint32> byte = ParseHexNumber(digits);
        // "100" parses but is no byte; checking the size before appending keeps a value at
        // MaxValueBytes at most.
        if (!byte || digits.size() > 2 || bytes.size() >= MaxValueBytes)
            return false;
        bytes.append(char(*byte));
    }
    return true;
}

// Reads `"text"` with \\ and \" escaped from the start of `s`; gives the index after the closing quote.
std::optional<qsizetype> ReadQuoted(QStringView s, QString& text)
{
    if (!s.startsWith(u'"'))
        return std::nullopt;
    text.clear();
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == u'"')
            return i + 1;
        // A backslash takes the next character as it is; a backslash at the very end leaves the
        // text unterminated.
        if (s[i] == u'\\' && ++i == s.size())
            break;
        text += s[i];
    }
    return std::nullopt;
}

class TParser {
public:
    TParser(QStringView text, TKey& root) : m_text(text), m_root(root) {}

    // False when some line was dropped: saving would lose it.
    bool Run()
    {
        QStringView line;
        while (NextLine(line)) {
            // The read comes first in each `&&`, so it runs even after an earlier failure.
            if (line.startsWith(u'['))
                m_whole = ReadKey(line) && m_whole;
            else if (line.startsWith(u'"') || line.startsWith(u'@'))
                m_whole = ReadValue(line) && m_whole;
            else if (!line.isEmpty() && line != Header && !line.startsWith(u';'))
                m_whole = false;  // garbage; the header, comments and blank lines say nothing we keep
        }
        return m_whole;
    }

private:
    bool NextLine(QStringView& line)
    {
        if (m_pos >= m_text.size())
            return false;
        // The last line may lack "\n"; trimming also drops the "\r" of CRLF files.
        qsizetype end = m_text.indexOf(u'\n', m_pos);
        if (end < 0)
            end = m_text.size();
        line = m_text.sliced(m_pos, end - m_pos).trimmed();
        m_pos = end + 1;
        return true;
    }

    // A line that starts a key or a value is never part of the value before it: that value was cut off.
    bool NextContinuation(QStringView& line)
    {
        // Going back lets the cut-off line be read again as its own key or value.
        const qsizetype pos = m_pos;
        if (!NextLine(line))
            return false;
        if (line.startsWith(u'[') || line.startsWith(u'"') || line.startsWith(u'@')) {
            m_pos = pos;
            return false;
        }
        return true;
    }

    bool ReadKey(QStringView line)
    {
        // After a bad header the values below it are dropped, not added to the key before.
        m_current = nullptr;
        if (!line.endsWith(u']'))
            return false;
        QStringView path = line.sliced(1, line.size() - 2);
        const QString root = TSettingsStore::RootKey();
        // Sections under another root are dropped.
        if (!path.startsWith(root, Qt::CaseInsensitive))
            return false;
        path = path.sliced(root.size());
        // Rejects a longer name that merely begins with the root's text.
        if (!path.isEmpty() && !path.startsWith(u'\\'))
            return false;
        const QStringList parts = SplitSection(path);
        if (parts.size() > MaxDepth)
            return false;
        TKey* key = &m_root;
        for (const QString& part : parts)
            key = &key->Child(part);
        m_current = key;
        return true;
    }

    bool ReadValue(QStringView line)
    {
        QString name;
        // The default value, written "@", has the empty name.
        qsizetype pos = 1;  // after "@", the default value's name
        if (line.startsWith(u'"')) {
            const std::optional<qsizetype> end = ReadQuoted(line, name);
            if (!end)
                return false;
            pos = *end;
        }
        QStringView rest = line.sliced(pos).trimmed();
        if (!rest.startsWith(u'='))
            return false;
        // The data is read even with no current key, so a hex value's continuation lines are
        // consumed rather than counted as garbage.
        const std::optional<TValueData> data = ReadData(rest.sliced(1).trimmed());
        if (!data || !m_current || !Fits(*data))
            return false;
        // A repeated value replaces the earlier one, as an import would.
        auto [it, inserted] = m_current->Values.try_emplace(name.toCaseFolded(), TValue{name, *data});
        // The name keeps its first spelling; only the data changes.
        if (!inserted)
            it->second.Data = *data;
        return true;
    }

    std::optional<TValueData> ReadData(QStringView data)
    {
        if (data.startsWith(u'"')) {
            QString text;
            const std::optional<qsizetype> end = ReadQuoted(data, text);
            // Anything after the closing quote makes the value invalid.
            if (!end || *end != data.size())
                return std::nullopt;
            return text;
        }
        if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
            if (const std::optional<quint32> number = ParseHexNumber(data.sliced(6)))
                return *number;
            return std::nullopt;
        }
        if (data.startsWith(u"hex", Qt::CaseInsensitive))
            return ReadHexData(data.sliced(3));
        return std::nullopt;
    }

    // `:bytes` (binary) or `(type):bytes`, of which the string types 1 and 2 are kept.
    std::optional<TValueData> ReadHexData(QStringView data)
    {
        // For "hex(2):41,00,00,00" the text here is "(2):41,00,00,00": type "(2)", bytes 41 00 00
        // 00, and the string "A".
        const qsizetype colon = data.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        const QStringView type = data.first(colon);
        std::optional<QByteArray> bytes = ReadHexBytes(data.sliced(colon + 1));
        if (!bytes)
            return std::nullopt;
        if (type.isEmpty())
            return *bytes;
        // Any other type is dropped, so the file counts as not read whole.
        if (type == u"(1)" || type == u"(2)")
            return FromUtf16LE(*bytes);
        return std::nullopt;
    }

    // Reads on while a line ends with "\".
    std::optional<QByteArray> ReadHexBytes(QStringView line)
    {
        QByteArray bytes;
        bool ok = true;
        for (;;) {
            // After a bad byte the loop still reads on, so every continuation line is consumed.
            const bool continued = line.endsWith(u'\\');
            if (continued)
                line.chop(1);
            ok = ok && AppendHexBytes(line, bytes);
            if (!continued)
                break;
            // The file ended or a new entry began while a line still promised more.
            if (!NextContinuation(line))
                return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
        return bytes;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    TKey& m_root;
    TKey* m_current = nullptr;  // null outside the root key
    // Set false by any dropped line; Run returns it.
    bool m_whole = true;
};

QString Quoted(const QString& text)
{
    QString out = text;
    // Backslashes first, or the backslashes added for quotes would be doubled.
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

// Line breaks cannot stand in a quoted text, and UTF-8 cannot hold a lone surrogate.
bool NeedsHex(const QString& text)
{
    // Code points below 0x20 include tab and line breaks.
    return !text.isValidUtf16()
           || std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// Wraps long values as the registry does: "\" at the end of the line, the next one indented.
void AppendHex(QString& out, qsizetype lineStart, const QByteArray& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += u',';
            // The width is counted from the start of the value's line, name included. After a wrap
            // lineStart falls on the two-space indent, so that indent counts toward the next line.
            if (out.size() - lineStart > HexLineWidth) {
                out += u"\\\n  ";
                lineStart = out.size() - 2;
            }
        }
        const auto byte = uchar(bytes[i]);
        out += QLatin1Char(Digits[byte >> 4]);
        out += QLatin1Char(Digits[byte & 0xF]);
    }
}

void AppendValue(QString& out, const TValue& value)
{
    // Taken before the name, so the first hex line counts it.
    const qsizetype lineStart = out.size();
    // The empty name goes out as "@", as ReadValue expects.
    out += value.Name.isEmpty() ? QStringLiteral("@") : Quoted(value.Name);
    out += u'=';
    if (const auto* text = std::get_if<QString>(&value.Data)) {
        if (NeedsHex(*text)) {
            out += u"hex(1):";
            AppendHex(out, lineStart, Utf16LE(*text));
        } else {
            out += Quoted(*text);
        }
    } else if (const auto* number = std::get_if<quint32>(&value.Data)) {
        // Eight lowercase hex digits: 255 gives "dword:000000ff".
        out += QStringLiteral("dword:%1").arg(*number, 8, 16, QLatin1Char('0'));
    } else {
        out += u"hex:";
        AppendHex(out, lineStart, std::get<QByteArray>(value.Data));
    }
    out += u'\n';
}

void AppendKey(QString& out, const TKey& key, const QString& path)
{
    out += u'[';
    out += path;
    out += u"]\n";
    // Values and children come out in case-folded order, each child's path built from its name as
    // written.
    for (const auto& [folded, value] : key.Values)
        AppendValue(out, value);
    out += u'\n';
    for (const auto& [folded, child] : key.Children)
        AppendKey(out, *child, path + u'\\' + child->Name);
}

QByteArray DoubleBytes(double value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    // The double's 8 bytes little-endian, as ReadFloat reads them.
    qToLittleEndian(std::bit_cast<quint64>(value), bytes.data());
    return bytes;
}

struct TFileText {
    QString Text;
    bool Whole = true;  // false: saving over the file would lose some of it
};

// A missing path reads as empty and whole, so nothing is renamed later.
TFileText ReadText(const QString& path)
{
    // A folder, device or pipe is no settings file: nothing is read (a pipe would block) and nothing kept.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    // An existing file that cannot be opened counts as not whole, so it is kept before a save.
    if (!file.open(QIODevice::ReadOnly))
        return {{}, false};
    // read(n) sets aside all n bytes at once, so ask for no more than there is.
    const qint64 size = file.size();
    // Larger files are cut at MaxFileSize; the size comparison then marks them not whole.
    const QByteArray bytes = file.read(std::min(size, MaxFileSize));
    // A byte order mark chooses the encoding; without one the text is taken as UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    TFileText read{decoder.decode(bytes), bytes.size() == size};
    // UTF-16 without a byte order mark decodes, but its lines are of no form the parser keeps.
    read.Whole = read.Whole && !decoder.hasError();
    // A UTF-16 file may hold lone surrogates; take them as our UTF-8 writer will.
    if (!read.Text.isValidUtf16()) {
        // Lone surrogates become what the UTF-8 conversion turns them into.
        read.Text = QString::fromUtf8(read.Text.toUtf8());
        read.Whole = false;
    }
    return read;
}

// Moves a file that was not read whole out of the way under a name of its own, so that it stays as it
// was; false when that fails.
bool KeepBeside(const QString& path, QString* error)
{
    // Nothing to keep.
    if (!QFileInfo::exists(path))
        return true;
    const QString base =
        path + QStringLiteral(".unreadable-") + Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Tries the base name, then "-2" up to "-100"; a name already taken is skipped.
    for (int n = 1; n <= 100; ++n) {
        const QString kept = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        if (!QFileInfo::exists(kept) && QFile::rename(path, kept))
            return true;
    }
    if (error)
        *error =
            QStringLiteral("Cannot keep the unreadable settings file %1 before writing a new one").arg(path);
    return false;
}

}  // namespace

struct TSettingsStore::TData {
    QString Path;
    TKey Root;
    bool Modified = false;
    bool KeepFile = false;  // the file was not read whole: it is kept before the first save

    const TValueData* Find(const QString& section, const QString& ident) const
    {
        // The pointer given points into the tree and holds until that value is replaced or
        // removed.
        const TKey* key = Descend(Root, SplitSection(section));
        if (!key)
            return nullptr;
        const auto it = key->Values.find(ident.toCaseFolded());
        return it == key->Values.end() ? nullptr : &it->second.Data;
    }

    void Set(const QString& section, const QString& ident, TValueData data)
    {
        TKey* key = &Root;
        for (const QString& part : SplitSection(section))
            key = &key->Child(part, &Modified);
        const auto [it, inserted] = key->Values.try_emplace(ident.toCaseFolded(), TValue{ident, data});
        // Writing an equal value changes nothing. The variant compares type too, so the integer 5
        // and the string "5" differ.
        if (inserted || it->second.Data != data) {
            it->second.Data = std::move(data);
            Modified = true;
        }
    }
};

TSettingsStore::TSettingsStore(const QString& filePath) : D(std::make_unique<TData>())
{
    D->Path = filePath.isEmpty() ? DefaultPath() : filePath;
    const TFileText read = ReadText(D->Path);
    // An empty text parses as whole.
    const bool parsed = TParser(read.Text, D->Root).Run();
    D->KeepFile = !read.Whole || !parsed;
}

TSettingsStore::~TSettingsStore()
{
    if (D->Modified)
        Save();  // nobody is left to tell of a failure
}

QString TSettingsStore::DefaultPath()
{
    // The environment variable, when set and not empty, wins over the config folder.
    const QString path = qEnvironmentVariable("TOMEKEEP_SETTINGS");
    if (!path.isEmpty())
        return path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tomekeep/settings.reg");
}

QString TSettingsStore::RootKey() { return QStringLiteral("HKEY_CURRENT_USER\\Software\\Quorvane\\Book"); }

QString TSettingsStore::FilePath() const { return D->Path; }

QString TSettingsStore::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    // get_if on a null pointer gives null, so an absent value and one of another type both give
    // the default.
    const auto* text = std::get_if<QString>(D->Find(section, ident));
    return text ? *text : def;
}

qint32 TSettingsStore::ReadInteger(const QString& section, const QString& ident, qint32 def, qint32 min,
                                   qint32 max) const
{
    // With 5..10 and a stored 12, the default comes back.
    const qint32 value = ReadInteger(section, ident, def);
    return value >= min && value <= max ? value : def;
}

qint32 TSettingsStore::ReadInteger(const QString& section, const QString& ident, qint32 def) const
{
    const TValueData* data = D->Find(section, ident);
    if (const auto* number = std::get_if<quint32>(data))
        return qint32(*number);
    if (const auto* text = std::get_if<QString>(data)) {
        bool ok = false;
        const int value = text->toInt(&ok);
        return ok ? value : def;
    }
    return def;
}

bool TSettingsStore::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // Going through ReadInteger accepts both the string "1" and a dword 1.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TSettingsStore::ReadDate(const QString& section, const QString& ident, double def) const
{
    return ReadFloat(section, ident, def);
}

double TSettingsStore::ReadFloat(const QString& section, const QString& ident, double def) const
{
    const auto* bytes = std::get_if<QByteArray>(D->Find(section, ident));
    // Only exactly 8 bytes hold a double.
    if (!bytes || bytes->size() != 8)
        return def;
    return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes->constData()));
}

QByteArray TSettingsStore::ReadBinary(const QString& section, const QString& ident) const
{
    const auto* bytes = std::get_if<QByteArray>(D->Find(section, ident));
    return bytes ? *bytes : QByteArray();
}

bool TSettingsStore::SectionExists(const QString& section) const
{
    return Descend(D->Root, SplitSection(section)) != nullptr;
}

bool TSettingsStore::ValueExists(const QString& section, const QString& ident) const
{
    return D->Find(section, ident) != nullptr;
}

TSettingsStore::TValueType TSettingsStore::ValueType(const QString& section, const QString& ident) const
{
    const TValueData* data = D->Find(section, ident);
    return data ? TValueType(data->index()) : TValueType::String;
}

QStringList TSettingsStore::ValueNames(const QString& section) const
{
    QStringList names;
    if (const TKey* key = Descend(D->Root, SplitSection(section)))
        for (const auto& [folded, value] : key->Values)
            names += value.Name;
    return names;
}

QStringList TSettingsStore::SubSections(const QString& section) const
{
    QStringList names;
    if (const TKey* key = Descend(D->Root, SplitSection(section)))
        for (const auto& [folded, child] : key->Children)
            names += child->Name;
    return names;
}

void TSettingsStore::WriteString(const QString& section, const QString& ident, const QString& value)
{
    D->Set(section, ident, value);
}

void TSettingsStore::WriteInteger(const QString& section, const QString& ident, qint32 value)
{
    // A value already stored as a string stays one: writing 7 over "5" stores "7".
    if (std::get_if<QString>(D->Find(section, ident)))
        D->Set(section, ident, QString::number(value));
    else
        D->Set(section, ident, quint32(value));
}

void TSettingsStore::WriteBool(const QString& section, const QString& ident, bool value)
{
    // Stored as a string; ReadBool turns it back through ReadInteger.
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettingsStore::WriteDate(const QString& section, const QString& ident, double value)
{
    WriteFloat(section, ident, value);
}

void TSettingsStore::WriteFloat(const QString& section, const QString& ident, double value)
{
    D->Set(section, ident, DoubleBytes(value));
}

void TSettingsStore::WriteBinary(const QString& section, const QString& ident, const QByteArray& value)
{
    D->Set(section, ident, value);
}

void TSettingsStore::DeleteValue(const QString& section, const QString& ident)
{
    if (TKey* key = Descend(D->Root, SplitSection(section)))
        if (key->Values.erase(ident.toCaseFolded()) > 0)
            D->Modified = true;
}

void TSettingsStore::EraseSection(const QString& section)
{
    QStringList parts = SplitSection(section);
    // An empty section, or one of backslashes only, names the root.
    if (parts.isEmpty()) {  // the root key itself stays
        if (!D->Root.Values.empty() || !D->Root.Children.empty())
            D->Modified = true;
        D->Root.Values.clear();
        D->Root.Children.clear();
        return;
    }
    // Erasing from the parent's map frees the whole subtree through its unique_ptr.
    const QString last = parts.takeLast();
    if (TKey* parent = Descend(D->Root, parts))
        if (parent->Children.erase(last.toCaseFolded()) > 0)
            D->Modified = true;
}

bool TSettingsStore::Save(QString* error)
{
    // Nothing is written without a change, even when the file is missing.
    if (!D->Modified)
        return true;
    const QString folder = QFileInfo(D->Path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    if (D->KeepFile) {
        if (!KeepBeside(D->Path, error))
            return false;
        // Cleared so a later save does not move the new file aside.
        D->KeepFile = false;
    }
    QString text = Header + QStringLiteral("\n\n");
    AppendKey(text, D->Root, RootKey());
    // Written as UTF-8 without a byte order mark, which ReadText reads back as UTF-8.
    if (!TAtomicFile::Write(D->Path, text.toUtf8(), error))
        return false;
    // Some file systems keep no owner bits; the settings are saved all the same.
    QFile::setPermissions(D->Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Cleared only after the write succeeded, so a failed save can be retried.
    D->Modified = false;
    return true;
}

bool TSettingsStore::Modified() const { return D->Modified; }

// A later write sets Modified again.
void TSettingsStore::ForgetChanges() { D->Modified = false; }
