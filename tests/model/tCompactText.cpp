// The one-pointer text: one-byte texts kept as bytes, when it shares a QString's block and when it copies,
// and that neither the text nor the strings read from it change each other.

#include "QtPrinters.h"
#include "model/cCompactText.h"
#include "model/cCryptStream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A string whose block holds exactly its characters, as the file reader's decoder makes them.
QString Exact(QStringView text)
{
    QString s(text.size(), Qt::Uninitialized);
    std::copy(text.begin(), text.end(), s.data());
    return s;
}

const char16_t* Chars(const QString& s) { return reinterpret_cast<const char16_t*>(s.constData()); }

// Whether a text is kept as one byte a character.
bool IsOneByte(const TCompactText& text)
{
    return !text.isEmpty() && text.View().size_bytes() == text.size();
}

TEST(CompactText, HoldsOneByteTextsAsBytesAndSharesOrCopiesTheOthers)
{
    const struct {
        const char* name;
        std::function<QString()> make;
        bool oneByte;
        bool shared;
    } cases[] = {
        {"empty", [] { return QString(); }, false, false},
        {"emptied with a block",
         [] {
             QString s(8, u'x');
             s.clear();
             s.reserve(4);
             return s;
         },
         false, false},
        {"exact block", [] { return Exact(u"Dune"); }, true, false},
        {"literal without a block", [] { return QStringLiteral("The Hobbit"); }, true, false},
        {"room to grow",
         [] {
             QString s;
             s.reserve(64);
             s += u"Emma";
             return s;
         },
         true, false},
        {"embedded NUL", [] { return Exact(QStringView(u"a\0b", 3)); }, true, false},
        {"Latin-1 accents", [] { return Exact(u"Caf\u00E9 \u00FF\u00A0"); }, true, false},
        {"Windows-1252 only (euro sign)", [] { return Exact(u"5 \u20AC"); }, false, true},
        {"C1 control character", [] { return Exact(u"a\u0085b"); }, false, true},
        {"room at the front, non-Latin",
         [] {
             QString s = Exact(u"xx\u041A\u043D\u0438\u0433\u0430");
             s.remove(0, 2);
             return s;
         },
         false, false},
        {"non-Latin, copied",
         [] { return QStringLiteral("\u041A\u043D\u0438\u0433\u0430 \u66F8 \U0001F4D6"); }, false, false},
        {"non-Latin, exact", [] { return Exact(u"\u66F8\u7C4D \U0001F4D6"); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = c.make();
        const TCompactText text(source);
        EXPECT_EQ(text.Text(), source);
        EXPECT_EQ(text.View(), QAnyStringView(source));
        EXPECT_EQ(text.size(), source.size());
        EXPECT_EQ(text.isEmpty(), source.isEmpty());
        EXPECT_EQ(text.Storage() == nullptr, source.isEmpty());
        EXPECT_EQ(IsOneByte(text), c.oneByte && !source.isEmpty());
        if (source.isEmpty())
            continue;
        // A UTF-16 text is read without a copy; the string read ends as every QString does.
        const QString read = text.Text();
        EXPECT_EQ(Chars(read) == Chars(source), c.shared);
        EXPECT_EQ(read.utf16()[read.size()], u'\0');
        // Taking a string over moves its block when it can.
        QString moved = source;
        const TCompactText taken(std::move(moved));
        EXPECT_EQ(Chars(taken.Text()) == Chars(source), c.shared);
        EXPECT_EQ(taken, text);
    }
}

TEST(CompactText, CopiesShareAndChangesStayApart)
{
    QString source = Exact(u"Middlemarch \u2013 I");
    {
        // The last text to let go of a shared block gives its reference back.
        TCompactText first(source);
        const TCompactText second = first;
        first.clear();
        EXPECT_FALSE(source.isDetached());
    }
    EXPECT_TRUE(source.isDetached());

    TCompactText text(source);
    TCompactText copy = text;
    EXPECT_EQ(copy.Storage(), text.Storage());
    // A one-byte text is small: a copy has its own bytes.
    const TCompactText oneByte(QStringLiteral("Emma"));
    const TCompactText oneByteCopy(oneByte);
    EXPECT_NE(oneByteCopy.Storage(), oneByte.Storage());
    EXPECT_EQ(oneByteCopy, oneByte);

    // Writing to the source or to a string read from the text leaves the stored text as it was.
    source[0] = u'm';
    QString read = text.Text();
    read.append(u" II");
    EXPECT_EQ(text, QStringLiteral("Middlemarch \u2013 I"));
    EXPECT_EQ(source, QStringLiteral("middlemarch \u2013 I"));

    copy = QStringLiteral("Ulysses");
    EXPECT_EQ(text, QStringLiteral("Middlemarch \u2013 I"));
    EXPECT_EQ(copy, QStringLiteral("Ulysses"));

    const TCompactText& same = text;
    text = same;
    EXPECT_EQ(text, QStringLiteral("Middlemarch \u2013 I"));
    const void* block = text.Storage();
    text = text.Text();
    EXPECT_EQ(text.Storage(), block);

    TCompactText moved = std::move(copy);
    EXPECT_TRUE(copy.isEmpty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    EXPECT_EQ(moved, QStringLiteral("Ulysses"));

    text = QString();
    EXPECT_EQ(text.Storage(), nullptr);
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(moved.Text(), QString());
}

TEST(CompactText, Compares)
{
    const TCompactText text(QStringLiteral("Emma"));
    EXPECT_TRUE(text == QStringLiteral("Emma"));
    EXPECT_TRUE(text == QLatin1StringView("Emma"));
    EXPECT_TRUE(text == u"Emma");
    EXPECT_TRUE(text == TCompactText(Exact(u"Emma")));
    EXPECT_TRUE(text != QStringLiteral("emma"));
    EXPECT_TRUE(text != TCompactText(Exact(QStringView(u"Emma\0", 5))));
    EXPECT_TRUE(TCompactText() == QString());
    EXPECT_TRUE(TCompactText() == TCompactText(QStringLiteral("")));
    EXPECT_TRUE(TCompactText(QStringLiteral("\u00E9")) != TCompactText(QStringLiteral("\u0115")));
    EXPECT_EQ(text.trimmed(), QStringLiteral("Emma"));
    EXPECT_EQ(TCompactText(QStringLiteral("\u00E9 ")).toUtf8(), QByteArray("\xC3\xA9 "));
}

TEST(CompactText, ComesFromTheCollectionFileAndGoesBackByteForByte)
{
    const struct {
        QString text;
        bool oneByte;
    } cases[] = {
        {QStringLiteral("Plain title"), true},
        {QStringLiteral("Caf\u00E9 \u00BD"), true},
        {QStringLiteral("Caf\u00E9 \u20AC5"), false},        // the euro sign's byte is 0x80
        {QStringLiteral("\u00EF\u00BB\u00BFmarked"), true},  // starts like a UTF-8 mark: the file holds UTF-8
        {QStringLiteral("a\u0085b"), false},                 // no Windows-1252 byte: stored as UTF-8
        {QStringLiteral("\u66F8 \U0001F4D6"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        TValueWriter writer;
        writer.WriteScrambled(c.text);
        const QByteArray bytes = writer.Bytes();
        TValueReader reader(bytes);
        const TCompactText stored = reader.ReadScrambledText();
        EXPECT_EQ(stored, c.text);
        EXPECT_EQ(IsOneByte(stored), c.oneByte);
        TValueWriter again;
        again.WriteScrambled(stored.View());
        EXPECT_EQ(again.Bytes(), bytes);
    }
    // A UTF-16 text read from the file keeps the reader's block.
    const QByteArray bytes = [] {
        TValueWriter writer;
        writer.WriteScrambled(QStringLiteral("Caf\u00E9 \u20AC5"));
        return writer.Bytes();
    }();
    TValueReader reader(bytes);
    const QString read = reader.ReadScrambled();
    EXPECT_EQ(Chars(TCompactText(read).Text()), Chars(read));
}

}  // namespace
