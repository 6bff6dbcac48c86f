// Pick-list entries with their name rules, pick lists, credits, reference lists and the registry.

#include "model/cCryptStream.h"
#include "model/cData.h"
#include "model/cDataText.h"
#include "model/cModelOptions.h"
#include "model/cXmlUtil.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Pick lists hold entries that many items share. A plain entry has a display name; sort entries
// split it into a name and an article ("The"); URL entries add a link, and person entries add a
// first name. A list keeps its entries in sort-text order, with a version stamp recording when it
// was last sorted, so a sorted list can place a new entry by binary insertion. Entries are found
// by folded display name or sort text, and a new one is added when none matches. Items refer to
// entries through TLookupItemRefList and to persons in roles through TCreditList, a realloc'd
// block of plain records. The registry maps field IDs to lists through an index rebuilt whenever
// its version changes.
bool IsThe(const QString& text) { return FoldAZ(text) == QLatin1String("the"); }

// Splits at the first occurrence of `separator` into trimmed left and right parts.
bool SplitAt(const QString& text, QChar separator, QString& left, QString& right)
{
    // Only the first separator splits. "A,B,C" gives "A" and "B,C", and "Chabon,Michael" gives
    // "Chabon" and "Michael". When the separator is absent the outputs are left untouched.
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return false;
    left = TrimControls(text.left(at));
    right = TrimControls(text.mid(at + 1));
    return true;
}

bool IsInitial(const QString& word)
{
    // "J" and "J." count as initials, while "Jo" does not.
    return word.size() == 1 || (word.size() == 2 && word.at(1) == QLatin1Char('.'));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TLookupItem

QString TLookupItem::GetSortText() const
{
    // The text is "First, Second" when there is a second part. Name "Beatles" with Article "The"
    // gives "Beatles, The".
    const TSortTextParts parts = SortTextParts();
    if (parts.Second.isEmpty())
        return parts.First.toString();
    QString text;
    text.reserve(parts.First.size() + 2 + parts.Second.size());
    text.append(parts.First).append(QLatin1String(", ")).append(parts.Second);
    return text;
}

bool TLookupItem::SortTextContains(QStringView part, bool caseSensitive) const
{
    // This tests the same text GetSortText builds without allocating a QString. Joined texts
    // longer than 256 characters move to the heap.
    const TSortTextParts parts = SortTextParts();
    if (parts.Second.isEmpty())
        return ContainsText(parts.First, part, caseSensitive);
    QVarLengthArray<QChar, 256> joined;
    joined.append(parts.First.data(), parts.First.size());
    joined.append(QLatin1Char(','));
    joined.append(QLatin1Char(' '));
    joined.append(parts.Second.data(), parts.Second.size());
    return ContainsText(QStringView(joined.data(), joined.size()), part, caseSensitive);
}

void TLookupItem::SetNames(const QString& name, const QString& displayName)
{
    // The display name is preferred and the name is the fallback. When both are empty, DisplayName
    // keeps its old value.
    if (!displayName.isEmpty())
        DisplayName = displayName;
    else if (!name.isEmpty())
        DisplayName = name;
}

QString TLookupItem::GetDisplayText()
{
    // A global option chooses between the sort text and the display name.
    return ModelOptions().ShowLookupSortNames ? GetSortText() : DisplayName;
}

QString TLookupItem::GetValueAsString(const TDataField* field)
{
    switch (field->ID) {
    case fiUsed:
        return QString::number(UsageCount);
    case fiDisplayName:
        return DisplayName;
    case fiSortName:
        return GetSortText();
    default:
        return TDataItem::GetValueAsString(field);
    }
}

qint32 TLookupItem::GetValueAsInteger(const TDataField* field)
{
    return field->ID == fiUsed ? UsageCount : TDataItem::GetValueAsInteger(field);
}

bool TLookupItem::SameAs(TDataItem* other)
{
    // Entries are the same when their folded display names are equal. Anything that is not a
    // TLookupItem never is.
    auto* entry = dynamic_cast<TLookupItem*>(other);
    return entry && FoldAZ(entry->DisplayName) == FoldAZ(DisplayName);
}

std::unique_ptr<TDataItem> TLookupItem::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TLookupItem>(parent, container);
}

void TLookupItem::CopyEntryTo(TLookupItem& copy) const { copy.DisplayName = DisplayName; }

std::unique_ptr<TDataItem> TLookupItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TDataItem::Clone(parent, container, keepID);
    // Only the display name is copied, and UsageCount is not.
    CopyEntryTo(static_cast<TLookupItem&>(*copy));
    return copy;
}

TTreeNode* TLookupItem::AddToTree(TTreeNodes& tree, TTreeNode* parentNode)
{
    TTreeNode* node = TDataItem::AddToTree(tree, parentNode);
    // Every entry node is flagged as having children, whatever has been added under it.
    tree.SetHasChildren(node, true);
    return node;
}

void TLookupItem::Write(TValueWriter& writer)
{
    TDataItem::Write(writer);
    writer.WriteScrambled(DisplayName);
}

void TLookupItem::ReadIDPart(TValueReader& reader, int formatVersion, bool raisesNextID)
{
    // Index exists only from format 100.
    ID = reader.ReadInteger();
    if (formatVersion >= 100)
        Index = reader.ReadInteger();
    // For older formats, or when the caller asks, the root's next ID is raised past this ID. For
    // ID 41 that passes 42, and qint64 keeps 2147483647 + 1 from overflowing.
    if (formatVersion < 100 || raisesNextID)
        if (TRootItem* root = GetRoot())
            root->RaiseNextID(qint64(ID) + 1);
}

