// Partial dates: texts, validity and day numbers, the file record and the XML elements.

#include "model/TestCollection.h"
#include "model/cPartialDate.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// The fixed day that stands for now; any date AsDate cannot turn into a real day gives this day's
// number.
const QDate Today(2024, 6, 15);

// A null year text means no year.
void Fill(TPartialDate& date, TLookupList& years, const char* year, int month, int day)
{
    // FindOrAdd makes the same year text give the same entry each time within one list.
    date.Year = year ? years.FindOrAdd(year) : nullptr;
    date.Month = month;
    date.Day = day;
}

using TXmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

TXmlDoc ParseXml(const char* text)
{
    // XML_PARSE_NONET keeps the parser off the network; a text that does not parse gives a null
    // document.
    return TXmlDoc(xmlReadMemory(text, int(strlen(text)), nullptr, nullptr, XML_PARSE_NONET), &xmlFreeDoc);
}

QString Dump(xmlNode* node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and no formatting give a single line with no indentation, the form the expected
    // strings use.
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

class PartialDateTest : public ::testing::Test {
protected:
    std::unique_ptr<TTestRoot> Root = TRootItem::New<TTestRoot>();
    TLookupList& Years = Root->Formats;  // holds 1950 to 2005 from the start

    // Mid-afternoon, so a day number that carries the time of day shows.
    void SetUp() override { SetNowForTesting(QDateTime(Today, QTime(15, 30))); }
    // An empty QDateTime undoes SetUp's override after each test.
    void TearDown() override { SetNowForTesting({}); }
};

struct TextCase {
    const char* year;
    int month;
    int day;
    const char* text;
    bool empty;
    bool complete;
    bool valid;
    QDate asDate;
};

TEST_F(PartialDateTest, TextsValidityAndDayNumbers)
{
    // Month 0 leaves the month out of the text and day 12 still counts in AsDate; a complete date
    // that is not a real day (February 30, or February 29, 1900) reads "[Invalid]"; a month
    // outside 1 to 12 leaves only the year; a non-numeric year is shown as written but AsDate uses
    // year 1.
    const TextCase cases[] = {
        {nullptr, 0, 0, "", true, false, false, QDate(1, 1, 1)},
        {"1998", 3, 15, "3/15/98", false, true, true, QDate(1998, 3, 15)},
        {"1998", 3, 0, "March 1998", false, false, false, QDate(1998, 3, 1)},
        {"1998", 0, 12, "1998", false, false, false, QDate(1998, 1, 12)},
        {"1998", 2, 30, "[Invalid]", false, true, false, Today},
        {nullptr, 5, 1, "", false, false, false, QDate(1, 5, 1)},
        {"1998", 13, 0, "1998", false, false, false, Today},
        {"1998", -1, 5, "1998", false, false, false, Today},
        {"1998", 3, 32, "March 1998", false, false, false, Today},
        {"2000", 2, 29, "2/29/00", false, true, true, QDate(2000, 2, 29)},
        {"1900", 2, 29, "[Invalid]", false, true, false, Today},
        {"1850", 7, 4, "7/4/50", false, true, true, QDate(1850, 7, 4)},
        {"10000", 1, 1, "[Invalid]", false, true, false, Today},
        {"circa 1990", 6, 0, "June circa 1990", false, false, false, QDate(1, 6, 1)},
    };
    for (const TextCase& c : cases) {
        TPartialDate date;
        Fill(date, Years, c.year, c.month, c.day);
        const QString label = QStringLiteral("%1-%2-%3").arg(c.year).arg(c.month).arg(c.day);
        EXPECT_EQ(date.GetText(), c.text) << qPrintable(label);
        EXPECT_EQ(date.IsEmpty(), c.empty) << qPrintable(label);
        EXPECT_EQ(date.IsComplete(), c.complete) << qPrintable(label);
        EXPECT_EQ(date.IsValid(), c.valid) << qPrintable(label);
        EXPECT_EQ(date.AsDate(), DateToDayNumber(c.asDate)) << qPrintable(label);
    }
}

TEST_F(PartialDateTest, RenamedYearEntryIsNoLongerANumber)
{
    TPartialDate date;
    Fill(date, Years, "1990", 3, 1);
    ASSERT_TRUE(date.IsValid());
    // The entry now holds text that is not a number, so the same date becomes invalid and AsDate
    // falls back to year 1.
    date.Year->DisplayName = "circa 1990";
    EXPECT_FALSE(date.IsValid());
    EXPECT_EQ(date.GetText(), "[Invalid]");
    EXPECT_EQ(date.AsDate(), DateToDayNumber(QDate(1, 3, 1)));
}

TEST_F(PartialDateTest, AssignCopiesValuesAndEqualityNeedsTheSameEntry)
{
    auto other = TRootItem::New<TTestRoot>();
    TPartialDate source;
    TPartialDate target;
    Fill(source, Years, "1998", 3, 15);
    Fill(target, other->Formats, "1998", 3, 15);
    // Equality compares year entries, not their texts, so equal texts from two different lists are
    // not equal.
    EXPECT_FALSE(target.IsEqual(source)) << "the same text in another list is another entry";

    source.AssignTo(target);
    EXPECT_TRUE(target.IsEqual(source));

    // Each change alters one part of a fresh copy; each must on its own break equality.
    const std::function<void(TPartialDate&)> changes[] = {
        [&](TPartialDate& d) { d.Year = Years.FindOrAdd("1999"); },
        [](TPartialDate& d) { d.Month = 4; },
        [](TPartialDate& d) { d.Day = 16; },
    };
    for (const auto& change : changes) {
        TPartialDate copy;
        source.AssignTo(copy);
        change(copy);
        EXPECT_FALSE(copy.IsEqual(source));
    }

    target.Clear();
    EXPECT_TRUE(target.IsEmpty());
}

TEST_F(PartialDateTest, FileRecordIsYearIdMonthAndDay)
{
    TPartialDate full;
    TPartialDate noYear;
    Fill(full, Years, "1492", 10, 12);  // a new entry: it gets its identity when written
    Fill(noYear, Years, nullptr, 5, 0);
    TValueWriter writer;
    full.Write(writer);
    noYear.Write(writer);
    // Three raw integers in record form, whose year ID 987654 is not in the list.
    for (qint32 value : {987654, 4, 1})  // a year that the list lacks
        writer.WriteInteger(value);
    const QByteArray bytes = writer.TakeBytes();

    TValueReader raw(bytes);
    // Writing gave the new entry an identity, which is the first integer of its record; a date
    // with no year writes -1.
    EXPECT_NE(full.Year->ID, -1);
    for (qint32 expected : {full.Year->ID, 10, 12, -1, 5, 0})
        EXPECT_EQ(raw.ReadInteger(), expected);

    TValueReader reader(bytes);
    TPartialDate read;
    read.Read(reader, Years);
    EXPECT_TRUE(read.IsEqual(full));
    // The date is filled first to show that reading sets the year to null rather than keeping the
    // old one.
    Fill(read, Years, "1998", 1, 1);
    read.Read(reader, Years);
    EXPECT_TRUE(read.IsEqual(noYear));
    // A year ID the list lacks reads as no year while month and day are kept.
    read.Read(reader, Years);
    EXPECT_EQ(read.Year, nullptr);
    EXPECT_EQ(read.Month, 4);
    EXPECT_EQ(read.Day, 1);
}

// An item that keeps a date as the book does: bound to its collection's year list, stored after the
// item's own record.
class TDatedItem : public TTestItem {
public:
    TDatedItem(TDataObject* parent, TDataObject* container) : TTestItem(parent, container) {}
    TPartialDate Published;

    // The base record comes first and the date after it; Read must take them in the same order.
    void Write(TValueWriter& writer) override
    {
        TTestItem::Write(writer);
        Published.Write(writer);
    }
    void Read(TValueReader& reader, int formatVersion, int dataVersion) override
    {
        TTestItem::Read(reader, formatVersion, dataVersion);
        Published.Read(reader, *GetRoot()->LookupListForFieldID(tfFormat));
    }
};

class TDatedItemList : public TTestItemList {
public:
    using TTestItemList::TTestItemList;
    // Items made while loading are dated items, so their Read runs too.
    TDataItem* NewItem() override
    {
        auto* item = new TDatedItem(this, this);
        Add(item);
        return item;
    }
};

class TDatedRoot : public TTestRoot {
protected:
    std::unique_ptr<TMainDataList> CreateItems() override
    {
        return std::make_unique<TDatedItemList>(this, this);
    }
};

TEST_F(PartialDateTest, DatesSurviveSavingAndLoadingTheCollection)
{
    auto root = TRootItem::New<TDatedRoot>();
    auto* known = static_cast<TDatedItem*>(root->AddItem("Known"));
    auto* added = static_cast<TDatedItem*>(root->AddItem("Added"));
    // 1954 is in the year list from the start; 1492 is added by this call and must still be found
    // after saving.
    Fill(known->Published, *root->LookupListForFieldID(tfFormat), "1954", 7, 29);
    Fill(added->Published, *root->LookupListForFieldID(tfFormat), "1492", 10, 0);
    const QByteArray bytes = root->SaveToBytes();

    auto loaded = TRootItem::New<TDatedRoot>();
    ASSERT_EQ(loaded->LoadFromBytes(bytes, "dated.col").Status, TLoadResult::Loaded);
    ASSERT_EQ(loaded->List().Count(), 2);
    for (int i : {0, 1}) {
        const TPartialDate& date = static_cast<TDatedItem*>(loaded->List().Item(i))->Published;
        const TPartialDate& saved = static_cast<TDatedItem*>(root->List().Item(i))->Published;
        // The two roots have separate lists, so entries are matched by display name rather than by
        // pointer.
        EXPECT_EQ(date.Year, loaded->Formats.FindByName(saved.Year->DisplayName)) << i;
        EXPECT_EQ(date.GetText(), saved.GetText()) << i;
    }
}

struct WriteCase {
    const char* year;
    int month;
    int day;
    const char* xml;
};

TEST_F(PartialDateTest, XmlElementsAndRoundTrip)
{
    // Month and day appear only when not 0, the date text only when there is a year, and a blank
    // date writes nothing under the element.
    const WriteCase cases[] = {
        {"1998", 3, 15, "<d><year>1998</year><month>3</month><day>15</day><date>3/15/98</date></d>"},
        {"1998", 0, 0, "<d><year>1998</year><date>1998</date></d>"},
        {"circa 1990", 6, 0, "<d><year>circa 1990</year><month>6</month><date>June circa 1990</date></d>"},
        {nullptr, 5, 1, "<d><month>5</month><day>1</day></d>"},
        {nullptr, 0, 0, "<d/>"},
    };
    auto other = TRootItem::New<TTestRoot>();
    for (const WriteCase& c : cases) {
        TXmlDoc doc(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc);
        xmlNode* node = xmlNewNode(nullptr, BAD_CAST "d");
        xmlDocSetRootElement(doc.get(), node);
        TPartialDate date;
        Fill(date, Years, c.year, c.month, c.day);
        date.WriteXML(node);
        EXPECT_EQ(Dump(node), c.xml);

        TPartialDate read;
        // Reading adds a year text the list lacks, so "circa 1990" is there afterwards.
        read.ReadXML(node, false, other->Formats);  // a list that lacks "circa 1990"
        EXPECT_EQ(read.Year, c.year ? other->Formats.FindByName(c.year) : nullptr) << c.xml;
        EXPECT_EQ(read.GetText(), date.GetText()) << c.xml;
        EXPECT_EQ(read.Month, c.month) << c.xml;
        EXPECT_EQ(read.Day, c.day) << c.xml;
    }
    EXPECT_NE(other->Formats.FindByName("circa 1990"), nullptr);
}

struct ReadCase {
    const char* before;  // year text, with month and day below
    int month;
    int day;
    bool overwrite;
    const char* xml;
    const char* year;
    int expectMonth;
    int expectDay;
};

TEST_F(PartialDateTest, ReadingXmlFillsGapsOrOverwrites)
{
    const char* full = "<d><year>2001</year><month>7</month><day>4</day></d>";
    // Without overwrite only the zero parts are filled: 1998/0/12 over 2001/7/4 gives 1998/7/12;
    // with overwrite every part is replaced, even by nothing when the XML has no usable value; a
    // padded year is trimmed, and a month of 13 or -3 and a day of 32 or more read as 0.
    const ReadCase cases[] = {
        {"1998", 0, 12, false, full, "1998", 7, 12},
        {"1998", 3, 15, false, full, "1998", 3, 15},
        {"1998", 3, 15, true, full, "2001", 7, 4},
        {nullptr, 0, 0, false, full, "2001", 7, 4},
        {"1998", 3, 15, true, "<d><month>x</month><day>32</day></d>", nullptr, 0, 0},
        {nullptr, 0, 0, false, "<d><year> 1998 </year><month>13</month><day>99999999999</day></d>", "1998", 0,
         0},
        {nullptr, 0, 0, false, "<d><month>-3</month><day>0</day></d>", nullptr, 0, 0},
        {nullptr, 0, 0, false, "<d><month>12</month><day>31</day></d>", nullptr, 12, 31},
    };
    for (const ReadCase& c : cases) {
        TXmlDoc doc = ParseXml(c.xml);
        ASSERT_TRUE(doc) << c.xml;
        TPartialDate date;
        Fill(date, Years, c.before, c.month, c.day);
        date.ReadXML(xmlDocGetRootElement(doc.get()), c.overwrite, Years);
        const QString label = QStringLiteral("%1 over %2 (%3)").arg(c.xml, c.before).arg(int(c.overwrite));
        EXPECT_EQ(date.Year, c.year ? Years.FindByName(c.year) : nullptr) << qPrintable(label);
        EXPECT_EQ(date.Month, c.expectMonth) << qPrintable(label);
        EXPECT_EQ(date.Day, c.expectDay) << qPrintable(label);
    }
}

}  // namespace
