#pragma once
// A text in one pointer (nullptr while empty). A text whose every character is one byte in both Latin-1
// and Windows-1252 (most catalogue texts) is kept as those bytes after a 4-byte length; any other as
// Qt's shared UTF-16 block, whose capacity holds the length, taken over from a QString without a copy.

#include <QAnyStringView>
#include <QString>
#include <utility>

class TCompactText {
public:
    TCompactText() = default;
    explicit TCompactText(const QString& text) { Assign(text); }
    explicit TCompactText(QString&& text) { Assign(std::move(text)); }
    TCompactText(const TCompactText& other);
    TCompactText(TCompactText&& other) noexcept : FData(std::exchange(other.FData, nullptr)) {}
    ~TCompactText() { Release(FData); }

    TCompactText& operator=(const TCompactText& other) { return Replace(TCompactText(other)); }
    TCompactText& operator=(TCompactText&& other) noexcept { return Replace(std::move(other)); }
    TCompactText& operator=(const QString& text) { return Replace(TCompactText(text)); }
    TCompactText& operator=(QString&& text) { return Replace(TCompactText(std::move(text))); }
    TCompactText& operator=(QLatin1StringView text) { return Replace(TCompactText(QString(text))); }

    // Windows-1252 bytes that `accept` copies into the characters of a one-byte text of `length` bytes,
    // returning false when a byte has no Latin-1 character of its own (0x80 to 0x9F): then the result is
    // empty and the caller keeps the text otherwise.
    template <class TFill>
    static TCompactText FromBytes(qsizetype length, TFill&& accept);

    // A QString of the text: for a UTF-16 text on the same block (one reference more), for a one-byte text
    // a new string.
    QString Text() const;
    operator QString() const { return Text(); }
    // The characters without a reference, for passes that only compare or append: valid while the text
    // is neither changed nor destroyed.
    QAnyStringView View() const
    {
        if (!FData)
            return {};
        if (IsNarrow())
            return QLatin1StringView(NarrowChars(), NarrowLength());
        return QStringView(WideChars(), Block()->alloc);
    }
    // Where the text is kept, for a pass that asks for it ahead (nullptr while empty).
    const void* Storage() const
    {
        return !FData ? nullptr : IsNarrow() ? static_cast<const void*>(NarrowHeader(FData)) : Block();
    }

    bool isEmpty() const { return !FData; }
    qsizetype size() const { return !FData ? 0 : IsNarrow() ? NarrowLength() : Block()->alloc; }
    qsizetype length() const { return size(); }
    void clear() { Release(std::exchange(FData, nullptr)); }
    QString trimmed() const { return Text().trimmed(); }
    QByteArray toUtf8() const { return View().toString().toUtf8(); }

    friend bool operator==(const TCompactText& a, const TCompactText& b)
    {
        return a.FData == b.FData || a.View() == b.View();
    }
    friend bool operator==(const TCompactText& a, const QString& b) { return a.View() == QAnyStringView(b); }
    friend bool operator==(const TCompactText& a, QLatin1StringView b) { return a.View() == b; }
    friend bool operator==(const TCompactText& a, const char16_t* b) { return a.View() == QStringView(b); }

private:
    using TWideBlock = QTypedArrayData<char16_t>;
    // FData points at the characters, with the block's header just before them: Qt's 16-byte header
    // for UTF-16, a 4-byte length for one byte a character. Blocks start at a multiple of 8, so the
    // characters of a one-byte text, and only those, lie at an address with the 4 bit set, which marks
    // it. The pointer is the one the allocator gave for the characters: the compiler takes Qt's block
    // header, which its allocator also returns, for another object, and would drop stores made through
    // that one.
    static constexpr quintptr Narrow = 4;
    static constexpr qsizetype HeaderSize = sizeof(QArrayData);

    static bool IsNarrow(const char* data) { return reinterpret_cast<quintptr>(data) & Narrow; }
    static QArrayData* Block(char* data) { return reinterpret_cast<QArrayData*>(data - HeaderSize); }
    static quint32* NarrowHeader(char* data) { return reinterpret_cast<quint32*>(data) - 1; }
    QArrayData* Block() const { return Block(FData); }
    bool IsNarrow() const { return IsNarrow(FData); }
    char16_t* WideChars() const { return reinterpret_cast<char16_t*>(FData); }
    char* NarrowChars() const { return FData; }
    qsizetype NarrowLength() const { return *NarrowHeader(FData); }
    // A block for `length` characters of one byte.
    static TCompactText NewNarrow(qsizetype length, char*& chars);
    void Assign(const QString& text);
    void Assign(QString&& text);
    TCompactText& Replace(TCompactText&& other) noexcept
    {
        std::swap(FData, other.FData);
        return *this;
    }
    static void Release(char* data) noexcept;

    char* FData = nullptr;
};

static_assert(sizeof(TCompactText) == sizeof(void*));

template <class TFill>
TCompactText TCompactText::FromBytes(qsizetype length, TFill&& accept)
{
    if (length == 0)
        return {};
    char* chars = nullptr;
    TCompactText text = NewNarrow(length, chars);
    if (!accept(chars))
        return {};
    return text;
}