void TLookupItem::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    // Three layouts are read. Format 120 and later uses the base data and then the display name.
    // Data version 300 uses two plain texts, name and display name. Anything else uses a display
    // name followed by three strings that are read only to keep the stream aligned.
    if (formatVersion >= 120) {
        TDataItem::Read(reader, formatVersion, dataVersion);
        DisplayName = reader.ReadScrambled();
    } else if (dataVersion == 300) {
        ReadIDPart(reader, formatVersion, true);
        // The name goes into a local first because C++ leaves the evaluation order of function
        // arguments unspecified. Without it, the two ReadText calls could run in either order.
        const QString name = reader.ReadText();
        SetNames(name, reader.ReadText());
    } else {
        ReadIDPart(reader, formatVersion, true);
        DisplayName = reader.ReadScrambled();
        for (int i = 0; i < 3; ++i)
            reader.ReadScrambled();
    }
}

void TLookupItem::WriteXML(xmlNode* node)
{
    // The sort name is written for readers of the XML. ReadXML reads only the display name back.
    XmlAddText(node, "displayname", DisplayName);
    XmlAddText(node, "sortname", GetSortText());
}

void TLookupItem::WriteXMLElement(xmlNode* parent, const char* name)
{
    // Under a TXmlTextStream, the element is handed to AddCachedElement with this entry as its key
    // and WriteXML as the writer of its content. Otherwise the base class writes the element.
    if (TXmlTextStream* stream = TXmlTextStream::Of(parent))
        stream->AddCachedElement(parent, name, this, [this](xmlNode* node) { WriteXML(node); });
    else
        TDataItem::WriteXMLElement(parent, name);
}

void TLookupItem::ReadXML(xmlNode* node, bool)
{
    // Only an empty display name is filled, so an entry that already exists, such as one from
    // FindOrAdd, keeps its name. The overwrite flag is ignored.
    if (DisplayName.isEmpty())
        DisplayName = XmlElementText(node, "displayname");
}

std::unique_ptr<TDataItem> TLookupItemNone::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TLookupItemNone>(parent, container);
}

// ---------------------------------------------------------------------------------------------------
// TSortLookupItem

TLookupItem::TSortTextParts TSortLookupItem::SortTextParts() const
{
    // Without a Name the display name stands alone. Otherwise the Article follows the Name after a
    // comma.
    if (Name.isEmpty())
        return {DisplayName, {}};
    return {Name, Article};
}

void TSortLookupItem::RebuildDisplayName()
{
    // Article "The" and Name "Beatles" give "The Beatles".
    DisplayName = Article.isEmpty() ? Name : Article + QLatin1Char(' ') + Name;
}

void TSortLookupItem::ParseDisplayName()
{
    QString left, right;
    // "Beatles, The" gives Name "Beatles" and Article "The". A comma followed by anything other
    // than the article keeps the whole text, comma included, as the Name.
    if (SplitAt(DisplayName, QLatin1Char(','), left, right)) {
        if (IsThe(right)) {
            Name = left;
            Article = right;
        } else {
            Name = DisplayName;
        }
    } else if (SplitAt(DisplayName, QLatin1Char(' '), left, right) && IsThe(left)) {
        Name = right;
        Article = left;
    } else {
        Name = DisplayName;
    }
}

void TSortLookupItem::SetNamesWith(const QString& name, const QString& displayName, bool personRule)
{
    QString left, right;
    // With the person rule, "Chabon, Michael" gives Name "Chabon" and first name "Michael", and
    // the display name is rebuilt from the parts. Without it, "Smith, Jones" keeps the whole text
    // as Name.
    if (SplitAt(name, QLatin1Char(','), left, right)) {
        if (IsThe(right)) {
            Name = left;
            Article = right;
        } else if (personRule) {
            Name = left;
            SetFirstName(right);
        } else {
            Name = name;
        }
        RebuildDisplayName();
    } else if (SplitAt(name, QLatin1Char(' '), left, right)) {
        if (IsThe(left)) {
            Name = right;
            Article = left;
            RebuildDisplayName();
        } else {
            DisplayName = name;
        }
    } else {
        DisplayName = name;
        Name = name;
    }
    // A non-empty displayName given by the caller overrides the one built above. If the result is
    // still empty, it falls back to name.
    if (!displayName.isEmpty())
        DisplayName = displayName;
    if (DisplayName.isEmpty())
        DisplayName = name;
}

void TSortLookupItem::SetNames(const QString& name, const QString& displayName)
{
    SetNamesWith(name, displayName, false);
}

QString TSortLookupItem::GetValueAsString(const TDataField* field)
{
    // Name and Article are exposed as their own fields, and every other field goes to the base.
    switch (field->ID) {
    case fiName:
        return Name;
    case fiArticle:
        return Article;
    default:
        return TLookupItem::GetValueAsString(field);
    }
}

std::unique_ptr<TDataItem> TSortLookupItem::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TSortLookupItem>(parent, container);
}

std::unique_ptr<TDataItem> TSortLookupItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TLookupItem::Clone(parent, container, keepID);
    auto& entry = static_cast<TSortLookupItem&>(*copy);
    entry.Name = Name;
    entry.Article = Article;
    return copy;
}

void TSortLookupItem::Write(TValueWriter& writer)
{
    // The write order is base, Name, Article, which is the order Read uses for format 120 and
    // later.
    TLookupItem::Write(writer);
    writer.WriteScrambled(Name);
    writer.WriteScrambled(Article);
}

void TSortLookupItem::ReadSortParts(TValueReader& reader, int formatVersion, int dataVersion)
{
    // Here reading the ID does not raise the root's next ID.
    ReadIDPart(reader, formatVersion, false);
    if (dataVersion == 300) {
        const QString name = reader.ReadText();
        SetNames(name, reader.ReadText());
    } else if (formatVersion <= 110) {
        DisplayName = reader.ReadScrambled();
        const QString fallback = reader.ReadScrambled();
        Name = reader.ReadScrambled();
        if (Name.isEmpty())
            Name = fallback;
        Article = reader.ReadScrambled();
    }
}

