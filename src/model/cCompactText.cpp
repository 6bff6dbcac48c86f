#include "model/cCompactText.h"

#include <algorithm>

void TCompactText::Assign(const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringPrivate& data = text.data_ptr();
    if (IsExact(data)) {
        FData = data.d;
        FData->ref();
        return;
    }
    const qsizetype length = text.size();
    auto [block, chars] = TBlock::allocate(length, QArrayData::KeepSize);
    Q_CHECK_PTR(block);
    Q_ASSERT(block->alloc == length && chars == Chars(block));
    std::copy_n(QStringView(text).utf16(), length, chars);
    chars[length] = u'\0';  // a QString made on the block reads its end as text does
    FData = block;
}

void TCompactText::Assign(QString&& text)
{
    if (text.isEmpty() || !IsExact(text.data_ptr()))
        return Assign(std::as_const(text));
    // Takes the block over with the reference the string held.
    QStringPrivate taken(std::move(text.data_ptr()));
    FData = std::exchange(taken.d, nullptr);
}
