// Imports of the fixture files written from each format's documented columns: what the books hold, what
// is set aside and why, and the merge into an open collection.

#include "import/cImport.h"
#include "model/cModelOptions.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the fixture folder, fixed when the tests are built, and the file name; the macro and
// "/import/" become one literal through adjacent string literals.
QString Fixture(const char* name)
{
    return QStringLiteral(TOMEKEEP_FIXTURES_DIR "/import/") + QLatin1String(name);
}

// Every item of the list is taken to be a lookup item. The names are sorted so a comparison holds
// whatever order the import added the entries in.
QStringList Names(const TDataRefList& list)
{
    QStringList names;
    for (TDataItem* item : list)
        names << static_cast<TLookupItem*>(item)->DisplayName;
    names.sort();
    return names;
}

// Unlike Names, these keep the order of the book's credits, so a comparison checks the order of
// the persons as well as who they are.
QStringList Credits(TBook& book, int role)
{
    QStringList names;
    for (const TCreditItem& credit : book.Main().Credits)
        if (credit.Role == role)
            names << credit.Person->DisplayName;
    return names;
}

// Matches any part of a note, so a test can check the reason without the row number some notes
// begin with.
bool Noted(const TImportSession& session, const QString& part)
{
    for (const QString& note : session.Report.Notes)
        if (note.contains(part))
            return true;
    return false;
}

// Each test gets a fresh temporary folder and a fresh session; the session owns the books that
// Read hands back.
class ImportTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TImportSession Session;

    // Opens and reads the fixture, without a collection to compare with.
    const TBookRoot& Read(const char* name, const TBookRoot* target = nullptr)
    {
        EXPECT_TRUE(Session.Open(Fixture(name))) << qPrintable(Session.Error);
        Session.Read(target);
        EXPECT_TRUE(Session.Error.isEmpty()) << qPrintable(Session.Error);
        // The reference stays valid only while Session lives, which is the whole test.
        return *Session.Books();
    }

    // Searches by main title. A miss records a failure and returns the first book so the test can
    // go on; the root must hold at least one book.
    TBook& Book(const TBookRoot& root, const QString& title)
    {
        for (TDataItem* item : root.Books())
            if (static_cast<TBook*>(item)->Main().Title == title)
                return *static_cast<TBook*>(item);
        ADD_FAILURE() << "no book " << qPrintable(title);
        return *root.Books().Book(0);
    }
};