void TSortLookupItem::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    // Older formats take the old path and return without going through the base Read.
    if (formatVersion < 120) {
        ReadSortParts(reader, formatVersion, dataVersion);
        return;
    }
    TLookupItem::Read(reader, formatVersion, dataVersion);
    Name = reader.ReadScrambled();
    Article = reader.ReadScrambled();
}

void TSortLookupItem::WriteXML(xmlNode* node)
{
    TLookupItem::WriteXML(node);
    // The name goes out as "lastname" and the article as "the". ReadXML reads the same element
    // names.
    XmlAddText(node, "lastname", Name);
    XmlAddText(node, "the", Article);
}

void TSortLookupItem::ReadXML(xmlNode* node, bool overwrite)
{
    TLookupItem::ReadXML(node, overwrite);
    // Only empty values are filled from the XML.
    if (Name.isEmpty())
        Name = XmlElementText(node, "lastname");
    if (Article.isEmpty())
        Article = XmlElementText(node, "the");
}

// ---------------------------------------------------------------------------------------------------
// TURLLookupItem

QString TURLLookupItem::GetValueAsString(const TDataField* field)
{
    return field->ID == fiURL ? URL : TSortLookupItem::GetValueAsString(field);
}

std::unique_ptr<TDataItem> TURLLookupItem::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TURLLookupItem>(parent, container);
}

std::unique_ptr<TDataItem> TURLLookupItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TSortLookupItem::Clone(parent, container, keepID);
    static_cast<TURLLookupItem&>(*copy).URL = URL;
    return copy;
}

void TURLLookupItem::Write(TValueWriter& writer)
{
    TSortLookupItem::Write(writer);
    writer.WriteScrambled(URL);
}

void TURLLookupItem::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    TSortLookupItem::Read(reader, formatVersion, dataVersion);
    // A URL is stored only from format 130 on. Older streams leave URL as it was.
    if (formatVersion >= 130)
        URL = reader.ReadScrambled();
}

void TURLLookupItem::WriteXML(xmlNode* node)
{
    TSortLookupItem::WriteXML(node);
    XmlAddText(node, "url", URL);
}

void TURLLookupItem::ReadXML(xmlNode* node, bool overwrite)
{
    TSortLookupItem::ReadXML(node, overwrite);
    if (URL.isEmpty())
        URL = XmlElementText(node, "url");
}

// ---------------------------------------------------------------------------------------------------
// TPersonLookupItem

TLookupItem::TSortTextParts TPersonLookupItem::SortTextParts() const
{
    // With both names, "Chabon, Michael" is used. With one name, that name is used with the
    // Article. With neither, the display name is used. For example, only FirstName "Cher" gives
    // "Cher".
    if (!Name.isEmpty() && !FirstName.isEmpty())
        return {Name, FirstName};
    const QString& taken = Name.isEmpty() ? FirstName : Name;
    if (taken.isEmpty())
        return {DisplayName, {}};
    return {taken, Article};
}

void TPersonLookupItem::RebuildDisplayName()
{
    // The order is Article, then FirstName, then Name: "Michael" and "Chabon" give "Michael
    // Chabon".
    QStringList parts;
    if (!Article.isEmpty())
        parts << Article;
    if (!FirstName.isEmpty())
        parts << FirstName;
    parts << Name;
    DisplayName = parts.join(QLatin1Char(' '));
}

void TPersonLookupItem::ParseDisplayName()
{
    // All three parts are cleared first, so only what this parse finds remains.
    FirstName.clear();
    Name.clear();
    Article.clear();
    QString left, right;
    // "Chabon, Michael" gives a first name, while "Beatles, The" gives an article.
    if (SplitAt(DisplayName, QLatin1Char(','), left, right)) {
        Name = left;
        (IsThe(right) ? Article : FirstName) = right;
        return;
    }
    const qsizetype firstSpace = DisplayName.indexOf(QLatin1Char(' '));
    // A single word, or text whose only space is at the end, becomes the whole Name.
    if (firstSpace < 0 || firstSpace == DisplayName.size() - 1) {
        Name = DisplayName;
        return;
    }
    // The first word is either the article or the first name. "The Beatles" gives Article "The"
    // and Name "Beatles".
    const QString firstWord = DisplayName.left(firstSpace);
    (IsThe(firstWord) ? Article : FirstName) = firstWord;
    const QString rest = DisplayName.mid(firstSpace + 1);
    const qsizetype secondSpace = rest.indexOf(QLatin1Char(' '));
    if (secondSpace < 0 || secondSpace == rest.size() - 1) {
        Name = rest;
        return;
    }
    // With three or more words, an initial joins the first name: "John F. Kennedy" gives FirstName
    // "John F." and Name "Kennedy". Any other second word joins the Name: "Ludwig van Beethoven"
    // gives Name "van Beethoven".
    const QString secondWord = rest.left(secondSpace);
    Name = rest.mid(secondSpace + 1);
    if (IsInitial(secondWord))
        FirstName = FirstName.isEmpty() ? secondWord : FirstName + QLatin1Char(' ') + secondWord;
    else
        Name = secondWord + QLatin1Char(' ') + Name;
}

void TPersonLookupItem::SetNames(const QString& name, const QString& displayName)
{
    // Persons use the person rule, so a comma that does not introduce an article marks the first
    // name.
    SetNamesWith(name, displayName, true);
}

QString TPersonLookupItem::GetValueAsString(const TDataField* field)
{
    return field->ID == fiFirstName ? FirstName : TURLLookupItem::GetValueAsString(field);
}

std::unique_ptr<TDataItem> TPersonLookupItem::CreateNew(TDataObject* parent, TDataObject* container) const
{
    return std::make_unique<TPersonLookupItem>(parent, container);
}

std::unique_ptr<TDataItem> TPersonLookupItem::Clone(TDataObject* parent, TDataObject* container, bool keepID)
{
    auto copy = TURLLookupItem::Clone(parent, container, keepID);
    static_cast<TPersonLookupItem&>(*copy).FirstName = FirstName;
    return copy;
}

