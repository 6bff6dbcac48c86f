// The collection file: frame, round trips, older formats, damaged files and safe saving.

#include "model/TestCollection.h"
#include "model/cModelOptions.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper, so the calling test carries on
    // after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RootTest : public TMessagesFixture {
protected:
    // Fill fills a given root with entries of each lookup kind, two items, one open and one
    // returned loan, a renamed field and NextIndex.
    std::unique_ptr<TTestRoot> Root = TRootItem::New<TTestRoot>();

    // A collection with every record kind the generic model has.
    void Fill(TTestRoot& root)
    {
        auto* tolkien = static_cast<TPersonLookupItem*>(root.Persons.NewItem());
        // The person is made from a name in sort order. The second person comes from FindOrAdd
        // with a display name holding non-ASCII letters, to exercise text encoding.
        tolkien->SetNames("Tolkien, J.R.R.", "");
        tolkien->URL = "https://example.org/tolkien";
        TLookupItem* dvorak = root.Persons.FindOrAdd("Antonín Dvořák");
        auto* publisher = static_cast<TURLLookupItem*>(root.Publishers.FindOrAdd("Allen & Unwin"));
        publisher->URL = "http://allen.example";
        auto* series = static_cast<TSortLookupItem*>(root.Series.NewItem());
        series->SetNames("The Middle-earth Books", "");

        TTestItem* hobbit = root.AddItem("The Hobbit");
        hobbit->Index = 1;
        hobbit->Publisher = publisher;
        hobbit->Series = series;
        hobbit->Format = root.Formats.FindByName("1954");
        hobbit->Genres.Add(root.Genres.FindOrAdd("Fantasy"));
        hobbit->Genres.Add(root.Genres.FindOrAdd("Café société"));
        hobbit->Credits.AddCredit(tfAuthor, tolkien);
        hobbit->Credits.AddCredit(tfEditor, dvorak);
        // The colour of this thumbnail is checked after the round trip.
        hobbit->SetThumbnail(TestPicture(qRgb(10, 120, 230)));

        // The title mixes Greek, CJK, a dash and an emoji, to check that text needing several
        // bytes per character survives.
        TTestItem* rondo = root.AddItem("Ρόντο — 夜曲 🎻");
        rondo->Index = 2;
        rondo->Credits.AddCredit(tfAuthor, dvorak);

        auto* open = static_cast<TLoanInfo*>(root.Loans->NewItem());
        open->SetItem(hobbit);
        // The open loan is linked to its item as CurrentLoan and has no return date. The closed
        // loan has a ReturnDate, so after loading it is history only.
        hobbit->CurrentLoan = open;
        open->LoanedTo = root.LoanPersons->FindOrAdd("Bilbo Baggins");
        // The half day checks that fractional dates survive the file.
        open->LoanDate = 45000.5;
        open->LoanPeriod = 14;
        open->Notes = "Handle with care — ünïcode";
        auto* closed = static_cast<TLoanInfo*>(root.Loans->NewItem());
        closed->SetItem(rondo);
        closed->LoanedTo = open->LoanedTo;
        closed->LoanDate = 44000;
        closed->ReturnDate = 44010;

        // A user name for the title field and NextIndex are saved with the collection as well.
        root.Field(tfTitle)->SetUserName("Book Title");
        root.NextIndex = 3;
    }
};

