#pragma once
// A text that most items leave empty (notes, plot, dedication, web address): one pointer while empty,
// the text on the heap once it is set. It reads and assigns like a QString.

#include <QString>
#include <memory>

class TOptionalText {
public:
    TOptionalText() = default;
    explicit TOptionalText(const QString& text) { Set(QString(text)); }
    explicit TOptionalText(QString&& text) { Set(std::move(text)); }
    TOptionalText(const TOptionalText& other) : TOptionalText(other.Text()) {}
    TOptionalText(TOptionalText&&) noexcept = default;
    TOptionalText& operator=(const TOptionalText& other) { return *this = other.Text(); }
    TOptionalText& operator=(TOptionalText&&) noexcept = default;
    TOptionalText& operator=(const QString& text) { return Set(QString(text)); }
    TOptionalText& operator=(QString&& text) { return Set(std::move(text)); }
    TOptionalText& operator=(QLatin1StringView text) { return Set(QString(text)); }

    const QString& Text() const { return FText ? *FText : Empty(); }
    operator const QString&() const { return Text(); }

    bool isEmpty() const { return !FText; }
    qsizetype size() const { return Text().size(); }
    qsizetype length() const { return Text().size(); }
    void clear() { FText.reset(); }
    QString trimmed() const { return Text().trimmed(); }
    QByteArray toUtf8() const { return Text().toUtf8(); }

    friend bool operator==(const TOptionalText& a, const TOptionalText& b) { return a.Text() == b.Text(); }
    friend bool operator==(const TOptionalText& a, const QString& b) { return a.Text() == b; }
    friend bool operator==(const TOptionalText& a, QLatin1StringView b) { return a.Text() == b; }
    friend bool operator==(const TOptionalText& a, const char16_t* b) { return a.Text() == QStringView(b); }

private:
    TOptionalText& Set(QString&& text)
    {
        if (text.isEmpty())
            FText.reset();
        else if (FText)
            *FText = std::move(text);
        else
            FText = std::make_unique<QString>(std::move(text));
        return *this;
    }
    static const QString& Empty()
    {
        static const QString empty;
        return empty;
    }

    std::unique_ptr<QString> FText;
};
