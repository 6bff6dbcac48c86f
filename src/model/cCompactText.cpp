#include "model/cCompactText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A character kept as one byte: the same character in Latin-1 and in Windows-1252, so the byte is also
// what the file stores for it.
bool HasOneByte(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF); }

}  // namespace

TCompactText TCompactText::NewNarrow(qsizetype length, char*& chars)
{
    Q_ASSERT(length > 0 && length <= std::numeric_limits<quint32>::max());
    auto* header = static_cast<quint32*>(std::malloc(sizeof(quint32) + size_t(length)));
    Q_CHECK_PTR(header);
    *header = quint32(length);
    chars = reinterpret_cast<char*>(header + 1);
    Q_ASSERT(IsNarrow(chars));
    TCompactText text;
    text.FData = chars;
    return text;
}

TCompactText::TCompactText(const TCompactText& other)
{
    if (!other.FData)
        return;
    if (!other.IsNarrow()) {
        other.Block()->ref();
        FData = other.FData;
        return;
    }
    // One-byte texts have no reference count: a copy has its own bytes.
    char* chars = nullptr;
    *this = NewNarrow(other.NarrowLength(), chars);
    std::memcpy(chars, other.NarrowChars(), size_t(other.NarrowLength()));
}

void TCompactText::Release(char* data) noexcept
{
    if (!data)
        return;
    if (IsNarrow(data)) {
        std::free(NarrowHeader(data));
        return;
    }
    if (!Block(data)->deref())
        TWideBlock::deallocate(Block(data));
}

QString TCompactText::Text() const
{
    if (!FData)
        return {};
    if (IsNarrow())
        return QString::fromLatin1(NarrowChars(), NarrowLength());
    Block()->ref();
    return QString(QStringPrivate(static_cast<TWideBlock*>(Block()), WideChars(), Block()->alloc));
}

void TCompactText::Assign(const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringView chars(text);
    if (std::all_of(chars.utf16(), chars.utf16() + chars.size(), HasOneByte)) {
        char* out = nullptr;
        *this = NewNarrow(chars.size(), out);
        std::transform(chars.utf16(), chars.utf16() + chars.size(), out, [](char16_t c) { return char(c); });
        return;
    }
    const QStringPrivate& data = text.data_ptr();
    if (data.d && data.freeSpaceAtBegin() == 0 && data.freeSpaceAtEnd() == 0) {
        // The block holds exactly the characters: its capacity can stand for the length.
        Q_ASSERT(reinterpret_cast<const char*>(data.ptr)
                 == reinterpret_cast<const char*>(data.d) + HeaderSize);
        data.d->ref();
        FData = reinterpret_cast<char*>(data.ptr);
        Q_ASSERT(!IsNarrow());
        return;
    }
    const qsizetype length = text.size();
    auto [block, out] = TWideBlock::allocate(length, QArrayData::KeepSize);
    Q_CHECK_PTR(block);
    Q_ASSERT(block->alloc == length
             && reinterpret_cast<char*>(out) == reinterpret_cast<char*>(block) + HeaderSize);
    std::copy_n(chars.utf16(), length, out);
    out[length] = u'\0';  // a QString made on the block reads its end as text does
    FData = reinterpret_cast<char*>(out);
    Q_ASSERT(!IsNarrow());
}

void TCompactText::Assign(QString&& text)
{
    // A block taken over keeps the reference the string held; a one-byte text is copied either way.
    Assign(std::as_const(text));
    text = QString();
}