TEST_F(RootTest, AnEmptyGenericCollectionHasThisExactFile)
{
    auto root = TRootItem::New<TRootItem>();
    // The expected bytes of an empty plain root are compared as spaced hex, so a mismatch shows
    // where the bytes differ.
    const QByteArray expected = QByteArray::fromHex("06 08 51756f7276616e65 06 06 4f626a656374 03 8200 02 64"
                                                    " 0100 0100 0100 02 01 0100");
    EXPECT_EQ(root->SaveToBytes().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(root->GetDisplayText(), "[New Collection]");
    EXPECT_EQ(root->FileFilterCaption(), "Collections (*.col)");
}

TEST_F(RootTest, SaveLoadSaveGivesIdenticalBytes)
{
    Fill(*Root);
    const QString path = Path("a.col");
    // A successful SaveToFile records the path as FileName.
    ASSERT_TRUE(Root->SaveToFile(path));
    EXPECT_EQ(Root->FileName, path);
    EXPECT_TRUE(Messages.Errors.isEmpty());
    const QByteArray first = ReadAll(path);

    auto loaded = TRootItem::New<TTestRoot>();
    ASSERT_TRUE(loaded->LoadFromFile(path));
    EXPECT_EQ(loaded->FileName, path);
    EXPECT_TRUE(Messages.Infos.isEmpty() && Messages.Errors.isEmpty());
    // Loading and saving again must give the first file byte for byte, which proves that every
    // saved value is read back unchanged.
    EXPECT_EQ(loaded->SaveToBytes(), first);

    ASSERT_EQ(loaded->List().Count(), 2);
    TTestItem* hobbit = loaded->List().Item(0);
    TTestItem* rondo = loaded->List().Item(1);
    EXPECT_EQ(rondo->Title, "Ρόντο — 夜曲 🎻");
    EXPECT_EQ(hobbit->Genres.GetText(), "Fantasy; Café société");
    EXPECT_EQ(hobbit->Credits.GetRoleText(tfEditor), "Antonín Dvořák");
    EXPECT_EQ(static_cast<TURLLookupItem*>(hobbit->Publisher)->URL, "http://allen.example");
    EXPECT_EQ(hobbit->Series->GetSortText(), "Middle-earth Books, The");
    EXPECT_EQ(hobbit->Format->DisplayName, "1954");
    auto* tolkien = static_cast<TPersonLookupItem*>(hobbit->Credits.FirstPerson(tfAuthor));
    EXPECT_EQ(tolkien->FirstName, "J.R.R.");
    EXPECT_EQ(tolkien->URL, "https://example.org/tolkien");
    QImage thumbnail;
    hobbit->GetThumbnail(&thumbnail);
    EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(10, 120, 230));
    // A second pixel of another colour shows that the picture itself survived, not just one fill
    // colour.
    EXPECT_EQ(thumbnail.pixel(3, 5), qRgb(1, 2, 3));
    EXPECT_FALSE(rondo->HasThumbnail());
    EXPECT_EQ(loaded->Field(tfTitle)->UserName, "Book Title");
    EXPECT_EQ(loaded->NextIndex, 3);

    ASSERT_EQ(loaded->Loans->Count(), 2);
    EXPECT_EQ(hobbit->CurrentLoan, loaded->Loans->Loan(0));
    EXPECT_EQ(rondo->CurrentLoan, nullptr) << "a returned loan is history only";
    EXPECT_EQ(loaded->Loans->Loan(1)->Item, rondo);
    EXPECT_EQ(hobbit->CurrentLoan->Notes, "Handle with care — ünïcode");
    EXPECT_EQ(hobbit->GetValueAsString(loaded->Field(fiLoanedTo)), "Bilbo Baggins");

    // This takes the highest ID over items, credits, loans and the entries of every lookup list.
    // Loading must set NextID one above it.
    int highest = -1;
    for (TDataItem* item : *loaded->Items) {
        highest = std::max(highest, item->ID);
        for (const TCreditItem& credit : static_cast<TTestItem*>(item)->Credits)
            highest = std::max(highest, credit.ID);
    }
    for (TDataItem* loan : *loaded->Loans)
        highest = std::max(highest, loan->ID);
    for (TDataItem* row : loaded->MetaInfo->LookupLists)
        for (TDataItem* entry : *static_cast<TLookupListInfo*>(row)->List)
            highest = std::max(highest, entry->ID);
    EXPECT_EQ(loaded->NextID, highest + 1);
}

TEST_F(RootTest, IdsNeverAskedForAreGivenDuringTheSave)
{
    auto root = TRootItem::New<TRootItem>();
    TDataItem* a = root->Items->NewItem();
    TDataItem* b = root->Items->NewItem();
    // Items start with ID -1. Saving hands out IDs in list order from NextID, so b gets a's ID
    // plus one and NextID ends one past b.
    EXPECT_EQ(a->ID, -1);
    root->SaveToBytes();
    EXPECT_GE(a->ID, 0);
    EXPECT_EQ(b->ID, a->ID + 1);
    EXPECT_EQ(root->NextID, b->ID + 1);
}

