/*
 * Builds a synthetic book collection in a new TBookRoot that is the same for a given size and
 * seed. MakeSyntheticCollection hands the root to TCollectionBuilder, whose Build first fills the
 * pick lists (generated names through UniqueNames and MakePool, fixed word lists through PoolOf),
 * then adds the books, then the loans. Every choice comes from one TRandom, so the order of calls
 * fixes the result. Moving, adding or dropping a single draw changes everything after it for that
 * seed. TPopularity skews each TPool so that a few entries are common and most are rare.
 */
#include "SyntheticCollection.h"

#include "book/cBookData.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------
// Word lists

using TWords = std::span<const char* const>;

// Word lists are read only through TRandom::Pick, which picks uniformly by index, so changing a
// list's length or order changes every later draw for a seed; entries such as "Søren" are why Pick
// decodes UTF-8.
constexpr const char* FirstNames[] = {
    "James",    "Mary",      "John",    "Patricia",  "Robert",      "Jennifer",  "Michael",   "Linda",
    "William",  "Elizabeth", "David",   "Barbara",   "Richard",     "Susan",     "Joseph",    "Jessica",
    "Thomas",   "Sarah",     "Charles", "Karen",     "Christopher", "Nancy",     "Daniel",    "Lisa",
    "Matthew",  "Margaret",  "Anthony", "Betty",     "Mark",        "Sandra",    "Donald",    "Ashley",
    "Steven",   "Dorothy",   "Paul",    "Kimberly",  "Andrew",      "Emily",     "Joshua",    "Donna",
    "Kenneth",  "Michelle",  "Kevin",   "Carol",     "Brian",       "Amanda",    "George",    "Melissa",
    "Edward",   "Deborah",   "Ronald",  "Stephanie", "Timothy",     "Rebecca",   "Jason",     "Laura",
    "Jeffrey",  "Helen",     "Ryan",    "Sharon",    "Jacob",       "Cynthia",   "Gary",      "Kathleen",
    "Nicholas", "Amy",       "Eric",    "Shirley",   "Stephen",     "Angela",    "Jonathan",  "Anna",
    "Larry",    "Ruth",      "Justin",  "Brenda",    "Scott",       "Pamela",    "Frank",     "Nicole",
    "Brandon",  "Katherine", "Raymond", "Virginia",  "Gregory",     "Catherine", "Samuel",    "Christine",
    "Benjamin", "Samantha",  "Patrick", "Debra",     "Jack",        "Janet",     "Alexander", "Rachel",
    "Dennis",   "Carolyn",   "Henrik",  "Ingrid",    "Pierre",      "Colette",   "Hans",      "Greta",
    "Luca",     "Giulia",    "Pablo",   "Lucía",     "Kenji",       "Yuki",      "Madison",   "Allison",
    "Søren",    "Zoë",
};

