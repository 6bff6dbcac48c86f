// The one-pointer text: what it holds, when it shares a QString's block and when it copies, and that
// neither the text nor the strings read from it change each other.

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

TEST(CompactText, HoldsAndSharesOrCopies)
{
    const struct {
        const char* name;
        std::function<QString()> make;
        bool shared;
    } cases[] = {
        {"empty", [] { return QString(); }, false},
        {"emptied with a block",
         [] {
             QString s(8, u'x');
             s.clear();
             s.reserve(4);
             return s;
         },
         false},
        {"exact block", [] { return Exact(u"Dune"); }, true},
        {"literal without a block", [] { return QStringLiteral("The Hobbit"); }, false},
        {"room to grow",
         [] {
             QString s;
             s.reserve(64);
             s += u"Emma";
             return s;
         },
         false},
        {"room at the front",
         [] {
             QString s = Exact(u"xxPersuasion");
             s.remove(0, 2);
             return s;
         },
         false},
        {"embedded NUL", [] { return Exact(QStringView(u"a\0b", 3)); }, true},
        {"non-Latin, copied",
         [] { return QStringLiteral("\u041A\u043D\u0438\u0433\u0430 \u66F8 \U0001F4D6"); }, false},
        {"non-Latin, exact", [] { return Exact(u"\u66F8\u7C4D \U0001F4D6"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = c.make();
        const TCompactText text(source);
        EXPECT_EQ(text.Text(), source);
        EXPECT_EQ(text.View(), QStringView(source));
        EXPECT_EQ(text.size(), source.size());
        EXPECT_EQ(text.isEmpty(), source.isEmpty());
        EXPECT_EQ(text.Storage() == nullptr, source.isEmpty());
        EXPECT_EQ(text.View().utf16() == Chars(source), c.shared);
        if (source.isEmpty())
            continue;
        // Reading makes no copy, and the string read ends as every QString does.
        const QString read = text.Text();
        EXPECT_EQ(Chars(read), text.View().utf16());
        EXPECT_EQ(read.utf16()[read.size()], u'\0');
        // Taking a string over moves its block without copying when it can.
        QString moved = source;
        const TCompactText taken(std::move(moved));
        EXPECT_EQ(taken.View().utf16() == Chars(source), c.shared);
        EXPECT_EQ(taken, text);
    }
}

TEST(CompactText, CopiesShareAndChangesStayApart)
{
    QString source = Exact(u"Middlemarch");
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

    // Writing to the source or to a string read from the text leaves the stored text as it was.
    source[0] = u'm';
    QString read = text.Text();
    read.append(u" II");
    EXPECT_EQ(text, QStringLiteral("Middlemarch"));
    EXPECT_EQ(source, QStringLiteral("middlemarch"));

    copy = QStringLiteral("Ulysses");
    EXPECT_EQ(text, QStringLiteral("Middlemarch"));
    EXPECT_EQ(copy, QStringLiteral("Ulysses"));

    const TCompactText& same = text;
    text = same;
    EXPECT_EQ(text, QStringLiteral("Middlemarch"));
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
    EXPECT_EQ(text.trimmed(), QStringLiteral("Emma"));
    EXPECT_EQ(TCompactText(QStringLiteral("\u00E9 ")).toUtf8(), QByteArray("\xC3\xA9 "));
}

TEST(CompactText, StoresTheCollectionReadersTextsWithoutCopying)
{
    for (const QString& written : {QStringLiteral("Plain title"), QStringLiteral("Caf\u00E9 \u20AC5")}) {
        TValueWriter writer;
        writer.WriteScrambled(written);
        const QByteArray bytes = writer.Bytes();
        TValueReader reader(bytes);
        const QString read = reader.ReadScrambled();
        const TCompactText stored(read);
        EXPECT_EQ(stored, written);
        EXPECT_EQ(stored.View().utf16(), Chars(read));
    }
}

}  // namespace