void TPersonLookupItem::Write(TValueWriter& writer)
{
    TURLLookupItem::Write(writer);
    writer.WriteScrambled(FirstName);
}

void TPersonLookupItem::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    if (formatVersion >= 120) {
        TURLLookupItem::Read(reader, formatVersion, dataVersion);
        FirstName = reader.ReadScrambled();
        return;
    }
    // Before format 120, reading the ID does not raise the next ID. Data version 300 stores two
    // texts, and formats up to 110 store display name, first name, name and article in that order.
    ReadIDPart(reader, formatVersion, false);
    if (dataVersion == 300) {
        const QString name = reader.ReadText();
        SetNames(name, reader.ReadText());
    } else if (formatVersion <= 110) {
        DisplayName = reader.ReadScrambled();
        FirstName = reader.ReadScrambled();
        Name = reader.ReadScrambled();
        Article = reader.ReadScrambled();
    }
}

void TPersonLookupItem::WriteXML(xmlNode* node)
{
    TURLLookupItem::WriteXML(node);
    XmlAddText(node, "firstname", FirstName);
}

void TPersonLookupItem::ReadXML(xmlNode* node, bool overwrite)
{
    TURLLookupItem::ReadXML(node, overwrite);
    if (FirstName.isEmpty())
        FirstName = XmlElementText(node, "firstname");
    // An entry that has a display name but no name parts after reading gets its parts by parsing,
    // and its display name is then rebuilt. "Chabon, Michael" becomes "Michael Chabon".
    if (!DisplayName.isEmpty() && FirstName.isEmpty() && Name.isEmpty()) {
        ParseDisplayName();
        RebuildDisplayName();
    }
}

// ---------------------------------------------------------------------------------------------------
// TCreditItem

QString TCreditItem::GetDisplayText() const { return Person ? Person->GetDisplayText() : QString(); }

void TCreditItem::WriteXML(xmlNode* node, TRootItem* root) const
{
    // The role is written as its field's name, which TCreditList::ReadXML looks up by name. An
    // unknown role is written as empty text.
    const TDataField* field = root ? root->FieldByID(Role) : nullptr;
    XmlAddText(node, "role", field ? field->Name : QString());
    if (Person)
        Person->WriteXMLElement(node, "person");
}

// ---------------------------------------------------------------------------------------------------
// TLookupList

std::unique_ptr<TLookupItem> TLookupList::MakeEntry() { return std::make_unique<TLookupItem>(this, this); }

std::unique_ptr<TLookupItem> TSortLookupList::MakeEntry()
{
    // Each list class creates its own entry class, with the list as both parent and container.
    return std::make_unique<TSortLookupItem>(this, this);
}

std::unique_ptr<TLookupItem> TURLLookupList::MakeEntry()
{
    return std::make_unique<TURLLookupItem>(this, this);
}

std::unique_ptr<TLookupItem> TPersonLookupList::MakeEntry()
{
    return std::make_unique<TPersonLookupItem>(this, this);
}

TDataItem* TLookupList::NewItem()
{
    // The new entry goes at the end, unsorted, and AddNew moves it into place.
    TLookupItem* entry = MakeEntry().release();
    Add(entry);
    return entry;
}

namespace {
int CompareBySortText(TDataItem* a, TDataItem* b)
{
    const int result =
        CompareText(static_cast<TLookupItem*>(a)->GetSortText(), static_cast<TLookupItem*>(b)->GetSortText());
    // Equal sort texts fall back to comparing IDs, which makes the order total and repeatable.
    return result != 0 ? result : (a->GetID() > b->GetID()) - (a->GetID() < b->GetID());
}
}  // namespace

void TLookupList::SortBySortText()
{
    // Each entry's sort text is made once, not twice for every comparison.
    std::vector<std::pair<QString, TDataItem*>> keyed;
    // The IDs are used to break ties, the same rule as CompareBySortText, so AddNew's insertion
    // and a full sort agree.
    keyed.reserve(size_t(FItems.size()));
    for (TDataItem* item : FItems)
        keyed.emplace_back(static_cast<TLookupItem*>(item)->GetSortText(), item);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int result = CompareText(a.first, b.first);
        return result != 0 ? result < 0 : a.second->GetID() < b.second->GetID();
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        FItems[qsizetype(i)] = keyed[i].second;
    Changed();
    // The stamp is taken after Changed, so it matches the version that stands after the reorder.
    FSortedVersion = Version();
}

void TLookupList::KeepSorted()
{
    // A list is sorted again only when it has changed since the last sort.
    if (FSortedVersion != Version())
        SortBySortText();
}

TLookupItem* TLookupList::AddNew(const QString& name)
{
    // An empty name adds nothing and returns null.
    if (name.isEmpty())
        return nullptr;
    // Whether the list is sorted must be captured before NewItem changes the list.
    const bool wasSorted = FSortedVersion == Version();
    auto* entry = static_cast<TLookupItem*>(NewItem());
    entry->DisplayName = name;
    if (wasSorted) {
        // The list is sorted already: moving the new entry to its place gives the order a full sort would.
        FItems.removeLast();
        // upper_bound places the entry after any entries that compare equal or lower. Between sort
        // texts "Adams" and "Chabon", "Baker" goes in at index 1.
        auto at = std::upper_bound(FItems.begin(), FItems.end(), entry,
                                   [](TDataItem* a, TDataItem* b) { return CompareBySortText(a, b) < 0; });
        FItems.insert(at, entry);
        Changed();
        FSortedVersion = Version();
    } else {
        SortBySortText();
    }
    return entry;
}

void TLookupList::ItemChanged(TLookupItem* entry)
{
    if (!entry)
        return;
    // An entry outside this list throws EData. Otherwise the list is sorted again, since the
    // entry's sort text may have changed.
    if (IndexOf(entry) < 0)
        throw EData(QStringLiteral("TLookupList.ItemChanged : item not found in list"));
    SortBySortText();
}