constexpr const char* LastNames[] = {
    "Smith",     "Johnson",   "Williams",  "Brown",      "Jones",    "Garcia",     "Miller",    "Davis",
    "Rodriguez", "Martinez",  "Hernandez", "Lopez",      "Gonzalez", "Wilson",     "Anderson",  "Thomas",
    "Taylor",    "Moore",     "Jackson",   "Martin",     "Lee",      "Perez",      "Thompson",  "White",
    "Harris",    "Sanchez",   "Clark",     "Ramirez",    "Lewis",    "Robinson",   "Walker",    "Young",
    "Allen",     "Wright",    "Scott",     "Torres",     "Nguyen",   "Hill",       "Flores",    "Adams",
    "Nelson",    "Baker",     "Hall",      "Rivera",     "Campbell", "Mitchell",   "Carter",    "Roberts",
    "Gomez",     "Phillips",  "Evans",     "Turner",     "Diaz",     "Parker",     "Cruz",      "Edwards",
    "Collins",   "Reyes",     "Stewart",   "Morris",     "Morales",  "Murphy",     "Cook",      "Rogers",
    "Gutierrez", "Ortiz",     "Morgan",    "Cooper",     "Peterson", "Bailey",     "Reed",      "Kelly",
    "Howard",    "Ramos",     "Kim",       "Cox",        "Ward",     "Richardson", "Watson",    "Brooks",
    "Chavez",    "Wood",      "James",     "Bennett",    "Gray",     "Mendoza",    "Ruiz",      "Hughes",
    "Price",     "Alvarez",   "Castillo",  "Sanders",    "Patel",    "Myers",      "Long",      "Ross",
    "Foster",    "Jimenez",   "Powell",    "Jenkins",    "Perry",    "Russell",    "Sullivan",  "Bell",
    "Coleman",   "Butler",    "Henderson", "Barnes",     "Fisher",   "Vasquez",    "Simmons",   "Romero",
    "Jordan",    "Hamilton",  "Graham",    "Reynolds",   "Griffin",  "Wallace",    "Moreno",    "West",
    "Cole",      "Hayes",     "Bryant",    "Herrera",    "Gibson",   "Ellis",      "Tran",      "Medina",
    "Aguilar",   "Stevens",   "Murray",    "Ford",       "Castro",   "Marshall",   "Owens",     "Harrison",
    "Fernandez", "McDonald",  "Woods",     "Washington", "Kennedy",  "Wells",      "Vargas",    "Henry",
    "Chen",      "Freeman",   "Webb",      "Tucker",     "Burns",    "Crawford",   "Olson",     "Simpson",
    "Porter",    "Hunter",    "Gordon",    "Silva",      "Shaw",     "Snyder",     "Mason",     "Dixon",
    "Hunt",      "Hicks",     "Holmes",    "Palmer",     "Wagner",   "Black",      "Robertson", "Boyd",
    "Rose",      "Stone",     "Fox",       "Warren",     "Mills",    "Meyer",      "Rice",      "Schmidt",
    "Daniels",   "Ferguson",  "Nichols",   "Stephens",   "Weaver",   "Gardner",    "Payne",     "Grant",
    "Dunn",      "Spencer",   "Hawkins",   "Arnold",     "Pierce",   "de Vries",   "Jansen",    "Bakker",
    "Dupont",    "Lefèvre",   "Müller",    "Schneider",  "Fischer",  "Rossi",      "Bianchi",   "Tanaka",
    "Sato",      "O'Brien",   "Lindqvist", "Andersson",  "Eriksson", "Larsen",     "Nielsen",   "Kowalski",
    "Novak",     "Håkansson", "Dvořák",
};

// Used by titles, series names, plots and subtitles; Compose lowercases them when asked, as in
// plots.
constexpr const char* Adjectives[] = {
    "Silent",  "Hidden",   "Broken",    "Golden",   "Last",    "Lost",   "Dark",     "Bright",    "Forgotten",
    "Secret",  "Distant",  "Crimson",   "Silver",   "Burning", "Frozen", "Wild",     "Quiet",     "Endless",
    "Ancient", "Hollow",   "Shattered", "Scarlet",  "Bitter",  "Gentle", "Restless", "Invisible", "Iron",
    "Stolen",  "Sleeping", "Wandering", "Long",     "Little",  "Final",  "Northern", "Southern",  "Empty",
    "Painted", "Glass",    "Paper",     "Midnight", "Summer",  "Winter", "Autumn",   "Morning",   "Evening",
    "Perfect", "Strange",  "Savage",    "Sacred",   "Cold",    "Blue",   "Green",    "Black",     "White",
    "Red",     "Fallen",   "Rising",    "Narrow",   "Deep",    "Open",
};

constexpr const char* Nouns[] = {
    "River",    "House",    "Garden",  "Night",      "Shadow", "Kingdom", "Mirror",  "Storm",  "Heart",
    "Road",     "Sea",      "Island",  "Forest",     "Tower",  "City",    "Door",    "Window", "Letter",
    "Promise",  "Journey",  "Child",   "Daughter",   "Son",    "Wife",    "Queen",   "King",   "Soldier",
    "Stranger", "Witness",  "Keeper",  "Thief",      "Hunter", "Painter", "Doctor",  "Bridge", "Harbor",
    "Mountain", "Valley",   "Field",   "Fire",       "Rain",   "Snow",    "Wind",    "Star",   "Moon",
    "Sun",      "Sky",      "Stone",   "Bone",       "Blood",  "Salt",    "Smoke",   "Song",   "Dance",
    "Game",     "Lie",      "Truth",   "Dream",      "Memory", "Silence", "Voice",   "Name",   "Map",
    "Clock",    "Key",      "Crown",   "Sword",      "Ship",   "Train",   "Station", "Hotel",  "Library",
    "Museum",   "School",   "Orchard", "Lighthouse", "Season", "Year",    "Hour",    "Age",    "World",
    "Empire",   "Republic", "Border",  "Frontier",   "Wall",   "Gate",    "Circle",  "Line",   "Edge",
    "Light",    "Ash",      "Dust",    "Water",      "Land",   "Harvest", "Wolf",    "Raven",  "Orphan",
};