// The rating of 10 is the top star rating on the ten-point scale. Month 0 on a date means only the
// year is known.
TEST_F(ImportTest, GoodreadsExport)
{
    const TBookRoot& root = Read("goodreads.csv");
    EXPECT_EQ(Session.Format, TImportFormat::Goodreads);
    // ASSERT here, since the lookups by title below need the books to exist.
    ASSERT_EQ(root.Books().Count(), 4);
    TBook& dune = Book(root, "Dune");
    EXPECT_EQ(dune.Main().Series->DisplayName, "Dune Chronicles");
    // The issue number comes from the "#1" that the series split finds in the title.
    EXPECT_EQ(dune.IssueNr, 1);
    EXPECT_EQ(dune.ISBN, "0441172717");
    EXPECT_EQ(dune.Main().Rating, 10);
    EXPECT_TRUE(dune.ReadIt);
    EXPECT_EQ(dune.RareValues.Get().ReadingDate.Year->DisplayName, "2021");
    EXPECT_EQ(dune.RareValues.Get().ReadingDate.Month, 3);
    EXPECT_EQ(dune.RareValues.Get().ReadingDate.Day, 14);
    EXPECT_EQ(dune.PublicationDate.Year->DisplayName, "1990");
    EXPECT_EQ(dune.PublicationDate.Month, 0);
    EXPECT_EQ(dune.Main().Original.Get().OriginalPublicationDate.Year->DisplayName, "1965");
    EXPECT_EQ(dune.Main().PageCount, 535);
    EXPECT_EQ(Names(dune.Genres), QStringList({"favourites", "science-fiction"}));
    EXPECT_EQ(Book(root, "Dune Messiah").ISBN, "0441172695");

    TBook& jihad = Book(root, "Dune: The Butlerian Jihad");
    EXPECT_EQ(jihad.Main().Series->DisplayName, "Legends of Dune");
    EXPECT_EQ(jihad.Main().Rating, 0);  // not rated
    EXPECT_FALSE(jihad.ReadIt);         // to-read
    EXPECT_EQ(Credits(jihad, bfAuthor), QStringList({"Brian Herbert", "Kevin J. Anderson", "Frank Herbert"}));
    EXPECT_TRUE(jihad.Genres.IsEmpty());
    EXPECT_EQ(jihad.Main().RareValues.Get().Notes, "Borrow from Sam");
    // A book whose ISBN column holds nothing usable gets an empty ISBN.
    EXPECT_TRUE(Book(root, "Notebook Without Number").ISBN.isEmpty());

    // "Herbert, Frank" and "Frank Herbert" are one person; the lists hold only what the books use.
    EXPECT_EQ(Names(*root.List("Author")),
              QStringList({"Anna Example", "Brian Herbert", "Frank Herbert", "Kevin J. Anderson"}));
    // The list holds only the formats the books use: exactly three.
    EXPECT_EQ(Names(*root.List("Format")), QStringList({"Hardcover", "Mass Market Paperback", "Paperback"}));
    EXPECT_TRUE(Noted(Session, "Column \"Average Rating\" is not imported"));
    // The summary counts the books to import and the rows set aside.
    EXPECT_EQ(Session.Summary(), "4 books to import, 0 rows skipped");
}

TEST_F(ImportTest, LibraryThingExportsInUtf16TabsAndInCsvGiveTheSameBooks)
{
    // Both exports of the same library must produce identical books. The tab file also checks the
    // byte-order detection (UTF-16) and the role columns mapped to credit roles.
    const TBookRoot& tsv = Read("librarything.tsv");
    EXPECT_EQ(Session.Format, TImportFormat::LibraryThing);
    EXPECT_EQ(Session.UsedEncoding(), TTextEncoding::Utf16);
    ASSERT_EQ(tsv.Books().Count(), 3);
    TBook& left = Book(tsv, "The Left Hand of Darkness");
    EXPECT_EQ(left.Main().Rating, 9);  // four and a half stars
    EXPECT_EQ(Credits(left, bfAuthor), QStringList{"Ursula K. Le Guin"});
    EXPECT_EQ(Credits(left, bfForewordAuthor), QStringList{"Harold Bloom"});
    EXPECT_EQ(Credits(left, bfCoverArtist), QStringList{"Vincent Di Fate"});
    EXPECT_EQ(left.Publisher->DisplayName, "Ace Books");
    EXPECT_EQ(left.ISBN, "0441478123");
    EXPECT_TRUE(left.ReadIt);
    EXPECT_TRUE(left.InCollection);
    EXPECT_FALSE(Book(tsv, "The Dispossessed").InCollection);  // Wishlist
    EXPECT_EQ(Credits(Book(tsv, "A Wizard of Earthsea"), bfAuthor),
              QStringList({"Ursula K. Le Guin", "Jo Smith"}));
    EXPECT_TRUE(Noted(Session, "Role \"Narrator\" has no field of its own"));
    EXPECT_TRUE(Noted(Session, "Loans are not imported"));
    // WriteXMLText is not const, hence the cast. The serialized list is compared byte for byte
    // with the CSV's below.
    const QByteArray fromTsv = const_cast<TBookRoot&>(tsv).WriteXMLText(tsv.Items.get());

    // A second session is used so the fixture's Session, which owns the books behind tsv, stays
    // alive for the comparison.
    TImportSession csv;
    ASSERT_TRUE(csv.Open(Fixture("librarything.csv")));
    csv.Read(nullptr);
    EXPECT_EQ(csv.Format, TImportFormat::LibraryThing);
    EXPECT_EQ(const_cast<TBookRoot*>(csv.Books())->WriteXMLText(csv.Books()->Items.get()), fromTsv);
}

