// A damaged collection file never loads as if it were whole: whatever the damage, the loader keeps what it
// read before it, says so, and forgets the file name so that nothing is saved over the damaged file.

#include "book/cBookData.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

namespace {

// The bytes of a collection of books with these titles.
QByteArray CollectionBytes(const QStringList& titles)
{
    auto root = TRootItem::New<TBookRoot>();
    for (const QString& title : titles)
        static_cast<TBook*>(root->Items->NewItem())->Main().Title = title;
    return root->SaveToBytes();
}

// Where the first book ends: the files with one and with two books agree up to there.
qsizetype EndOfFirstBook()
{
    const QByteArray one = CollectionBytes({"First"});
    const QByteArray two = CollectionBytes({"First", "Second"});
    qsizetype at = 0;
    while (at < one.size() && one[at] == two[at])
        ++at;
    return at;
}

TEST(Damage, EveryShapeOfDamageIsReportedAndNothingIsSavedOverIt)
{
    const QByteArray whole = CollectionBytes({"First", "Second", "Third"});
    const qsizetype firstEnds = EndOfFirstBook();
    ASSERT_GT(firstEnds, 0);
    const struct {
        const char* What;
        QByteArray Bytes;
        int Recovered;
    } cases[] = {
        {"a list that ends early",
         whole.left(firstEnds) + QByteArray("\x00\x02\x0b\x01\x00", 5) + whole.mid(firstEnds), 1},
        {"bytes after the end", whole + "trailing", 3},
        // The book being read when the data ran out is kept with what it had.
        {"a value cut short", whole.left(firstEnds + 5), 2},
    };
    TRecordingMessenger messages;
    SetMessenger(&messages);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto root = TRootItem::New<TBookRoot>();
        const TLoadResult result = root->LoadFromBytes(c.Bytes, "damaged.tmk");
        EXPECT_EQ(result.Status, TLoadResult::Salvaged);
        EXPECT_EQ(result.Recovered, c.Recovered);
        EXPECT_EQ(root->Items->Count(), c.Recovered);
        EXPECT_TRUE(root->FileName.isEmpty());
        EXPECT_TRUE(result.Message.contains(QStringLiteral("%1 items have been recovered").arg(c.Recovered)))
            << qPrintable(result.Message);
    }
    auto root = TRootItem::New<TBookRoot>();
    EXPECT_EQ(root->LoadFromBytes(whole, "whole.tmk").Status, TLoadResult::Loaded) << "the undamaged file";
    EXPECT_EQ(root->Items->Count(), 3);
    SetMessenger(nullptr);
}

}  // namespace