// Some entries begin with "the", so "The %1 of %2" can give "The Storm of the North".
constexpr const char* Places[] = {
    "Paris",       "Venice",    "Prague",      "Lisbon",    "Vienna",       "Cairo",
    "Kyoto",       "Boston",    "Dublin",      "Oslo",      "Tangier",      "Havana",
    "Berlin",      "Istanbul",  "Marrakesh",   "Edinburgh", "Avalon",       "Eldoria",
    "Ravenmoor",   "the North", "the Valley",  "the Lake",  "Hollow Creek", "Blackwater",
    "Summerfield", "Ashford",   "Kingsbridge", "Westmarch", "the Coast",    "Brightwater",
};

// Shared by PublisherName and StoreName.
constexpr const char* PublisherWords[] = {
    "Harbor",   "Northwind",   "Silver",      "Crescent",   "Oak",       "Beacon",  "Lantern",   "Meridian",
    "Granite",  "Willow",      "Falcon",      "Heron",      "Raven",     "Cedar",   "Maple",     "Juniper",
    "Summit",   "Anchor",      "Compass",     "Quill",      "Inkwell",   "Bramble", "Thistle",   "Hawthorn",
    "Foxglove", "Riverbend",   "Stonebridge", "Blackthorn", "Greenleaf", "Redwood", "Bluebird",  "Starling",
    "Kestrel",  "Osprey",      "Wren",        "Sparrow",    "Lark",      "Atlas",   "Orbit",     "Pinnacle",
    "Keystone", "Cornerstone", "Hearth",      "Tidewater",  "Highland",  "Lowland", "Fairfield", "Westbrook",
    "Eastgate", "Northgate",
};

constexpr const char* PublisherKinds[] = {
    "Press",      "Books",   "Publishing", "House",    "Editions",   "& Sons",           "Media",
    "Publishers", "Library", "Imprints",   "Classics", "Paperbacks", "University Press",
};

// Drawn through PoolOf, so the order sets popularity: the first genre has weight 1/3 and the
// fortieth 1/42.
constexpr const char* Genres[] = {
    "Thriller",      "Science Fiction",
    "Romantic",      "Comedy",
    "Poetry",        "Biography",
    "Autobiography", "War",
    "Scientific",    "Reference",
    "Comic",         "Literature",
    "Crime",         "Adventure",
    "Fantasy",       "Horror",
    "Fiction",       "Non-Fiction",
    "Religious",     "Health",
    "Hobby",         "Travel",
    "Mystery",       "Historical Fiction",
    "Young Adult",   "Children",
    "Philosophy",    "History",
    "Cooking",       "Art",
    "Music",         "Politics",
    "Economics",     "Psychology",
    "Mathematics",   "Nature",
    "Sports",        "Essays",
    "Short Stories", "Drama",
};

// Most popular first.
constexpr const char* Formats[] = {"Paperback", "Hardcover", "Softcover", "Magazine"};
// As with genres, the first entry is the most popular in its pool.
constexpr const char* Languages[] = {"English", "German",  "French", "Dutch",  "Spanish",
                                     "Italian", "Swedish", "Danish", "Russian"};
constexpr const char* Countries[] = {"USA",         "Great Britain", "Germany", "Canada", "France",
                                     "Netherlands", "Australia",     "Spain",   "Italy",  "Sweden"};
// Also a popularity order through PoolOf, not a grading scale.
constexpr const char* Conditions[] = {"Very Good", "Good", "Fine",      "Near Mint",
                                      "Fair",      "Mint", "Very Fine", "Poor"};

// Ten rooms for LocationName, picked uniformly.
constexpr const char* Rooms[] = {"Living Room", "Study",      "Bedroom",  "Attic",   "Hallway",
                                 "Office",      "Guest Room", "Basement", "Kitchen", "Library"};

// Fills only the %4 of Plot's pattern.
constexpr const char* Verbs[] = {"uncover", "escape",  "defend",   "betray",
                                 "find",    "rebuild", "remember", "cross"};

// Picked uniformly through Pick, not through a pool.
constexpr const char* LoanNotes[] = {"Lent at the book club", "Wants it back before the holidays",
                                     "Second copy", "Borrowed for a school project"};

// ---------------------------------------------------------------------------------------------------
// Random choices

// Draws from a fixed-seed engine with our own arithmetic, so the collection is the same everywhere.
class TRandom {
public:
    // std::mt19937 yields 32-bit values, and the same seed always gives the same sequence.
    explicit TRandom(quint32 seed) : FEngine(seed) {}