void TLookupList::Read(TValueReader& reader, int formatVersion, int dataVersion)
{
    // The old entries are freed first. Duplicate IDs read from the stream are resolved after the
    // read.
    FreeAll();
    TDataList::Read(reader, formatVersion, dataVersion);
    FixDuplicateIDs();
}

TLookupItem* TLookupList::FindByName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // A display-name match anywhere in the list wins over a sort-text match. "chabon, michael"
    // still finds "Michael Chabon" in the second pass.
    const QString folded = FoldAZ(name);
    for (TDataItem* item : FItems)
        if (FoldAZ(static_cast<TLookupItem*>(item)->DisplayName) == folded)
            return static_cast<TLookupItem*>(item);
    for (TDataItem* item : FItems)
        if (FoldAZ(static_cast<TLookupItem*>(item)->GetSortText()) == folded)
            return static_cast<TLookupItem*>(item);
    return nullptr;
}

TLookupItem* TLookupList::FindOrAdd(const QString& name)
{
    // Control characters are trimmed first, and empty text returns null.
    const QString trimmed = TrimControls(name);
    if (trimmed.isEmpty())
        return nullptr;
    if (TLookupItem* entry = FindByName(trimmed))
        return entry;
    // An entry made from this very name may have been split into its parts since, which rebuilt its
    // display name ("Chabon,Michael" became "Michael Chabon"): that entry is the one meant.
    const std::unique_ptr<TLookupItem> probe = MakeEntry();
    // The probe is never added to the list and is freed on return.
    probe->DisplayName = trimmed;
    probe->ParseDisplayName();
    probe->RebuildDisplayName();
    if (probe->DisplayName != trimmed)
        if (TLookupItem* entry = FindByName(probe->DisplayName))
            return entry;
    // The new entry is added under the trimmed text as given, not under the probe's rebuilt form.
    return AddNew(trimmed);
}

QList<TLookupList::TLine> TLookupList::FillStrings(bool namesOnly)
{
    // The list is sorted first, so lines come in sort-text order and entries with equal text are
    // adjacent.
    SortBySortText();
    QList<TLine> lines;
    lines.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        TLookupItem* entry = Entry(i);
        if (namesOnly) {
            lines << TLine{entry->DisplayName, entry};
            continue;
        }
        lines << TLine{entry->GetSortText(), entry};
        // When two adjacent entries share a sort text, both lines get their display name in
        // brackets, so "Smith, John" becomes "Smith, John (John Smith)".
        if (i > 0 && Entry(i - 1)->GetSortText() == entry->GetSortText()) {
            for (int k : {i - 1, i})
                lines[k].Text = QStringLiteral("%1 (%2)").arg(Entry(k)->GetSortText(), Entry(k)->DisplayName);
        }
    }
    return lines;
}

void TLookupList::ClearUsage()
{
    // Usage counts are zeroed before a recount through IncrementUsage or CountRoleUse.
    for (TDataItem* item : FItems)
        static_cast<TLookupItem*>(item)->UsageCount = 0;
}

void TLookupList::Reset()
{
    // All entries are freed and then the list's default entries are added, such as the years for
    // TYearLookupList.
    FreeAll();
    FillDefaults();
}

void TLookupList::MergeFrom(const TLookupListInfo& otherInfo, TRootItem& otherRoot)
{
    TLookupList& other = *otherInfo.List;
    TLookupNameIndex names(*this);
    TLookupReplacements replacements;
    QList<TDataItem*> staying;
    for (TDataItem* item : other.FItems) {
        auto* otherEntry = static_cast<TLookupItem*>(item);
        // An entry of the other list whose sort text matches a display name or sort text here
        // stays behind, mapped to the entry here.
        if (TLookupItem* found = names.Find(otherEntry->GetSortText())) {
            replacements.insert(otherEntry, found);
            staying << otherEntry;
            continue;
        }
        // An entry moved here gets ID -1 and this list as its owner. It also joins the index, so
        // later duplicates from the other list match it.
        otherEntry->ID = -1;
        otherEntry->Parent = this;
        otherEntry->Container = this;
        Add(otherEntry);
        names.Add(otherEntry);
    }
    // The other list keeps only the entries that stayed behind. Moved entries no longer belong to
    // it.
    other.FItems = staying;
    other.Changed();
    // The entries found here stay with the other root, which is freed: its references move in one walk.
    if (!replacements.isEmpty())
        for (int fieldID : otherInfo.FieldIDs)
            if (const TDataField* field = otherRoot.FieldByID(fieldID))
                otherRoot.ReplaceLookupReferences(field, replacements);
}

// ---------------------------------------------------------------------------------------------------
// TLookupNameIndex

TLookupNameIndex::TLookupNameIndex(const TLookupList& list)
{
    // Each map is sized for one key per entry.
    FByDisplayName.reserve(list.Count());
    FBySortText.reserve(list.Count());
    for (TDataItem* item : list)
        Add(static_cast<TLookupItem*>(item));
}

TLookupItem* TLookupNameIndex::Find(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    const QString folded = FoldAZ(name);
    // Display names are checked before sort texts, the same order FindByName uses.
    if (TLookupItem* entry = FByDisplayName.value(folded))
        return entry;
    return FBySortText.value(folded);
}

void TLookupNameIndex::Add(TLookupItem* entry)
{
    // Every entry goes into both maps under its folded text. The first entry with a given key
    // keeps it.
    for (auto [index, name] :
         {std::pair{&FByDisplayName, entry->DisplayName}, {&FBySortText, entry->GetSortText()}})
        if (const QString folded = FoldAZ(name); !index->contains(folded))
            index->insert(folded, entry);
}

// ---------------------------------------------------------------------------------------------------
// TYearLookupList