TEST_F(RootTest, LoadingRebuildsTheCounterAndDropsLoansOfMissingItems)
{
    auto root = TRootItem::New<TRootItem>();
    // The IDs are stored out of order. Loading sets NextID to the highest plus one: 9 + 1 = 10.
    for (int id : {5, 9, 7})
        root->Items->NewItem()->ID = id;
    auto* orphan = static_cast<TLoanInfo*>(root->Loans->NewItem());
    // No item has ID 1234, so loading drops this loan.
    orphan->ItemID = 1234;
    const QString path = Path("ids.col");
    ASSERT_TRUE(root->SaveToFile(path));
    auto loaded = TRootItem::New<TRootItem>();
    ASSERT_TRUE(loaded->LoadFromFile(path));
    EXPECT_EQ(loaded->NextID, 10);
    EXPECT_EQ(loaded->Loans->Count(), 0);
}

TEST_F(RootTest, HeadersOfOtherFilesAreRefused)
{
    struct Case {
        QByteArray bytes;
        QString message;
    };
    // Builds only a header: the family text, the type text, format version 130 and data version
    // 100, in the same order TOldFileWriter writes them.
    auto header = [](const QString& family, const QString& type) {
        TValueWriter writer;
        writer.WriteText(family);
        writer.WriteText(type);
        writer.WriteInteger(130);
        writer.WriteInteger(100);
        return writer.TakeBytes();
    };
    // A wrong family text is refused as a foreign file. The right family with another type text
    // gets a message naming the program to use instead.
    const Case cases[] = {
        {header("Other", "Test"), "This is not a Quorvane database"},
        {header("Quorvane", "Book"),
         "This is not a Test database, please use Quorvane Book to open this database"},
    };
    for (const Case& c : cases) {
        Messages.Reset();
        // Fill comes first so the checks show that a refused load clears what was there: no items,
        // the formats back to the 56 built-in years, and no file name.
        Fill(*Root);
        const QString path = Path("other.col");
        WriteAll(path, c.bytes);
        EXPECT_FALSE(Root->LoadFromFile(path));
        EXPECT_EQ(Messages.Errors, QStringList{c.message});
        EXPECT_EQ(Root->Items->Count(), 0);
        EXPECT_EQ(Root->Formats.Count(), 56) << "cleared back to the built-in entries";
        EXPECT_TRUE(Root->FileName.isEmpty());
    }
    Messages.Reset();
    // A missing file fails quietly, with no message of either kind.
    EXPECT_FALSE(Root->LoadFromFile(Path("missing.col")));
    EXPECT_TRUE(Messages.Infos.isEmpty() && Messages.Errors.isEmpty());
}

TEST_F(RootTest, ACutFileYieldsTheItemsBeforeTheCut)
{
    Fill(*Root);
    // The four extra items make six in all, so the cuts fall across several items.
    for (int i = 0; i < 4; ++i)
        Root->AddItem(QStringLiteral("Extra %1").arg(i));
    const QByteArray whole = Root->SaveToBytes();
    const QString path = Path("cut.col");
    const qsizetype signatureEnd = 10;  // tag, length and "Quorvane"
    int previousCount = 0;
    // Every prefix of the saved bytes is loaded in turn. Cuts inside the signature fail as a
    // foreign file. Every later cut loads what was read before it and gives exactly one recovery
    // message.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        WriteAll(path, whole.left(cut));
        Messages.Reset();
        auto root = TRootItem::New<TTestRoot>();
        const bool loaded = root->LoadFromFile(path);
        ASSERT_EQ(Messages.Errors.size(), 1) << cut;
        if (cut < signatureEnd) {
            EXPECT_FALSE(loaded) << cut;
            EXPECT_EQ(Messages.Errors[0], "This is not a Quorvane database");
            continue;
        }
        ASSERT_TRUE(loaded) << cut;
        const int count = root->Items->Count();
        const QString n = QString::number(count);
        EXPECT_EQ(
            Messages.Errors[0],
            "Error reading from file " + path + ".\r\n" + n
                + " items have been recovered from the corrupted file.\r\nChoose \"File | Save\" from the "
                  "menu to save the "
                + n + " remaining items as a new file.");
        // A salvaged collection gets no file name, so the damaged file is not saved over by
        // accident.
        EXPECT_TRUE(root->FileName.isEmpty());
        // A longer prefix never recovers fewer items than a shorter one.
        EXPECT_GE(count, previousCount) << cut;
        previousCount = count;
    }
    // The last prefix, one byte short of the whole file, still recovers all six items.
    EXPECT_EQ(previousCount, 6);
}