    // 0 <= result < n
    int Below(int n) { return int((quint64(FEngine()) * quint64(n)) >> 32); }
    // Inclusive at both ends and needs high >= low. Below maps a 32-bit draw by
    // multiply-and-shift: a draw of 2^31 with n = 12 gives 6, so Between(1, 12) returns 7.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Dividing by 2^32 keeps the result in [0, 1), never reaching 1.
    double Unit() { return double(FEngine()) / 4294967296.0; }
    // Because Unit stays below 1, a probability of 1 always passes and 0 never does.
    bool Chance(double probability) { return Unit() < probability; }
    // Uniform over the list.
    QString Pick(TWords words) { return QString::fromUtf8(words[Below(int(words.size()))]); }

    // The pattern with %1, %2, ... replaced by words picked from the lists in turn (in that order, so
    // the text does not depend on the compiler's order of evaluating arguments).
    QString Compose(const char* pattern, std::initializer_list<TWords> lists, bool lowerCase = false)
    {
        // Patterns are ASCII literals; only the picked words need UTF-8.
        QString text = QString::fromLatin1(pattern);
        // QString::arg fills the lowest-numbered remaining placeholder, so the lists must come in
        // placeholder order. Plot passes seven lists for %1 to %7.
        for (TWords words : lists)
            text = text.arg(lowerCase ? Pick(words).toLower() : Pick(words));
        return text;
    }

private:
    // The engine's raw output is fixed by the C++ standard; no <random> distribution is used,
    // because their results may differ between libraries.
    std::mt19937 FEngine;
};

// Ranks 0 to n-1 drawn with weight 1 / (rank + 3): a few values are everywhere, most are rare.
class TPopularity {
public:
    // For n = 3 the running sums are 0.333, 0.583 and 0.783, so rank 0 comes up about 43% of the
    // time and rank 2 about 26%.
    explicit TPopularity(int n)
    {
        FCumulative.reserve(n);
        double sum = 0;
        for (int rank = 0; rank < n; ++rank)
            FCumulative.push_back(sum += 1.0 / (rank + 3));
    }

    int Draw(TRandom& random) const
    {
        // Needs at least one rank, since back() is read; TPool checks for emptiness before
        // calling.
        const double target = random.Unit() * FCumulative.back();
        const auto at = std::upper_bound(FCumulative.begin(), FCumulative.end(), target);
        // upper_bound returns the first sum above the target. With the sums above and a target of
        // 0.5 that is rank 1. The clamp keeps the result a valid rank should rounding leave no sum
        // above the target.
        return std::min(int(at - FCumulative.begin()), int(FCumulative.size()) - 1);
    }

private:
    // Running weight sums, strictly increasing, one per rank.
    std::vector<double> FCumulative;
};

// The entries of one pick list in popularity order (the order they were made, not the list's order).
class TPool {
public:
    // An empty pool, as the builder's members are until MakePools assigns them; Draw then returns
    // nullptr.
    TPool() : FPopularity(0) {}
    // Rank i is the i-th entry, so popularity follows the order the names were generated, not
    // alphabetical order.
    explicit TPool(std::vector<TLookupItem*> entries)
        : FEntries(std::move(entries)), FPopularity(int(FEntries.size()))
    {}

    // nullptr from an empty pool leaves the field it is stored in unset.
    TLookupItem* Draw(TRandom& random) const
    {
        return FEntries.empty() ? nullptr : FEntries[FPopularity.Draw(random)];
    }

private:
    std::vector<TLookupItem*> FEntries;
    TPopularity FPopularity;
};

// `count` different names from `make`; when its names run out, a number makes them different.
QStringList UniqueNames(int count, const std::function<QString()>& make)
{
    // A count of zero or less returns an empty list without calling make.
    QStringList names;
    QSet<QString> seen;
    while (names.size() < count) {
        QString name = make();
        // Up to 20 fresh tries before giving up on a new name.
        for (int tries = 0; seen.contains(name) && tries < 20; ++tries)
            name = make();
        // The suffix is the name's 1-based position: a third name that stays a duplicate of
        // "Smith, John" becomes "Smith, John 3".
        if (seen.contains(name))
            name += QStringLiteral(" %1").arg(names.size() + 1);
        // Records the final name, suffix included, so later duplicates are checked against it.
        seen.insert(name);
        names << name;
    }
    return names;
}

// Adds the entries unsorted and sorts the list once: entry by entry would sort it for every name.
TPool MakePool(TLookupList& list, const QStringList& names)
{
    // Holds the entries in creation order, which the list's sort below leaves unchanged, so
    // popularity stays independent of the alphabet.
    std::vector<TLookupItem*> entries;
    entries.reserve(names.size());
    for (const QString& name : names) {
        auto* entry = static_cast<TLookupItem*>(list.NewItem());
        entry->SetNames(name, {});
        entries.push_back(entry);
    }
    list.SortBySortText();
    return TPool(std::move(entries));
}