void TYearLookupList::FillDefaults()
{
    // This adds the 56 years from 1950 to 2005 through AddNew, which keeps the list in order.
    for (int year = 1950; year <= 2005; ++year)
        AddNew(QString::number(year));
}

// ---------------------------------------------------------------------------------------------------
// TCreditList

TCreditItem* TCreditList::Credit(int i) const
{
    // The index is checked only by the assertion, in debug builds.
    Q_ASSERT(i >= 0 && i < Count());
    return begin() + i;
}

void TCreditList::Clear()
{
    // Credits are moved with realloc, memmove and memcpy, so TCreditItem must stay trivially
    // copyable. An empty list holds no block at all.
    std::free(FBlock);
    FBlock = nullptr;
}

void TCreditList::Reserve(int capacity)
{
    // The block never shrinks here.
    if (capacity <= (FBlock ? FBlock->Capacity : 0))
        return;
    const int count = Count();
    // realloc on a null block allocates a new one, and its Count is set below because new memory
    // holds no count. When realloc fails it throws, and the old block is kept.
    void* grown = std::realloc(FBlock, sizeof(TBlock) + sizeof(TCreditItem) * size_t(capacity));
    if (!grown)
        throw std::bad_alloc();
    FBlock = static_cast<TBlock*>(grown);
    FBlock->Count = count;
    FBlock->Capacity = capacity;
}

TCreditItem& TCreditList::Append(qint32 role, TLookupItem* person)
{
    const int count = Count();
    // The block grows one at a time up to 4 and then doubles, giving capacities 1, 2, 3, 4, 8, 16.
    if (!FBlock || count == FBlock->Capacity)
        Reserve(count < 4 ? count + 1 : count * 2);
    TCreditItem& credit = begin()[count];
    // The new credit gets ID -1, which Write replaces with a new ID, and Index 0.
    credit = TCreditItem{-1, 0, role, person};
    FBlock->Count = count + 1;
    return credit;
}

void TCreditList::Delete(int i)
{
    TCreditItem* at = Credit(i);
    // The later credits move down one place. Deleting the last credit frees the block.
    std::memmove(at, at + 1, sizeof(TCreditItem) * size_t(Count() - i - 1));
    if (--FBlock->Count == 0)
        Clear();
}

void TCreditList::CopyTo(TCreditList& list) const
{
    // Copying to itself does nothing.
    if (&list == this)
        return;
    list.Clear();
    if (IsEmpty())
        return;
    list.Reserve(Count());
    std::memcpy(list.begin(), begin(), sizeof(TCreditItem) * size_t(Count()));
    list.FBlock->Count = Count();
    // The copies get ID -1, so they receive their own IDs when written.
    for (TCreditItem& credit : list)
        credit.ID = -1;
}

QString TCreditList::GetRoleText(qint32 role) const
{
    // Most roles have one person, whose name is the text as it stands.
    QString text;
    int names = 0;
    for (const TCreditItem& credit : *this) {
        if (credit.Role != role || !credit.Person)
            continue;
        // Credits are joined with "; ", and credits without a person are skipped.
        if (names++ == 0)
            text = credit.Person->GetDisplayText();
        else
            text += QLatin1String("; ") + credit.Person->GetDisplayText();
    }
    return text;
}

void TCreditList::Read(TValueReader& reader, TRootItem* root)
{
    Clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        TCreditItem credit;
        credit.ID = reader.ReadInteger();
        credit.Index = reader.ReadInteger();
        credit.Role = reader.ReadInteger();
        const qint32 personID = reader.ReadInteger();
        // The person is found through the lookup list of the role's field.
        TLookupList* persons = root ? root->LookupListForFieldID(credit.Role) : nullptr;
        credit.Person = persons ? static_cast<TLookupItem*>(persons->FindByID(personID)) : nullptr;
        // The next ID is raised even for a credit that is then dropped.
        if (root)
            root->RaiseNextID(qint64(credit.ID) + 1);
        // A credit whose person cannot be found is dropped. The assignment keeps the stored ID and
        // Index over Append's defaults.
        if (credit.Person)
            Append(credit.Role, credit.Person) = credit;
    }
    reader.ReadListEnd();
    // Read one by one, the block keeps no spare room.
    if (FBlock && FBlock->Capacity > FBlock->Count) {
        const int count = Count();
        // If this realloc fails, the larger block is simply kept.
        if (void* fitted = std::realloc(FBlock, sizeof(TBlock) + sizeof(TCreditItem) * size_t(count))) {
            FBlock = static_cast<TBlock*>(fitted);
            FBlock->Capacity = count;
        }
    }
}

void TCreditList::Write(TValueWriter& writer, TRootItem* root)
{
    writer.WriteListBegin();
    for (TCreditItem& credit : *this) {
        if (!credit.Person)
            continue;
        // IDs are assigned only when a credit is first written. A new credit with no root throws
        // EData, and credits without a person are skipped.
        if (credit.ID == -1) {
            if (!root)
                throw EData(QStringLiteral("Item without a collection"));
            credit.ID = root->NewID();
        }
        writer.WriteInteger(credit.ID);
        writer.WriteInteger(credit.Index);
        writer.WriteInteger(credit.Role);
        writer.WriteInteger(credit.Person->GetID());
    }
    writer.WriteListEnd();
}

void TCreditList::ReadXML(xmlNode* node, const char* elementName, bool overwrite, TRootItem* root)
{
    // With overwrite the list is cleared even when there is no root, and then nothing is read.
    if (overwrite)
        Clear();
    if (!root)
        return;
    for (xmlNode* element : XmlChildElements(node, elementName)) {
        const TDataField* field = root->MetaInfo->Fields.FindByName(XmlElementText(element, "role"));
        TLookupList* persons = field ? root->LookupListForField(field) : nullptr;
        // The person is found or added by display name in the lookup list of the role named in the
        // XML. Elements with an unknown role or no name are skipped.
        TLookupItem* person = persons ? persons->FindOrAdd(XmlElementText(element, "displayname")) : nullptr;
        if (!person)
            continue;
        person->ReadXML(element, false);
        // AddCredit ignores a role and person pair that is already present.
        AddCredit(field->ID, person);
    }
}