TEST_F(RootTest, DamagedValuesAreReadErrorsAndUndecodableThumbnailsCostOnlyTheThumbnail)
{
    Root->AddItem("First")->SetThumbnail(TestPicture(qRgb(5, 5, 5)));
    Root->AddItem("Second");
    const QByteArray whole = Root->SaveToBytes();
    // This finds the thumbnail's bitmap signature in the saved bytes; the cases below damage the
    // bitmap header from there.
    const qsizetype bmp = whole.indexOf("BM");
    ASSERT_GT(bmp, 0);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool salvaged;  // else fully loaded
        bool thumbnail;
    };
    QByteArray garbledPixels = whole;
    garbledPixels[bmp + 18] = 7;  // width 7: not a thumbnail, but the extent is still known
    QByteArray badSignature = whole;
    badSignature[bmp] = 'X';
    QByteArray hugeExtent = whole;
    // The bitmap file header keeps its total size in the four bytes after the signature. Setting
    // the highest of them to 0x7F makes the size claim at least 0x7F000000 bytes, far more than
    // the file holds.
    hugeExtent[bmp + 5] = char(0x7F);
    // A hand-written file: the header, seven empty lists, then an item list opened with ID 1 and
    // Index 1, followed by a text whose stated length runs far past the end.
    TValueWriter writer;
    writer.WriteText("Quorvane");
    writer.WriteText("Test");
    writer.WriteInteger(130);
    writer.WriteInteger(100);
    for (int list = 0; list < 7; ++list) {
        writer.WriteListBegin();
        writer.WriteListEnd();
    }
    writer.WriteListBegin();
    writer.WriteInteger(1);
    writer.WriteInteger(1);
    const QByteArray hugeText =
        writer.TakeBytes() + QByteArray::fromHex("14f0ffff7f616263");  // a UTF-8 text claiming 2 GB
    // Only the undecodable bitmap loads in full, losing just that thumbnail. A broken signature,
    // an oversized bitmap or an oversized text are read errors that salvage the items before them.
    const Case cases[] = {
        {"undecodable bitmap", garbledPixels, false, false},
        {"no bitmap signature", badSignature, true, false},
        {"bitmap larger than the file", hugeExtent, true, false},
        {"text longer than the file", hugeText, true, false},
    };
    for (const Case& c : cases) {
        Messages.Reset();
        WriteAll(Path("d.col"), c.bytes);
        auto root = TRootItem::New<TTestRoot>();
        ASSERT_TRUE(root->LoadFromFile(Path("d.col"))) << c.what;
        // Each salvaged case gives exactly one error message, and a full load gives none.
        EXPECT_EQ(Messages.Errors.size(), c.salvaged ? 1 : 0) << c.what;
        if (!c.salvaged) {
            ASSERT_EQ(root->Items->Count(), 2) << c.what;
            EXPECT_EQ(root->List().Item(1)->Title, "Second");
            EXPECT_EQ(root->List().Item(0)->HasThumbnail(), c.thumbnail);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Older formats, written here value by value as those versions laid them out.

class TOldFileWriter {
public:
    // The header is written at once: family text, type text, format version and data version.
    // Later calls append the body values behind it.
    TOldFileWriter(int formatVersion, int dataVersion) : FVersion(formatVersion), FDataVersion(dataVersion)
    {
        W.WriteText("Quorvane");
        W.WriteText("Test");
        W.WriteInteger(formatVersion);
        W.WriteInteger(dataVersion);
    }
    void Scrambled(const QString& text)
    {
        // Text goes through Windows-1252 bytes and is scrambled with a key chosen by format
        // version: formats up to 120 use the old key.
        const auto& key = FVersion <= 120 ? OldScrambleKey : CurrentScrambleKey;
        W.WriteText(Win1252::Decode(ScrambleBytes(Win1252::Encode(text), key)));
    }
    void IdPart(int id, int index)
    {
        W.WriteInteger(id);
        // Format 100 and later store an Index after each ID.
        if (FVersion >= 100)
            W.WriteInteger(index);
    }
    // Entry layouts of the four classes: 0 plain, 1 sort, 2 URL, 3 person.
    void Entry(int kind, int id, const QString& display, const QString& first = {}, const QString& last = {})
    {
        IdPart(id, 0);
        // From format 120 on: the display text, then for every kind but plain the last name and an
        // empty text, from 130 one more empty text for URL and person entries, and the first name
        // for persons. Before 120, data version 300 stores the display text twice, unscrambled.
        // Otherwise a plain entry has the display text and three skipped texts, a person has
        // display, first, last and an empty text, and sort and URL entries have display, last and
        // two empty texts.
        if (FVersion >= 120) {
            Scrambled(display);
            if (kind >= 1) {
                Scrambled(last);
                Scrambled({});
            }
            if (kind >= 2 && FVersion >= 130)
                Scrambled({});
            if (kind == 3)
                Scrambled(first);
        } else if (FDataVersion == 300) {
            W.WriteText(display);
            W.WriteText(display);
        } else if (kind == 0) {
            Scrambled(display);
            for (int i = 0; i < 3; ++i)
                Scrambled("skipped");
        } else if (FVersion <= 110 && kind == 3) {
            for (const QString& text : {display, first, last, QString()})
                Scrambled(text);
        } else if (FVersion <= 110) {
            Scrambled(display);
            Scrambled(last);
            Scrambled({});
            Scrambled({});
        }
    }
    void List(const std::function<void()>& body)
    {
        // The body's values go between a list-begin and a list-end marker.
        W.WriteListBegin();
        body();
        W.WriteListEnd();
    }
    int FVersion;
    int FDataVersion;
    QByteArray Bytes() const { return W.Bytes(); }
    TValueWriter W;
};

struct OldCase {
    int formatVersion;
    int dataVersion;
};

QByteArray OldFile(const OldCase& c)
{
    TOldFileWriter f(c.formatVersion, c.dataVersion);
    // Formats before 110 store NextID at the front. Later ones store NextIndex after the items
    // instead.
    if (c.formatVersion < 110)
        f.W.WriteInteger(40);                                              // NextID
    f.List([] {});                                                         // user field names
    f.List([&] { f.Entry(3, 30, "Bilbo Baggins", "Bilbo", "Baggins"); });  // Loaned To
    f.List([&] {
        f.Entry(0, 3, "Fantasy");
        f.Entry(0, 3, "Poetry");  // a duplicate identity, repaired on loading
    });
    f.List([&] { f.Entry(2, 5, "Allen & Unwin", {}, "Allen & Unwin"); });
    f.List([&] { f.Entry(1, 6, "The Rings", {}, "Rings"); });
    f.List([] {});
    f.List([&] { f.Entry(3, 8, "J.R.R. Tolkien", "J.R.R.", "Tolkien"); });
    // Formats before 130 have a date and a list of one scrambled text and one or two integers
    // here, which the loader has to step over.
    if (c.formatVersion < 130) {
        f.W.WriteDate(40000);
        f.List([&] {
            f.Scrambled("legacy");
            f.W.WriteInteger(1);
            if (c.formatVersion >= 110)
                f.W.WriteInteger(2);
        });
    }
    f.List([&] {
        // The single item: ID 12 and Index 1, the title, then entry IDs 5 and 6, matching the
        // publisher and series above. The -1 leaves the third reference empty.
        f.W.WriteInteger(12);  // item ID, Index
        f.W.WriteInteger(1);
        f.Scrambled("The Hobbit");
        for (int id : {5, 6, -1})
            f.W.WriteInteger(id);
        // The genre list refers to ID 3, which both genre entries carry; the item ends up with one
        // genre.
        f.List([&] { f.W.WriteInteger(3); });
        f.List([&] {
            // One credit: ID 13, Index 0, the author role and person ID 8.
            for (int v : {13, 0, int(tfAuthor), 8})
                f.W.WriteInteger(v);
        });
        // No thumbnail follows.
        f.W.WriteBoolean(false);
    });
    if (c.formatVersion >= 110 && c.formatVersion < 130)
        f.W.WriteInteger(2);  // a stored counter lower than the IDs read must not lower it
    if (c.formatVersion >= 110)
        f.W.WriteInteger(7);  // NextIndex
    return f.Bytes();
}

TEST_F(RootTest, OlderFormatsLoadAsConvertedCollections)
{
    // Each older format version is covered, with data version 300 at formats 110 and 120.
    const OldCase cases[] = {{90, 100}, {100, 100}, {110, 100}, {120, 100}, {110, 300}, {120, 300}};
    for (const OldCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.formatVersion << " data " << c.dataVersion);
        Messages.Reset();
        const QString path = Path(QStringLiteral("old%1.col").arg(c.formatVersion));
        WriteAll(path, OldFile(c));
        auto root = TRootItem::New<TTestRoot>();
        ASSERT_TRUE(root->LoadFromFile(path));
        ASSERT_TRUE(Messages.Errors.isEmpty()) << qPrintable(Messages.Errors.join("|"));
        ASSERT_EQ(Messages.Infos.size(), 1);
        EXPECT_EQ(Messages.Infos[0],
                  "The collection \"" + path
                      + "\" was created with an older version of Object Gatherix.\r\nChoose "
                        "\"File | Save\" from the menu to save the converted collection to a "
                        "NEW file.\r\n(NOTE: The converted collection can NOT be opened in "
                        "older versions of Object Gatherix)");
        // A converted collection keeps no file name, in line with the message asking for a save to
        // a NEW file.
        EXPECT_TRUE(root->FileName.isEmpty());
        ASSERT_EQ(root->List().Count(), 1);
        TTestItem* item = root->List().Item(0);
        EXPECT_EQ(item->Title, "The Hobbit");
        ASSERT_NE(item->Publisher, nullptr);
        EXPECT_EQ(item->Publisher->DisplayName, "Allen & Unwin");
        ASSERT_NE(item->Series, nullptr);
        EXPECT_EQ(item->Series->DisplayName, "The Rings");
        EXPECT_EQ(item->Genres.Count(), 1);
        auto* author = static_cast<TPersonLookupItem*>(item->Credits.FirstPerson(tfAuthor));
        ASSERT_NE(author, nullptr);
        EXPECT_EQ(author->DisplayName, "J.R.R. Tolkien");
        if (c.dataVersion != 300 && c.formatVersion <= 110) {
            EXPECT_EQ(author->Name, "Tolkien");
        }
        // Files of format 110 and later store NextIndex 7; older ones have none and give 1.
        EXPECT_EQ(root->NextIndex, c.formatVersion >= 110 ? 7 : 1);
        // Sort and person entries of format 110 do not raise the counter; their files store it.
        EXPECT_EQ(root->NextID, c.formatVersion < 110 ? 40 : (c.formatVersion < 120 ? 14 : 31));
        EXPECT_EQ(root->Genres.Count(), 2);
        // The two genres stored with the same ID get different IDs after loading.
        EXPECT_NE(root->Genres.Entry(0)->GetID(), root->Genres.Entry(1)->GetID());
        EXPECT_EQ(root->Loans->Count(), 0);
    }
}

TEST_F(RootTest, ABooleanSlotHoldingAnotherTagReadsAsFalseAndTheFileReadsOn)
{
    const struct {
        const char* what;
        std::function<void(TValueWriter&)> slot;
    } cases[] = {
        {"list begin", [](TValueWriter& w) { w.WriteListBegin(); }},
        {"list end", [](TValueWriter& w) { w.WriteListEnd(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A current-format file, kept as small as possible around the two items.
        TOldFileWriter f(TRootItem::FormatVersion, 100);
        for (int list = 0; list < 7; ++list)  // user field names and the six pick lists
            f.List([] {});
        f.List([&] {
            for (int id : {1, 2}) {
                f.W.WriteInteger(id);  // ID, Index
                f.W.WriteInteger(id);
                f.Scrambled(QStringLiteral("Item %1").arg(id));
                for (int entry = 0; entry < 3; ++entry)
                    f.W.WriteInteger(-1);
                f.List([] {});  // genres
                f.List([] {});  // credits
                // Either marker in the thumbnail slot reads as no thumbnail, and reading goes on
                // with the next item, as the second item's title shows.
                c.slot(f.W);    // the thumbnail flag
            }
        });
        // In this format NextIndex follows the items, and the loan list comes last.
        f.W.WriteInteger(3);  // NextIndex
        f.List([] {});        // loans
        Messages.Reset();
        WriteAll(Path("slot.col"), f.Bytes());
        auto root = TRootItem::New<TTestRoot>();
        ASSERT_TRUE(root->LoadFromFile(Path("slot.col")));
        EXPECT_TRUE(Messages.Errors.isEmpty()) << qPrintable(Messages.Errors.join("|"));
        ASSERT_EQ(root->List().Count(), 2);
        EXPECT_EQ(root->List().Item(1)->Title, "Item 2");
        EXPECT_FALSE(root->List().Item(0)->HasThumbnail());
        EXPECT_EQ(root->NextIndex, 3);
    }
}

// ---------------------------------------------------------------------------------------------------
// Saving never damages the file that was there

TEST_F(RootTest, AFailedSaveLeavesTheOldFileAndNameAsTheyWere)
{
    Fill(*Root);
    const QString path = Path("safe.col");
    ASSERT_TRUE(Root->SaveToFile(path));
    const QByteArray before = ReadAll(path);
    for (int i = 0; i < 200; ++i)
        Root->AddItem(QStringLiteral("Padding %1").arg(i))->SetThumbnail(TestPicture(qRgb(i, 0, 0)));
    const qint64 size = Root->SaveToBytes().size();
    ASSERT_GT(size, 128000) << "the file must span several blocks";
    const QString expectedMessage =
        "Error writing to file " + path
        + ".\r\nThe system says: No space left on device.\r\nChoose \"File | Save "
          "As\" from the menu to save your data to a different location.";
    // failAt is the byte count from which the hook stops accepting writes: at the start, part way,
    // and at the full size. Even a failure after every byte leaves the old file, its name and the
    // folder as they were.
    for (qint64 failAt : {qint64(0), qint64(128000), size}) {
        Messages.Reset();
        TAtomicFile::SetFaultHookForTesting([failAt](qint64 written) { return written < failAt; });
        EXPECT_FALSE(Root->SaveToFile(path)) << failAt;
        // The hook is cleared before the checks so that later saves in this test write normally.
        TAtomicFile::SetFaultHookForTesting({});
        EXPECT_EQ(ReadAll(path), before) << failAt;
        EXPECT_EQ(Messages.Errors, QStringList{expectedMessage});
        EXPECT_EQ(Root->FileName, path);
        // Only the original file remains; no temporary file is left behind after a failed save.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"safe.col"})
            << "no temporary file left";
    }

    Messages.Reset();
    // FailWrite makes the item's own write fail without a system error, so the message falls back
    // to the usual diskspace guess.
    Root->List().Item(1)->FailWrite = true;
    EXPECT_FALSE(Root->SaveToFile(path));
    EXPECT_EQ(Messages.Errors, QStringList{QString(expectedMessage)
                                               .replace("The system says: No space left on device.",
                                                        "This is probably caused by a diskspace problem.")})
        << "no reason from the system: the usual guess";
    EXPECT_EQ(ReadAll(path), before);
    Root->List().Item(1)->FailWrite = false;

    Messages.Reset();
    // No file can be created below a regular file. The message quotes the system's reason, and
    // FileName keeps the last path that saved.
    const QString unwritable = path + "/inside-a-file.col";
    EXPECT_FALSE(Root->SaveToFile(unwritable));
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_TRUE(Messages.Errors[0].contains("The system says: ")) << qPrintable(Messages.Errors[0]);
    EXPECT_EQ(Root->FileName, path);
}

TEST_F(RootTest, SavingIntoAReadOnlyFolderFails)
{
    const QString folder = Path("ro");
    QDir().mkpath(folder);
    // The folder is set to read and execute for the owner only. If a probe file can still be made
    // there, permissions are not enforced and the test is skipped.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + "/probe");
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    EXPECT_FALSE(Root->SaveToFile(folder + "/x.col"));
    EXPECT_EQ(Messages.Errors.size(), 1);
    // The save failed and nothing was saved before it, so FileName stays empty.
    EXPECT_TRUE(Root->FileName.isEmpty());
}

// ---------------------------------------------------------------------------------------------------
// Pictures

TEST_F(RootTest, ResolveImageFileTable)
{
    const QString base = Dir.path();
    WriteAll(Path("cover.jpg"), "x");
    QDir(base).mkpath("covers");
    WriteAll(Path("covers/a.jpg"), "x");
    struct Case {
        QString name;
        QString folder;
        bool exists;
        QString path;
        bool foreign;
    };
    // An empty name gives no path. A relative name is joined to the folder, with or without a
    // trailing slash. Backslashes become slashes. An absolute path ignores the folder.
    // Drive-letter and UNC names are kept as written, marked foreign and reported as not existing.
    const Case cases[] = {
        {"", base, false, "", false},
        {"cover.jpg", base, true, base + "/cover.jpg", false},
        {"cover.jpg", base + "/", true, base + "/cover.jpg", false},
        {"missing.jpg", base, false, base + "/missing.jpg", false},
        {"covers\\a.jpg", base, true, base + "/covers/a.jpg", false},
        {Path("cover.jpg"), "/elsewhere", true, Path("cover.jpg"), false},
        {"C:\\covers\\a.jpg", base, false, "C:\\covers\\a.jpg", true},
        {"C:/covers/a.jpg", base, false, "C:/covers/a.jpg", true},
        {"\\\\server\\share\\a.jpg", base, false, "\\\\server\\share\\a.jpg", true},
    };
    for (const Case& c : cases) {
        const TResolvedFile file = ResolveImageFile(c.name, c.folder);
        EXPECT_EQ(file.Exists, c.exists) << qPrintable(c.name);
        EXPECT_EQ(file.Path, c.path) << qPrintable(c.name);
        EXPECT_EQ(file.Foreign, c.foreign) << qPrintable(c.name);
    }
}

TEST_F(RootTest, ThumbnailsKeepTheAspectRatioOnWhite)
{
    QImage tall(10, 40, QImage::Format_RGB32);
    tall.fill(Qt::black);
    tall.save(Path("tall.png"));
    QImage wide(64, 32, QImage::Format_RGB32);
    wide.fill(Qt::black);
    wide.save(Path("wide.png"));
    WriteAll(Path("broken.png"), "not a picture");

    QImage picture, thumbnail;
    // Worked example: 10×40 scaled into 32×32 keeps its 1:4 shape at 8×32, centred at columns 12
    // to 19, so column 2 is white background. The full picture keeps its own size.
    ASSERT_TRUE(MakeThumbnail(Path("tall.png"), &picture, &thumbnail, 32));
    EXPECT_EQ(picture.size(), QSize(10, 40));
    EXPECT_EQ(thumbnail.size(), QSize(32, 32));
    EXPECT_EQ(thumbnail.pixel(16, 16), qRgb(0, 0, 0));
    EXPECT_EQ(thumbnail.pixel(2, 16), qRgb(255, 255, 255)) << "drawn 8 wide, centred";
    // 64×32 becomes 32×16, centred at rows 8 to 23, so row 2 is white. A null picture pointer is
    // allowed when only the thumbnail is wanted.
    ASSERT_TRUE(MakeThumbnail(Path("wide.png"), nullptr, &thumbnail, 32));
    EXPECT_EQ(thumbnail.pixel(16, 2), qRgb(255, 255, 255)) << "drawn 16 high, centred";
    EXPECT_EQ(thumbnail.pixel(16, 16), qRgb(0, 0, 0));
    // A file that cannot be read as a picture, or does not exist, makes MakeThumbnail return
    // false.
    EXPECT_FALSE(MakeThumbnail(Path("broken.png"), &picture, &thumbnail, 32));
    EXPECT_FALSE(MakeThumbnail(Path("absent.png"), &picture, &thumbnail, 32));
}

// An item whose front picture name is set directly, so ReloadThumbnails can be driven case by
// case.
class TCoverItem : public TTestItem {
public:
    using TTestItem::TTestItem;
    QString Cover;
    QString GetFrontImage() const override { return Cover; }
};

TEST_F(RootTest, ReloadThumbnailsFollowsTheFrontPictures)
{
    QImage cover(20, 20, QImage::Format_RGB32);
    cover.fill(Qt::red);
    cover.save(Path("red.png"));
    QDir(Dir.path()).mkpath("covers");
    cover.save(Path("covers/red.png"));
    // Relative cover names resolve against this folder for as long as the guard lives.
    const TScopedModelOptions options({.ImageBaseFolder = Dir.path() + "/"});
    // Cover name, and whether the item had a thumbnail before and has one after.
    const struct {
        const char* cover;
        bool before;
        bool after;
    } cases[] = {
        {"red.png", false, true},
        {"covers\\red.png", false, true},  // made on Windows
        {"", true, false},
        {"missing.png", true, false},
        {"C:\\covers\\red.png", true, true},  // cannot be looked at here
    };
    QList<TCoverItem*> items;
    for (const auto& c : cases) {
        // Each item is built with the root's item list as its parent and then added to that list.
        auto* item = new TCoverItem(Root->Items.get(), Root->Items.get());
        item->Cover = c.cover;
        if (c.before)
            item->SetThumbnail(TestPicture(qRgb(1, 1, 1)));
        Root->Items->Add(item);
        items << item;
    }
    // Thumbnails are made from covers that resolve and exist. They are removed where the name is
    // empty or the file is missing. An item with a foreign path keeps the thumbnail it had.
    Root->ReloadThumbnails();
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->HasThumbnail(), cases[i].after) << cases[i].cover;
    QImage thumbnail;
    items[1]->GetThumbnail(&thumbnail);
    // The thumbnail made from the red cover is red at its centre.
    EXPECT_EQ(thumbnail.pixel(16, 16), qRgb(255, 0, 0));
}

}  // namespace