// The named entries of a small list, made where missing; the first name is the most popular.
TPool PoolOf(TLookupList& list, TWords names)
{
    std::vector<TLookupItem*> entries;
    // FindOrAdd reuses an entry already in the list, so a name given twice appears twice in the
    // pool as the same entry.
    for (const char* name : names)
        entries.push_back(list.FindOrAdd(QString::fromUtf8(name)));
    return TPool(std::move(entries));
}

// ---------------------------------------------------------------------------------------------------
// The collection

constexpr int FirstYear = 1900;
// FYears holds one Year entry for each of the 125 years from FirstYear to LastYear, so any year
// passed to FillDate must lie in that range.
constexpr int LastYear = 2024;

// Holds the root and the pools. The pools must be filled before any book is added, because every
// book draws its references from them.
class TCollectionBuilder {
public:
    // FBooks must not be negative; MakeSyntheticCollection clamps it before construction.
    TCollectionBuilder(TBookRoot& root, int books, quint32 seed) : FRoot(root), FBooks(books), FRandom(seed)
    {}

    // The order matters. Pools come first; books are numbered 1 to FBooks, so the next free index
    // is FBooks + 1; loans come last because they pick existing books by position.
    void Build()
    {
        MakePools();
        FRoot.Books().SetCapacity(FBooks);
        for (int number = 1; number <= FBooks; ++number)
            AddBook(number);
        FRoot.SetNextIndex(FBooks + 1);
        AddLoans();
    }

private:
    // Dereferences what the root returns, so the caption must name one of the root's lists.
    TLookupList& List(const char* caption) const { return *FRoot.List(QString::fromLatin1(caption)); }
    // At 10,000 books: 1,250 authors, 100 editors, 100 translators, 200 publishers and 250 series.
    // At 100 books the floors apply: 20 authors and 5 of each of the others.
    static int Scaled(int books, int per, int least) { return std::max(books / per, least); }

    // Each pool's names consume random draws, so reordering these lines changes the whole
    // collection.
    void MakePools()
    {
        auto person = [this] { return PersonName(); };
        FAuthors = MakePool(List("Author"), UniqueNames(Scaled(FBooks, 8, 20), person));
        FEditors = MakePool(List("Editor"), UniqueNames(Scaled(FBooks, 100, 5), person));
        FTranslators = MakePool(List("Translator"), UniqueNames(Scaled(FBooks, 100, 5), person));
        FPublishers = MakePool(List("Publisher"),
                               UniqueNames(Scaled(FBooks, 50, 5), [this] { return PublisherName(); }));
        FSeries =
            MakePool(List("Series"), UniqueNames(Scaled(FBooks, 40, 5), [this] { return SeriesName(); }));
        FLocations = MakePool(List("Location"), UniqueNames(60, [this] { return LocationName(); }));
        FStores = MakePool(List("Store"), UniqueNames(30, [this] { return StoreName(); }));
        // Loan persons live in the root's own list rather than one found by caption.
        FLoanPersons = MakePool(*FRoot.LoanPersons, UniqueNames(40, person));
        FGenres = PoolOf(List("Genre"), Genres);
        FFormats = PoolOf(List("Format"), Formats);
        FLanguages = PoolOf(List("Language"), Languages);
        FCountries = PoolOf(List("Country"), Countries);
        FConditions = PoolOf(List("Condition"), Conditions);
        // Year entries are looked up without random draws.
        for (int year = FirstYear; year <= LastYear; ++year)
            FYears.push_back(List("Year").FindOrAdd(QString::number(year)));
    }

    // Written surname first, with a middle initial 12% of the time, for example "Smith, Mary K.".
    QString PersonName()
    {
        QString first = FRandom.Pick(FirstNames);
        if (FRandom.Chance(0.12))
            first += QStringLiteral(" %1.").arg(QChar(u'A' + FRandom.Below(26)));
        return FRandom.Pick(LastNames) + QStringLiteral(", ") + first;
    }

    QString PublisherName()
    {
        // One or two words then a kind, such as "Oak Press" or "Willow Wren & Sons".
        QString name = FRandom.Pick(PublisherWords);
        if (FRandom.Chance(0.5))
            name += QLatin1Char(' ') + FRandom.Pick(PublisherWords);
        return name + QLatin1Char(' ') + FRandom.Pick(PublisherKinds);
    }