void TCreditList::AddIDsTo(QSet<qint32>& ids) const
{
    for (const TCreditItem& credit : *this)
        if (credit.ID != -1)
            ids.insert(credit.ID);
}

TCreditItem* TCreditList::AddCredit(qint32 role, TLookupItem* person)
{
    // An existing credit with the same role and person is returned rather than duplicated. A null
    // person that matches no credit adds nothing.
    if (TCreditItem* existing = FindCredit(role, person))
        return existing;
    if (!person)
        return nullptr;
    return &Append(role, person);
}

TLookupItem* TCreditList::FirstPerson(qint32 role) const
{
    for (const TCreditItem& credit : *this)
        if (credit.Role == role)
            return credit.Person;
    return nullptr;
}

TCreditItem* TCreditList::FindCredit(qint32 role, const TLookupItem* person) const
{
    for (TCreditItem& credit : *this)
        if (credit.Role == role && credit.Person == person)
            return &credit;
    return nullptr;
}

bool TCreditList::RoleAbsent(qint32 role) const
{
    for (const TCreditItem& credit : *this)
        if (credit.Role == role)
            return false;
    return true;
}

bool TCreditList::HasCredit(qint32 role, const TLookupItem* person) const
{
    // A null person asks whether the role has no credits at all. Otherwise the exact role and
    // person pair is looked up.
    return (!person && RoleAbsent(role)) || FindCredit(role, person);
}

int TCreditList::CountRole(qint32 role) const
{
    int count = 0;
    for (const TCreditItem& credit : *this)
        count += credit.Role == role;
    return count;
}

void TCreditList::SetCredit(qint32 role, TLookupItem* person, int mode, TLookupItem* oldPerson)
{
    // smAdd adds the pair unless it is already present.
    if (mode == smAdd) {
        AddCredit(role, person);
    } else if (mode == smReplace) {
        // smReplace changes the person in place, so the credit keeps its ID and Index. When
        // oldPerson has no credit in the role, the new person is added instead.
        if (TCreditItem* credit = FindCredit(role, oldPerson))
            credit->Person = person;
        else
            AddCredit(role, person);
    } else if (mode == smClear) {
        // smClear deletes from the back so the indices still to visit stay valid.
        for (int i = Count() - 1; i >= 0; --i)
            if (Credit(i)->Role == role)
                Delete(i);
    }
}

void TCreditList::CountRoleUse(qint32 role, int& noneCount) const
{
    bool counted = false;
    for (const TCreditItem& credit : *this) {
        // Each credit in the role adds to its person's usage. An item with none counts once toward
        // noneCount.
        if (credit.Role == role && credit.Person) {
            ++credit.Person->UsageCount;
            counted = true;
        }
    }
    if (!counted)
        ++noneCount;
}

bool TCreditList::IsEqualCredits(const TCreditList& other) const
{
    // Both lists need the same length and pairwise SameAs credits in the same order.
    return std::equal(begin(), end(), other.begin(), other.end(),
                      [](const TCreditItem& a, const TCreditItem& b) { return a.SameAs(b); });
}

void TCreditList::MoveRoleTo(TLookupItemRefList& refList)
{
    // i advances only when nothing was deleted, because Delete moves the next credit into slot i.
    for (int i = 0; i < Count();) {
        if (Credit(i)->Role == refList.FieldID) {
            refList.Add(Credit(i)->Person);
            Delete(i);
        } else {
            ++i;
        }
    }
}

void TCreditList::AddFromRefList(const TLookupItemRefList& refList)
{
    // AddCredit skips any pair that is already present.
    for (TDataItem* entry : refList)
        AddCredit(refList.FieldID, static_cast<TLookupItem*>(entry));
}

// ---------------------------------------------------------------------------------------------------
// TLookupItemRefList

TLookupItemRefList::TLookupItemRefList(TDataObject* parent, TDataObject* container, int fieldID)
    : TDataRefList(parent, container), FieldID(fieldID)
{}

// Null entries are never added, and -1 is returned for them.
int TLookupItemRefList::Add(TDataItem* item) { return item ? TDataRefList::Add(item) : -1; }

QString TLookupItemRefList::GetText() const
{
    // Joined as it goes: a list of one entry gives the entry's name as it stands.
    QString text;
    // One entry gives its text as it stands, and more entries are joined with "; ".
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (i == 0) {
            text = FItems[i]->GetDisplayText();
            continue;
        }
        text += QLatin1String("; ");
        text += FItems[i]->GetDisplayText();
    }
    return text;
}

void TLookupItemRefList::WriteRefs(TValueWriter& writer) const
{
    writer.WriteListBegin();
    // Only entry IDs are stored, and Read resolves them through the field's lookup list.
    for (TDataItem* item : FItems)
        writer.WriteInteger(item->GetID());
    writer.WriteListEnd();
}

void TLookupItemRefList::Read(TValueReader& reader, int, int)
{
    TRootItem* root = GetRoot();
    TLookupList* list = root ? root->LookupListForFieldID(FieldID) : nullptr;
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const qint32 id = reader.ReadInteger();
        // An unknown ID finds no entry and Add drops the null. Without a list every ID is read and
        // dropped.
        if (list)
            Add(list->FindByID(id));
    }
    reader.ReadListEnd();
    // Read one by one, the list keeps no room to grow: most are never changed.
    SetCapacity(Count());
}