TEST_F(ImportTest, TellicoZipAndPlainXmlGiveTheSameBooksAndCover)
{
    // A packed .tc file and the plain XML it contains must give the same books. Only the committed
    // import may write the cover.
    const TBookRoot& zipped = Read("tellico.tc");
    EXPECT_EQ(Session.Format, TImportFormat::Tellico);
    ASSERT_EQ(zipped.Books().Count(), 2);
    TBook& solaris = Book(zipped, "Solaris");
    EXPECT_EQ(solaris.Main().Rating, 8);
    EXPECT_TRUE(solaris.ReadIt);
    EXPECT_EQ(solaris.ISBN, "0571094324");
    EXPECT_EQ(solaris.PurchasePrice, 125000);
    EXPECT_EQ(Credits(solaris, bfTranslator), QStringList{"Joanna Kilmartin"});
    EXPECT_EQ(Book(zipped, "The Cyberiad").Main().PageCount, 0);
    EXPECT_EQ(Book(zipped, "The Cyberiad").IssueNr, 1);
    EXPECT_EQ(Names(*zipped.List("Author")), QStringList{"Stanisław Lem"});
    // A value out of range is reported by a note rather than stored wrapped or clamped.
    EXPECT_TRUE(Noted(Session, "Nr of Pages \"99999999999\" is not a number that fits"));
    EXPECT_TRUE(Noted(Session, "Loans are not imported"));
    // One entry of the file is set aside, recorded with row 3.
    ASSERT_EQ(Session.SkippedRows().size(), 1);
    EXPECT_EQ(Session.SkippedRows().first().Row, 3);
    const QByteArray fromZip = const_cast<TBookRoot&>(zipped).WriteXMLText(zipped.Items.get());

    TImportSession plain;
    // The plain file is read by its own session, so fromZip, taken from Session's books, stays
    // valid.
    ASSERT_TRUE(plain.Open(Fixture("tellico.xml")));
    plain.Read(nullptr);
    EXPECT_EQ(const_cast<TBookRoot*>(plain.Books())->WriteXMLText(plain.Books()->Items.get()), fromZip);

    // The cover goes into the image folder only when the import is confirmed.
    auto target = TRootItem::New<TBookRoot>();
    const QString images = Dir.filePath("images");
    // The image folder exists and is empty beforehand, so the file found later can only have come
    // from Commit.
    ASSERT_TRUE(QDir().mkpath(images));
    EXPECT_TRUE(QDir(images).isEmpty());
    // Commit returns a book of the import, null meaning nothing was added.
    TBook* first = plain.Commit(*target, images);
    ASSERT_NE(first, nullptr);
    // The target starts empty and receives the two books. Counting from the end picks the first of
    // them, Solaris.
    auto* imported = static_cast<TBook*>(target->Books().Items(target->Books().Count() - 2));
    EXPECT_EQ(imported->Main().Title, "Solaris");
    EXPECT_EQ(imported->FrontCover, QDir(images).filePath("3f2a9c.png"));
    EXPECT_TRUE(QFile::exists(imported->FrontCover));
    // Besides the copied file, the book must have its thumbnail made.
    EXPECT_TRUE(imported->HasThumbnail());
}