    QString SeriesName()
    {
        // Seven cases with equal odds of 1/7 each; the default is the seventh.
        switch (FRandom.Below(7)) {
        case 0:
            return FRandom.Compose("The %1 Chronicles", {Nouns});
        case 1:
            return FRandom.Compose("The %1 Trilogy", {Nouns});
        case 2:
            return FRandom.Compose("%1 Mysteries", {Places});
        case 3:
            return FRandom.Compose("The %1 %2 Saga", {Adjectives, Nouns});
        case 4:
            return FRandom.Compose("Tales of %1", {Places});
        case 5:
            return FRandom.Compose("%1 Investigations", {LastNames});
        default:
            return FRandom.Compose("%1 %2", {Adjectives, Nouns});
        }
    }

    // Ten rooms times 12 shelves plus 20 boxes give 320 possible names, enough for the 60
    // requested.
    QString LocationName()
    {
        const QString room = FRandom.Pick(Rooms);
        return FRandom.Chance(0.8) ? QStringLiteral("%1, Shelf %2").arg(room).arg(FRandom.Between(1, 12))
                                   : QStringLiteral("%1, Box %2").arg(room).arg(FRandom.Between(1, 20));
    }

    QString StoreName()
    {
        // Below(4) matches the four patterns. With 50 words there are 200 names for the 30 stores.
        static constexpr const char* Kinds[] = {"%1 Bookshop", "%1 Books", "Second-hand %1",
                                                "The %1 Bookstore"};
        return QString::fromLatin1(Kinds[FRandom.Below(4)]).arg(FRandom.Pick(PublisherWords));
    }

    QString Title()
    {
        // Cases 0 and 1 share a pattern, and default takes 8 and 9, so each of those patterns has
        // odds of 2/10.
        switch (FRandom.Below(10)) {
        case 0:
        case 1:
            return FRandom.Compose("The %1 %2", {Adjectives, Nouns});
        case 2:
            return FRandom.Compose("The %1 of %2", {Nouns, Places});
        case 3:
            return FRandom.Compose("A %1 in %2", {Nouns, Places});
        case 4:
            return FRandom.Compose("%1 of the %2 %3", {Nouns, Adjectives, Nouns});
        case 5:
            return FRandom.Compose("%1 and %2", {Nouns, Nouns});
        case 6:
            return FRandom.Compose("%1's %2", {FirstNames, Nouns});
        case 7:
            return FRandom.Compose("%1 %2", {Places, Nouns});
        default:
            return FRandom.Compose("%1 %2", {Adjectives, Nouns});
        }
    }

    QString Plot()
    {
        // Lowercased throughout, giving text such as "When a silent river comes to town...".
        return FRandom.Compose("When a %1 %2 comes to town, a young %3 must %4 the %5 of the %6 %7.",
                               {Adjectives, Nouns, Nouns, Verbs, Nouns, Adjectives, Nouns}, true);
    }

    // Titles with a leading article get a sort title without it, as a careful cataloguer enters them.
    void FillTitle(TSection& section)
    {
        const QString title = Title();
        section.Title = title;
        // Only these two articles are stripped. A title can start with at most one of them: "The
        // Hidden Garden" gets the sort title "Hidden Garden", and "A Storm in Paris" gets "Storm
        // in Paris".
        for (const QLatin1String article : {QLatin1String("The "), QLatin1String("A ")})
            if (title.startsWith(article))
                section.TitleSort = title.mid(article.size());
    }

    // Draws are independent, so one list can receive the same entry more than once.
    void AddCredits(TCreditList& credits, int role, const TPool& pool, int count)
    {
        for (int i = 0; i < count; ++i)
            credits.AddCredit(role, pool.Draw(FRandom));
    }

    int AuthorCount()
    {
        const double roll = FRandom.Unit();
        // One author 80% of the time, two 15%, three 5%.
        return roll < 0.80 ? 1 : roll < 0.95 ? 2 : 3;
    }