void TLookupItemRefList::ReadXML(xmlNode* node, const char* elementName, bool overwrite)
{
    // Without overwrite, a list that already has entries is left as it is.
    if (!overwrite && !IsEmpty())
        return;
    if (overwrite)
        Clear();
    TRootItem* root = GetRoot();
    TLookupList* list = root ? root->LookupListForFieldID(FieldID) : nullptr;
    if (!list)
        return;
    for (xmlNode* element : XmlChildElements(node, elementName))
        if (TLookupItem* entry = list->FindOrAdd(XmlElementText(element, "displayname"))) {
            entry->ReadXML(element, false);
            Add(entry);
        }
}

TLookupItem* TLookupItemRefList::First() const { return IsEmpty() ? nullptr : Entry(0); }

void TLookupItemRefList::IncrementUsage(int& noneCount) const
{
    // An item with no entries counts toward noneCount once, and each entry's usage goes up by one.
    if (IsEmpty())
        ++noneCount;
    for (TDataItem* item : FItems)
        ++static_cast<TLookupItem*>(item)->UsageCount;
}

bool TLookupItemRefList::IsEqualRefs(const TLookupItemRefList& other) const
{
    if (Count() != other.Count())
        return false;
    // Entries are compared by SameAs, that is by folded display name, in order, not by identity.
    for (int i = 0; i < Count(); ++i)
        if (!Entry(i)->SameAs(other.Entry(i)))
            return false;
    return true;
}

void TLookupItemRefList::SetEntry(TLookupItem* entry, TLookupItem* oldEntry, int mode)
{
    if (mode == smAdd) {
        Add(entry);
    } else if (mode == smReplace) {
        // Replacing with null clears the list.
        if (!entry) {
            Clear();
            return;
        }
        // The new entry is appended at the end, so replacing can change the order. If oldEntry is
        // absent, the new entry is added anyway.
        Remove(oldEntry);
        Add(entry);
    } else if (mode == smClear) {
        Clear();
    }
}

bool TLookupItemRefList::ContainsOrEmpty(const TLookupItem* entry) const
{
    // A null entry asks whether the list is empty.
    return entry ? IndexOf(entry) >= 0 : IsEmpty();
}

// ---------------------------------------------------------------------------------------------------
// Entry comparison

int CompareEntries(const TLookupItem* a, const TLookupItem* b)
{
    // A null entry compares as empty text.
    return CompareText(a ? a->GetSortText() : QString(), b ? b->GetSortText() : QString());
}

int CompareEntryLists(const TDataRefList* a, const TDataRefList* b)
{
    const int countA = a ? a->Count() : 0;
    const int countB = b ? b->Count() : 0;
    // A missing position compares as a null entry, that is as empty text. [A] against [A, B] ties
    // on A and then compares "" with B.
    for (int i = 0; i < std::max(countA, countB); ++i) {
        auto* entryA = i < countA ? static_cast<const TLookupItem*>(a->Items(i)) : nullptr;
        auto* entryB = i < countB ? static_cast<const TLookupItem*>(b->Items(i)) : nullptr;
        if (const int result = CompareEntries(entryA, entryB))
            return result;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The registry

TLookupListInfo::TLookupListInfo(TDataObject* parent, int key, const QString& caption, TLookupList* list,
                                 QList<int> fieldIDs, int group)
    : TDataItem(parent, parent), Caption(caption), List(list), FieldIDs(std::move(fieldIDs)), Group(group)
{
    // The key becomes the row's ID. AddLoanFields uses 1000 for the loan-persons row.
    ID = key;
}

QString TLookupListInfo::GetFieldNames() const
{
    TRootItem* root = GetRoot();
    QStringList names;
    // Fields that cannot be found are skipped, and the rest are joined with a backslash.
    for (int id : FieldIDs)
        if (const TDataField* field = root ? root->FieldByID(id) : nullptr)
            names << field->GetDisplayName();
    return names.join(QLatin1Char('\\'));
}

// Every '&' is removed from the joined names.
QString TLookupListInfo::GetFieldNamesPlain() const { return GetFieldNames().remove(QLatin1Char('&')); }

TLookupListInfo* TLookupListInfoList::FindByFieldID(int id) const
{
    // Beyond this a field ID is found by a walk over the rows; no collection type has such IDs.
    constexpr int MaxIndexedID = 1 << 16;
    // The index is rebuilt only when the registry's version has changed since the last build.
    if (FByFieldVersion != Version()) {
        FByField.clear();
        // The first row that names a field wins, so rows are entered from the last.
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            for (int fieldID : static_cast<TLookupListInfo*>(*it)->FieldIDs)
                if (fieldID >= 0 && fieldID < MaxIndexedID) {
                    // IDs from 0 to 65535 are kept in a vector sized to the largest such ID. Other
                    // IDs fall through to the walk below.
                    if (size_t(fieldID) >= FByField.size())
                        FByField.resize(size_t(fieldID) + 1);
                    FByField[size_t(fieldID)] = static_cast<TLookupListInfo*>(*it);
                }
        FByFieldVersion = Version();
    }
    if (id >= 0 && id < MaxIndexedID)
        return size_t(id) < FByField.size() ? FByField[size_t(id)] : nullptr;
    for (TDataItem* row : FItems)
        if (static_cast<TLookupListInfo*>(row)->FieldIDs.contains(id))
            return static_cast<TLookupListInfo*>(row);
    return nullptr;
}

void TLookupListInfo::AddField(int id)
{
    FieldIDs << id;
    // The registry is told through FieldsChanged only when this row's parent is a
    // TLookupListInfoList.
    if (auto* registry = dynamic_cast<TLookupListInfoList*>(Parent))
        registry->FieldsChanged();
}

TLookupListInfo* TLookupListInfoList::FindByField(const TDataField* field) const
{
    return field ? FindByFieldID(field->ID) : nullptr;
}

bool TLookupListInfoList::AddFieldToListOf(int existingFieldID, int newFieldID)
{
    // The new field shares the list of the existing field. The result is false when the existing
    // field has no list.
    TLookupListInfo* row = FindByFieldID(existingFieldID);
    if (row)
        row->AddField(newFieldID);
    return row;
}