TEST_F(ImportTest, SpreadsheetInWindows1252WithDamagedRows)
{
    // The delimiter and the encoding are both detected. The fallback to Windows-1252 is flagged
    // and noted for the user.
    const TBookRoot& root = Read("semicolon-1252.csv");
    EXPECT_EQ(Session.Format, TImportFormat::Csv);
    EXPECT_EQ(Session.UsedDelimiter(), QLatin1Char(';'));
    EXPECT_TRUE(Session.EncodingFellBack());
    EXPECT_TRUE(Noted(Session, "read as Windows-1252"));
    ASSERT_EQ(root.Books().Count(), 3);
    // The accented names come out right only if the fallback decoding was used.
    EXPECT_EQ(Credits(Book(root, QStringLiteral("Café Society")), bfAuthor),
              QStringList{QStringLiteral("Hans Müller")});
    // A title with doubled quotes inside a quoted field keeps one quote each.
    EXPECT_EQ(Book(root, QStringLiteral("Der \"Zauberberg\"")).Main().PageCount, 1008);
    EXPECT_EQ(Book(root, QStringLiteral("Café Society")).CoverPrice, 125000);
    EXPECT_EQ(Book(root, "Huge Pages").Main().PageCount, 0);
    EXPECT_TRUE(Noted(Session, "Row 6: Nr of Pages \"99999999999\" is not a number that fits"));
    EXPECT_TRUE(Noted(Session, "Column \"Shelf\" is not imported"));
    const QList<TSkippedRow> skipped = Session.SkippedRows();
    // Each damaged row is recorded with its row number and reason, and is not imported.
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0].Row, 4);
    EXPECT_EQ(skipped[0].Reason, "9 fields where the header has 8");
    EXPECT_EQ(skipped[1].Row, 5);
    EXPECT_EQ(skipped[1].Reason, "a quote is not closed");
    // Three books are read, and the two damaged rows show up in the count of skipped rows.
    EXPECT_EQ(Session.Summary(), "3 books to import, 2 rows skipped");
}

// The mapping chosen for a header is offered again for a file with the same header.
TEST_F(ImportTest, MappingRememberedForTheSameHeader)
{
    // The remembered mapping is kept in a settings file inside the temporary folder.
    TSettingsStore settings(Dir.filePath("settings.reg"));
    Read("semicolon-1252.csv");
    // The index is reused for the second session below, which reads the same file and so has the
    // same header.
    const int shelf = int(Session.Columns.indexOf("Shelf"));
    // A column with no matching field is skipped by default.
    EXPECT_EQ(Session.Mapping[shelf], TImportSession::SkipColumn);
    QString error;
    // The text form is comma-separated Column=Field pairs. "(skip)" unmaps a column that was
    // mapped.
    ASSERT_TRUE(Session.ApplyMappingText("Shelf=Location,Genres=(skip)", &error)) << qPrintable(error);
    Session.RememberMapping(settings);

    TImportSession again;
    ASSERT_TRUE(again.Open(Fixture("semicolon-1252.csv")));
    // For the same header, the remembered choices are offered again. Columns not named in the
    // text, such as Title, keep their automatic mapping.
    again.PreselectMapping(&settings);
    EXPECT_EQ(again.Mapping[shelf], int(bfLocation));
    EXPECT_EQ(again.Mapping[again.Columns.indexOf("Genres")], TImportSession::SkipColumn);
    EXPECT_EQ(again.Mapping[again.Columns.indexOf("Title")], int(bfTitle));

    // Each faulty text must be refused with exactly the message given.
    const struct {
        const char* Text;
        const char* Error;
    } wrong[] = {{"Nope=Title", "the file has no column \"Nope\""},
                 {"Title=Colour", "there is no field \"Colour\""},
                 {"Title", "\"Title\" is not of the form Column=Field"}};
    for (const auto& c : wrong) {
        EXPECT_FALSE(again.ApplyMappingText(c.Text, &error)) << c.Text;
        EXPECT_EQ(error, c.Error);
    }
}