    void FillMainSection(TBook& book, bool anthology)
    {
        TSection& main = *book.MainSection;
        FillTitle(main);
        if (FRandom.Chance(0.15))
            main.SubTitle = FRandom.Compose("a %1 %2", {Adjectives, Nouns}, true);
        AddCredits(main.Credits, bfAuthor, FAuthors, AuthorCount());
        // Anthologies are ten times as likely to have an editor.
        if (FRandom.Chance(anthology ? 0.4 : 0.04))
            AddCredits(main.Credits, bfEditor, FEditors, 1);
        if (FRandom.Chance(0.08))
            AddCredits(main.Credits, bfTranslator, FTranslators, 1);
        if (FRandom.Chance(0.3))
            main.Series = FSeries.Draw(FRandom);
        // 90% of books have a page count. Of those, 5% are long (900 to 1500 pages).
        if (FRandom.Chance(0.9))
            main.PageCount = FRandom.Chance(0.05) ? FRandom.Between(900, 1500) : FRandom.Between(80, 900);
        if (FRandom.Chance(0.6))
            main.Rating = FRandom.Between(1, 10);
        if (FRandom.Chance(0.25))
            main.Plot = Plot();
        if (FRandom.Chance(0.1))
            main.EditRare().Notes =
                FRandom.Compose("Signed copy; %1 ink on the inside cover.", {Adjectives}, true);
    }

    // Sections follow one another without gaps. If the first starts at page 10 with 20 pages, the
    // second starts at page 30.
    void AddSections(TBook& book)
    {
        const int count = FRandom.Between(2, 12);
        int page = FRandom.Between(5, 15);
        for (int i = 0; i < count; ++i) {
            auto* section = static_cast<TSection*>(book.Sections->NewItem());
            FillTitle(*section);
            if (FRandom.Chance(0.35))
                AddCredits(section->Credits, bfAuthor, FAuthors, 1);
            section->StartPage = page;
            section->PageCount = FRandom.Between(4, 60);
            page += section->PageCount;
        }
    }

    void FillGenres(TBook& book)
    {
        const double roll = FRandom.Unit();
        // One draw 50% of the time, two 35%, three 15%. Repeated genres are skipped, so a book can
        // end with fewer genres than draws.
        const int count = roll < 0.5 ? 1 : roll < 0.85 ? 2 : 3;
        for (int i = 0; i < count; ++i)
            if (TLookupItem* genre = FGenres.Draw(FRandom); book.Genres.IndexOf(genre) < 0)
                book.Genres.Add(genre);
    }

    // Recent years are far more common than old ones.
    int PublicationYear() { return LastYear - FRandom.Below(FRandom.Below(LastYear - FirstYear + 1) + 1); }

    // Month and day are nested chances. With shares 0.4 and 0.5, 60% of dates have a year only,
    // 20% a year and month, and 20% a full date. The day respects month length, so February 2020
    // gives 1 to 29.
    void FillDate(TPartialDate& date, int year, double monthShare, double dayShare)
    {
        date.Year = FYears[year - FirstYear];
        if (!FRandom.Chance(monthShare))
            return;
        date.Month = FRandom.Between(1, 12);
        if (FRandom.Chance(dayShare))
            date.Day = FRandom.Between(1, QDate(year, date.Month, 1).daysInMonth());
    }

