#pragma once
// A text in one pointer: Qt's shared character block itself (nullptr while empty), with the length kept
// in the block's capacity. Storing a loaded QString shares its block; reading gives a QString on it.

#include <QString>
#include <QStringView>
#include <utility>

class TCompactText {
public:
    TCompactText() = default;
    explicit TCompactText(const QString& text) { Assign(text); }
    explicit TCompactText(QString&& text) { Assign(std::move(text)); }
    TCompactText(const TCompactText& other) noexcept : FData(other.FData)
    {
        if (FData)
            FData->ref();
    }
    TCompactText(TCompactText&& other) noexcept : FData(std::exchange(other.FData, nullptr)) {}
    ~TCompactText() { Release(FData); }

    TCompactText& operator=(const TCompactText& other) noexcept { return Replace(TCompactText(other)); }
    TCompactText& operator=(TCompactText&& other) noexcept { return Replace(std::move(other)); }
    TCompactText& operator=(const QString& text) { return Replace(TCompactText(text)); }
    TCompactText& operator=(QString&& text) { return Replace(TCompactText(std::move(text))); }
    TCompactText& operator=(QLatin1StringView text) { return Replace(TCompactText(QString(text))); }

    // A QString on the same block: no copy, one reference more.
    QString Text() const
    {
        if (!FData)
            return {};
        FData->ref();
        return QString(QStringPrivate(FData, Chars(FData), FData->alloc));
    }
    operator QString() const { return Text(); }
    // The characters without a reference, for passes that only compare or append: valid while the text
    // is neither changed nor destroyed.
    QStringView View() const { return FData ? QStringView(Chars(FData), FData->alloc) : QStringView(); }
    // Where the text is kept, for a pass that asks for it ahead (nullptr while empty).
    const void* Storage() const { return FData; }

    bool isEmpty() const { return !FData; }
    qsizetype size() const { return FData ? FData->alloc : 0; }
    qsizetype length() const { return size(); }
    void clear() { Release(std::exchange(FData, nullptr)); }
    QString trimmed() const { return Text().trimmed(); }
    QByteArray toUtf8() const { return View().toUtf8(); }

    friend bool operator==(const TCompactText& a, const TCompactText& b)
    {
        return a.FData == b.FData || a.View() == b.View();
    }
    friend bool operator==(const TCompactText& a, const QString& b) { return a.View() == QStringView(b); }
    friend bool operator==(const TCompactText& a, QLatin1StringView b) { return a.View() == b; }
    friend bool operator==(const TCompactText& a, const char16_t* b) { return a.View() == QStringView(b); }

private:
    using TBlock = QTypedArrayData<char16_t>;

    static char16_t* Chars(TBlock* block)
    {
        return TBlock::dataStart(block, alignof(TBlock::AlignmentDummy));
    }
    // Whether a QString's block holds exactly its characters, so that its capacity can stand for its
    // length: not so for literals (no block), slices and strings with room to grow.
    static bool IsExact(const QStringPrivate& data)
    {
        return data.d && data.freeSpaceAtBegin() == 0 && data.freeSpaceAtEnd() == 0;
    }
    void Assign(const QString& text);
    void Assign(QString&& text);
    TCompactText& Replace(TCompactText&& other) noexcept
    {
        std::swap(FData, other.FData);
        return *this;
    }
    static void Release(TBlock* block) noexcept
    {
        if (block && !block->deref())
            TBlock::deallocate(block);
    }

    TBlock* FData = nullptr;
};

static_assert(sizeof(TCompactText) == sizeof(void*));