// The books arrive through the merge of collections: pick-list entries the collection holds are used,
// and importing the same file again adds no book and no person.
TEST_F(ImportTest, SecondImportAddsNothing)
{
    auto target = TRootItem::New<TBookRoot>();
    const QStringList genres = Names(*target->List("Genre"));
    // Passing the target makes the read compare the file with the collection, so existing
    // pick-list entries are used instead of new ones.
    Read("tellico.tc", target.get());
    Session.Commit(*target, Dir.path());
    ASSERT_EQ(target->Books().Count(), 2);
    // "Science Fiction" was there already; the keyword "ocean" went to Genre as well.
    EXPECT_EQ(Names(*target->List("Genre")), QStringList(genres) << "ocean");
    // The same pointer, not just the same name: the book refers to the entry the collection
    // already held.
    EXPECT_EQ(target->Books().Book(0)->Genres.First(), target->List("Genre")->FindByName("Science Fiction"));

    // The first pass adds the four Goodreads books (2 + 4 = 6). The second finds them all present
    // and adds nothing.
    for (const char* name : {"goodreads.csv", "goodreads.csv"}) {
        TImportSession session;
        ASSERT_TRUE(session.Open(Fixture(name)));
        session.Read(target.get());
        session.Commit(*target, Dir.path());
    }
    EXPECT_EQ(target->Books().Count(), 6);
    // Four Goodreads authors plus the Tellico author: no person is added twice.
    EXPECT_EQ(target->List("Author")->Count(), 5);

    // A duplicate the user keeps is imported after all.
    TImportSession keep;
    ASSERT_TRUE(keep.Open(Fixture("goodreads.csv")));
    keep.Read(target.get());
    // With all four books already present, every row is set aside as a duplicate.
    EXPECT_EQ(keep.Summary(), "0 books to import, 4 rows skipped");
    // Marking one preview row to keep imports it anyway. Commit returns that book.
    keep.Preview[1].Keep = true;
    EXPECT_EQ(keep.Commit(*target, Dir.path())->Main().Title, "Dune Messiah");
    EXPECT_EQ(target->Books().Count(), 7);
    // Saving, loading and saving again must give the same bytes, so the merged collection survives
    // a round trip unchanged.
    const QByteArray saved = target->SaveToBytes();
    auto reloaded = TRootItem::New<TBookRoot>();
    EXPECT_TRUE(reloaded->LoadFromBytes(saved, "reloaded.tmk").Usable());
    EXPECT_EQ(reloaded->SaveToBytes(), saved);
}