    QString Isbn13()
    {
        // Twelve digits: the prefix and nine random ones, then a check digit.
        QString digits = QStringLiteral("978");
        for (int i = 0; i < 9; ++i)
            digits += QChar(u'0' + FRandom.Below(10));
        int sum = 0;
        // Weights alternate 1, 3, 1, 3 over the first twelve digits. A sum ending in 0 gives check
        // digit 0, because of the outer % 10.
        for (int i = 0; i < 12; ++i)
            sum += (digits.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
        return digits + QChar(u'0' + (10 - sum % 10) % 10);
    }

    // A price such as 12.99 or 12.95, as currency.
    TCurrency Price(int lowest, int highest)
    {
        // Whole 12 and cents 99 give 1299, meaning 12.99.
        const int whole = FRandom.Between(lowest, highest);
        const int cents = FRandom.Chance(0.7) ? 99 : 95;
        return TCurrency(whole * 100 + cents) * 100;
    }

    void FillPublication(TBook& book)
    {
        // The Chance draw always happens, but Draw runs only when it passes, so the number of
        // draws per book varies.
        book.Publisher = FRandom.Chance(0.92) ? FPublishers.Draw(FRandom) : nullptr;
        book.Format = FRandom.Chance(0.9) ? FFormats.Draw(FRandom) : nullptr;
        // PublicationYear nests two Below calls. The inner call sets a bound from 1 to 125 and the
        // outer picks below it, so offset 0 is the most likely. An inner result of 1 gives an
        // offset of 0 or 1, that is 2024 or 2023.
        const int year = PublicationYear();
        if (FRandom.Chance(0.95))
            FillDate(book.PublicationDate, year, 0.4, 0.5);
        // ISBNs only from 1970 on.
        if (year >= 1970 && FRandom.Chance(0.9))
            book.ISBN = Isbn13();
        if (FRandom.Chance(0.7))
            book.CoverPrice = Price(4, 49);
        book.Language = FRandom.Chance(0.8) ? FLanguages.Draw(FRandom) : nullptr;
        book.Country = FRandom.Chance(0.6) ? FCountries.Draw(FRandom) : nullptr;
        // Three-digit class padded with zeros: 42 and 7 give "042.7".
        if (FRandom.Chance(0.15))
            book.Dewey = QStringLiteral("%1.%2")
                             .arg(FRandom.Between(0, 999), 3, 10, QLatin1Char('0'))
                             .arg(FRandom.Between(1, 999));
        book.FirstEdition = FRandom.Chance(0.05);
    }

    void FillCopy(TBook& book)
    {
        book.InCollection = FRandom.Chance(0.95);
        book.Rare = FRandom.Chance(0.02);
        book.ReadIt = FRandom.Chance(0.4);
        // Purchase years run from 1995 to LastYear, inside the range FYears covers.
        if (FRandom.Chance(0.5))
            FillDate(book.PurchaseDate, FRandom.Between(1995, LastYear), 0.7, 0.6);
        if (FRandom.Chance(0.4))
            book.PurchasePrice = Price(1, 39);
        if (FRandom.Chance(0.1))
            book.CurrentValue = Price(5, 250);
        book.Location = FRandom.Chance(0.5) ? FLocations.Draw(FRandom) : nullptr;
        book.Condition = FRandom.Chance(0.3) ? FConditions.Draw(FRandom) : nullptr;
        book.Store = FRandom.Chance(0.25) ? FStores.Draw(FRandom) : nullptr;
    }

    // The index equals the book's 1-based number, which matches the next index Build sets.
    void AddBook(int number)
    {
        auto* book = static_cast<TBook*>(FRoot.Books().NewItem());
        book->Index = number;
        book->GetID();
        // Decided before the main section because the editor odds depend on it.
        const bool anthology = FRandom.Chance(0.2);
        FillMainSection(*book, anthology);
        if (anthology)
            AddSections(*book);
        FillGenres(*book);
        FillPublication(*book);
        FillCopy(*book);
    }

    // A few hundred loans over different books; most have come back.
    void AddLoans()
    {
        // 300 loans at 3,000 books or more, one per ten books below that; fewer than ten books
        // gives none, so Below is never called with zero.
        const int count = std::min(300, FBooks / 10);
        QSet<int> lent;
        const double firstDay = DateToDayNumber(QDate(2022, 1, 1));
        for (int i = 0; i < count; ++i) {
            // Takes the next free position on collision, wrapping at the end. The count is at most
            // a tenth of the books, so a free one always exists and each book gets at most one
            // loan.
            int at = FRandom.Below(FBooks);
            while (lent.contains(at))
                at = (at + 1) % FBooks;
            lent.insert(at);
            // Book takes a 0-based position. Loan days spread over three years from the fixed
            // start day.
            AddLoan(FRoot.Books().Book(at), firstDay + FRandom.Below(3 * 365));
        }
    }

    void AddLoan(TBook* book, double day)
    {
        auto* loan = static_cast<TLoanInfo*>(FRoot.Loans->NewItem());
        loan->SetItem(book);
        loan->LoanDate = day;
        // 80% of loans have a 21-day period, the rest 0.
        loan->LoanPeriod = FRandom.Chance(0.8) ? 21 : 0;
        loan->LoanedTo = FLoanPersons.Draw(FRandom);
        if (FRandom.Chance(0.1))
            loan->Notes = FRandom.Pick(LoanNotes);
        // 70% come back 3 to 60 days later. Only loans that have not come back become the book's
        // current loan.
        if (FRandom.Chance(0.7))
            loan->ReturnDate = day + FRandom.Between(3, 60);
        else
            book->CurrentLoan = loan;
    }

    // The root must outlive the builder.
    TBookRoot& FRoot;
    const int FBooks;
    TRandom FRandom;
    TPool FAuthors, FEditors, FTranslators, FPublishers, FSeries, FLocations, FStores, FLoanPersons;
    TPool FGenres, FFormats, FLanguages, FCountries, FConditions;
    // Filled in year order with no random draws.
    std::vector<TLookupItem*> FYears;  // by year - FirstYear
};

}  // namespace

// A negative size counts as zero. The same size and seed always give the same collection.
std::unique_ptr<TBookRoot> MakeSyntheticCollection(int books, quint32 seed)
{
    auto root = TRootItem::New<TBookRoot>();
    TCollectionBuilder(*root, std::max(books, 0), seed).Build();
    return root;
}
