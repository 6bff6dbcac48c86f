// A damaged collection file never loads as if it were whole: whatever the damage, the loader keeps what it
// read before it, says so, and forgets the file name so that nothing is saved over the damaged file.

#include "book/cBookData.h"
#include "model/cCryptStream.h"
#include "platform/Messenger.h"

#include <QFile>
#include <QTemporaryDir>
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

// Books, their further sections and linked loans as a load keeps them, or as a survey counts them.
struct TCounts {
    TLoadResult::TStatus Status;
    int Recovered, Books, Sections, Loans;
    bool operator==(const TCounts&) const = default;
};

int FurtherSections(const TDataItem& book)
{
    const TSectionList* sections = static_cast<const TBook&>(book).Sections.IfAny();
    return sections ? sections->Count() : 0;
}

TCounts Counted(TBookRoot& root, const TLoadResult& result, int books, int sections)
{
    for (TDataItem* book : *root.Items)
        sections += FurtherSections(*book);
    return {result.Status, result.Recovered, books + root.Items->Count(), sections, root.Loans->Count()};
}

TEST(Damage, ASurveyCountsWhatALoadKeeps)
{
    auto source = TRootItem::New<TBookRoot>();
    for (const char* title : {"First", "Second", "Third"})
        static_cast<TBook*>(source->Items->NewItem())->Main().Title = title;
    for (int i = 0; i < 2; ++i)
        source->Books().Book(0)->Sections->NewItem();
    static_cast<TLoanInfo*>(source->Loans->NewItem())->SetItem(source->Books().Book(1));
    static_cast<TLoanInfo*>(source->Loans->NewItem())->ItemID = 999;  // no such book: dropped on load
    const QByteArray whole = source->SaveToBytes();
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        {"whole", whole}, {"cut in half", whole.left(whole.size() / 2)}, {"trailing bytes", whole + "x"}};
    TRecordingMessenger messages;
    SetMessenger(&messages);
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = folder.filePath("books.tmk");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.Bytes);
        out.close();
        auto loaded = TRootItem::New<TBookRoot>();
        const TLoadResult load = loaded->Load(file);
        auto surveyed = TRootItem::New<TBookRoot>();
        int sections = 0;
        const TLoadResult survey =
            surveyed->Survey(file, [&sections](TDataItem& book) { sections += FurtherSections(book); });
        EXPECT_EQ(Counted(*surveyed, survey, surveyed->Surveyed(), sections), Counted(*loaded, load, 0, 0));
        EXPECT_EQ(survey.Message, load.Message);
        EXPECT_EQ(surveyed->Load(file).Recovered, load.Recovered) << "a load after a survey counts afresh";
    }
    SetMessenger(nullptr);
}

TEST(Damage, WhatTheFileHeldIsQuotedWithItsControlCharactersEscaped)
{
    TValueWriter writer;
    writer.WriteText("Quorvane");
    writer.WriteText(QStringLiteral("Bo\x01ok\r\n"));
    const QByteArray bytes = writer.TakeBytes();
    auto root = TRootItem::New<TBookRoot>();
    const TLoadResult result = root->LoadFromBytes(bytes, "other.tmk");
    EXPECT_EQ(result.Status, TLoadResult::Failed);
    EXPECT_TRUE(result.Message.contains("please use Quorvane Bo\\x01ok\\x0d\\x0a to open"))
        << qPrintable(result.Message);
}

}  // namespace