// A spreadsheet of the program's own layout, and one exported from elsewhere (real data, when present).
TEST_F(ImportTest, SpreadsheetsJoinPersonsWithSemicolonsOrSlashes)
{
    const QString path = Dir.filePath("persons.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quoted authors field mixes "/" and ";" separators and a "Last, First" name. The genre
    // field holds a "/" too.
    file.write(
        "title,authors,genres\nAlice,\"Lewis Carroll/Helen Oxenbury; Tenniel, John\",Fantasy/Classics\n");
    file.close();
    ASSERT_TRUE(Session.Open(path));
    Session.Read(nullptr);
    const TBookRoot& root = *Session.Books();
    ASSERT_EQ(root.Books().Count(), 1);
    EXPECT_EQ(Credits(*root.Books().Book(0), bfAuthor),
              QStringList({"Lewis Carroll", "Helen Oxenbury", "John Tenniel"}));
    // The same "/" in the genre column does not split it.
    EXPECT_EQ(Names(*root.List("Genre")), QStringList{"Fantasy/Classics"});

    // The real spreadsheet is optional. When it is missing, the test is reported as skipped after
    // the first part has already been checked.
    const QString real = QStringLiteral(TOMEKEEP_TESTDATA_DIR "/demo-books/books.csv");
    if (!QFile::exists(real))
        GTEST_SKIP() << "no " << qPrintable(real) << ": the real spreadsheet is not checked";
    TImportSession session;
    ASSERT_TRUE(session.Open(real));
    session.Read(nullptr);
    EXPECT_EQ(session.Format, TImportFormat::Csv);
    EXPECT_EQ(session.Books()->Books().Count(), 50);
    EXPECT_TRUE(session.SkippedRows().isEmpty());
    EXPECT_NE(session.Books()->List("Author")->FindByName("Helen Oxenbury"), nullptr);
}

// Another collection of the program's own comes through the preview as well; its loans stay behind.
TEST_F(ImportTest, AnotherCollectionThroughThePreview)
{
    // The other collection holds one lent book. The loan and the book point at each other: the
    // loan through SetItem, the book through CurrentLoan.
    auto other = TRootItem::New<TBookRoot>();
    auto* lent = static_cast<TBook*>(other->Items->NewItem());
    lent->Main().Title = "Lent";
    lent->ISBN = "0441172717";
    auto* loan = static_cast<TLoanInfo*>(other->Loans->NewItem());
    loan->SetItem(lent);
    lent->CurrentLoan = loan;
    const QString path = Dir.filePath("other.tmk");
    ASSERT_TRUE(other->SaveToFile(path));

    auto target = TRootItem::New<TBookRoot>();
    ASSERT_TRUE(Session.Open(path));
    // The program's own file format is recognized by Open.
    EXPECT_EQ(Session.Format, TImportFormat::Tomekeep);
    Session.Read(target.get());
    EXPECT_TRUE(Noted(Session, "Loans are not imported"));
    EXPECT_EQ(Session.Summary(), "1 books to import, 0 rows skipped");
    TBook* imported = Session.Commit(*target, Dir.path());
    ASSERT_NE(imported, nullptr);
    // The imported book arrives without a loan, and the target gains no loan records.
    EXPECT_EQ(imported->CurrentLoan, nullptr);
    EXPECT_EQ(target->Loans->Count(), 0);

    TImportSession again;
    ASSERT_TRUE(again.Open(path));
    again.Read(target.get());
    // Once the book is in the target, the same file yields only a duplicate, which is set aside.
    EXPECT_EQ(again.Summary(), "0 books to import, 1 rows skipped");
}

TEST_F(ImportTest, UnsafeOrDamagedTellicoFilesAreRefused)
{
    QFile original(Fixture("tellico.tc"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray damaged = original.readAll();
    // Flipping bits of one byte damages the packed data. The read must then fail with "is
    // damaged".
    damaged[60] = char(damaged[60] ^ 0x5A);  // inside the packed tellico.xml
    // The DOCTYPE declares entities. The file must be refused for declaring them at all, whatever
    // they expand to.
    const QByteArray entities = R"(<?xml version="1.0"?>
<!DOCTYPE tellico [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>
<tellico><collection type="2"><entry><title>&b;</title></entry></collection></tellico>)";
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Error;
    } cases[] = {
        {"damaged.tc", damaged, "is damaged"},
        {"entities.xml", entities, "declares entities"},
    };
    for (const auto& c : cases) {
        const QString path = Dir.filePath(c.Name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        TImportSession session;
        ASSERT_TRUE(session.Open(path));
        // Set after Open, the format makes both files be read as Tellico, whatever the detection
        // decided.
        session.Format = TImportFormat::Tellico;
        session.Read(nullptr);
        EXPECT_TRUE(session.Error.contains(QLatin1String(c.Error)))
            << c.Name << ": " << qPrintable(session.Error);
        // A refused file leaves no books behind, not even part of them.
        EXPECT_EQ(session.Books()->Books().Count(), 0) << c.Name;
    }
    // The fixture unpacks beyond the reader's caps. It must be refused with that reason.
    TImportSession bomb;
    ASSERT_TRUE(bomb.Open(Fixture("bomb.tc")));
    bomb.Read(nullptr);
    EXPECT_TRUE(bomb.Error.contains("unpacks to more than the program reads")) << qPrintable(bomb.Error);
}

}  // namespace
