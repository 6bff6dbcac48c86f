#pragma once
// The catalogued item with its main section and further sections, the series pick list, the pick
// lists and fields that every book-like collection shares, and the defaults for new items.

#include "model/cCompactText.h"
#include "model/cData.h"
#include "model/cLazy.h"
#include "model/cPartialDate.h"

#include <QVarLengthArray>

// The field IDs of the book catalogue; they are stored in files and settings and never change.
enum TBookFieldID {
    bfTitle = 3,
    bfTitleSort = 4,
    bfInCollection = 5,
    bfGenre = 6,
    bfFrontCover = 7,
    bfBackCover = 8,
    bfTitleThe = 9,
    bfSeries = 10,
    bfFormat = 11,
    bfAuthor = 12,
    bfPublisher = 13,
    bfIllustrator = 14,
    bfTranslator = 15,
    bfPhotographer = 16,
    bfPrintedBy = 17,
    bfCountry = 18,
    bfSubTitle = 19,
    bfLanguage = 20,
    bfPurchasePrice = 21,
    bfCurrentValue = 22,
    bfCoverPrice = 23,
    bfStore = 24,
    bfPurchaseDate = 25,
    bfPages = 26,
    bfRating = 27,
    bfCondition = 28,
    bfOwner = 29,
    bfNotes = 30,
    bfPlot = 31,
    bfURL = 32,
    bfReadIt = 36,
    bfReadingDate = 37,
    bfIssueNr = 38,
    bfPublicationDate = 39,
    bfVolume = 41,
    bfCoverArtist = 47,
    bfEditor = 48,
    bfCharacter = 49,
    bfStartPage = 50,
    bfISBN = 51,
    bfRare = 52,
    bfUserText1 = 53,
    bfUserText2 = 54,
    bfUserLookup1 = 55,
    bfUserLookup2 = 56,
    bfLocation = 57,
    bfPurchaseYear = 58,
    bfPublicationYear = 59,
    bfDedication = 100,
    bfLoCClassification = 101,
    bfGhostwriter = 103,
    bfForewordAuthor = 104,
    bfEdition = 106,
    bfPrinting = 107,
    bfOriginalTitle = 108,
    bfOriginalSubtitle = 109,
    bfOriginalPublisher = 110,
    bfOriginalCountry = 111,
    bfOriginalLanguage = 112,
    bfOriginalYear = 113,
    bfExtras = 114,
    bfPaperType = 115,
    bfFirstEdition = 116,
    bfHeight = 117,
    bfWidth = 118,
    bfBookTitle = 119,
    bfBookSubtitle = 120,
    bfBookPlot = 121,
    bfBookPages = 122,
    bfBookID = 123,
    bfDewey = 124,
    bfOriginalDate = 126,
    bfReadingYear = 127,
    bfNumberOfIssues = 2000,
    bfFrequency = 2001,
    bfComplete = 2002,
    bfISSN = 2003,
};

// The issue number that means "none".
constexpr qint32 NoIssueNr = -2147483647;

class TSection;
class TSectionList;

// Money: the amount x 10000; 0 means no value.
using TCurrency = qint64;
QString CurrencyText(TCurrency amount);
// A stored floating amount as currency; NaN, infinities and amounts beyond the range give 0.
TCurrency FloatToCurrency(double value);
// A currency text ("12.50", "$12.50", "1,234.5") as an amount; 0 when it is not a number.
TCurrency CurrencyFromText(const QString& text);

class TBookItem;

// The values of a section that most sections leave empty: the leading article, the notes, the
// user-defined fields and the characters. Kept apart from the section until one is set.
struct TSectionRareValues {
    TCompactText TitleThe;
    TCompactText Notes;
    TCompactText UserText1;
    TCompactText UserText2;
    TLookupItem* UserLookup1 = nullptr;
    TLookupItem* UserLookup2 = nullptr;
    TLazy<TPersonLookupItemRefList> Characters;

    bool IsEmpty() const;
    bool IsEqual(const TSectionRareValues& other) const;
    // Copies the values into `other`, the part of `otherOwner`.
    void AssignTo(TSectionRareValues& other, TSection& otherOwner) const;
};

// The further sections of an item, made the first time they are asked for: most items have none.
// Reads like the owning pointer it stands for.
class TSectionListSlot {
public:
    explicit TSectionListSlot(TBookItem& owner) : FOwner(owner) {}
    TSectionListSlot(const TSectionListSlot&) = delete;
    TSectionListSlot& operator=(const TSectionListSlot&) = delete;
    ~TSectionListSlot();

    TSectionList* operator->() const { return &List(); }
    TSectionList& operator*() const { return List(); }
    TSectionList* get() const { return &List(); }
    // The list when it holds sections, else nullptr; never makes it.
    TSectionList* IfAny() const;

private:
    TSectionList& List() const;

    TBookItem& FOwner;
    mutable std::unique_ptr<TSectionList> FList;
};

// A catalogued item: copy data, a main section and a list of further sections.
class TBookItem : public TDataItem {
public:
    explicit TBookItem(TDataObject* parent, TDataObject* container);
    ~TBookItem() override;

    // In the padding after the base.
    qint32 IssueNr = NoIssueNr;
    // First line, beside the object's type: whole-collection passes go from the item to its main section.
    std::unique_ptr<TSection> MainSection;
    TCompactText FrontCover;
    TCompactText BackCover;
    TCompactText URL;
    TCompactText ISBN;
    TCurrency PurchasePrice = 0;
    TCurrency CurrentValue = 0;
    TCurrency CoverPrice = 0;
    TPartialDate PurchaseDate;
    TPartialDate PublicationDate;
    TLookupItem* Format = nullptr;
    TSortLookupItemRefList Genres;
    TLookupItem* Publisher = nullptr;
    TLookupItem* PrintedBy = nullptr;
    TLookupItem* Country = nullptr;
    TLookupItem* Language = nullptr;
    TLookupItem* Store = nullptr;
    TLookupItem* Condition = nullptr;
    TLookupItem* Owner = nullptr;
    TLookupItem* Location = nullptr;
    TSectionListSlot Sections;
    // Last, so that a subclass's first small members fill the space after them.
    int TreeImageIndex = 7;
    bool InCollection = false;
    bool Rare = false;

    QString GetDisplayText() override;
    int GetImageIndex() const override { return TreeImageIndex; }
    int GetSelectedIndex() const override { return TreeImageIndex + 1; }
    int GetListImageIndex() const override
    {
        return ThumbnailIndex > 0 ? ThumbnailIndex : TreeImageIndex / 2 - 1;
    }
    QString GetFrontImage() const override { return FrontCover; }
    void SetFrontImage(const QString& name) override { FrontCover = name; }
    QString GetBackImage() const override { return BackCover; }
    void SetBackImage(const QString& name) override { BackCover = name; }

    QString GetValueAsString(const TDataField* field) override;
    qint32 GetValueAsInteger(const TDataField* field) override;
    int GetValueAsBoolean(const TDataField* field) override;
    double GetValueAsDate(const TDataField* field) override;
    double GetValueAsFloat(const TDataField* field) override;
    TLookupItem* GetValueAsLookupItem(const TDataField* field, bool inherit) override;
    TCreditList* GetCreditList(const TDataField* field, bool inherit) override;
    TLookupItemRefList* GetLookupRefList(const TDataField* field, bool inherit) override;
    void setValueAsLookupItem(const TDataField* field, TLookupItem* entry, int mode,
                              TLookupItem* oldEntry) override;
    bool HasLookupItem(const TDataField* field, TLookupItem* entry, bool inherit, bool deep) override;
    void CountLookupUse(const TDataField* field, bool deep, int& noneCount, bool inherit) override;
    void ReplaceLookupItems(const TDataField* field, const TLookupReplacements& replacements) override;

    void Clear() override;
    std::unique_ptr<TDataItem> Clone(TDataObject* parent, TDataObject* container, bool keepID) override;
    bool IsEqual(TDataItem* other) override;
    void Write(TValueWriter& writer) override;
    void Read(TValueReader& reader, int formatVersion, int dataVersion) override;
    void WriteXML(xmlNode* node) override;
    void ReadXML(xmlNode* node, bool overwrite) override;
    TTreeNode* AddToTree(TTreeNodes& tree, TTreeNode* parentNode) override;
    void ApplyDefaults() override;
    void ScalePrices(double factor) override;
    void Prefetch(int stage) const override;
    void AddIDsTo(QSet<qint32>& ids) const override;

    // Frees the parts of the item and its main section that an edit made and left empty.
    virtual void DropEmptyParts();
    // Appends the item's sections, in order.
    void AddChildrenTo(TDataRefList& list) const;
    // Calls `visit` with each of the item's sections, or with its main section when it has none.
    template <class TVisit>
    void ForEachSectionOrMain(TVisit&& visit) const;
    // Stores the entry of a single-value field of the item or its main section, making the part that
    // keeps it when the entry is one.
    void SetEntry(int fieldID, TLookupItem* entry);

    // The Year list of the collection an item is made in; dates are bound to it.
    static TLookupList& YearListFor(TDataObject* parent);

protected:
    friend class TSectionListSlot;
    // The entry reference that a single-value field of the item itself names, or nullptr; `make` as for
    // a section's.
    virtual TLookupItem** EntrySlot(int fieldID, bool make);
    // The list of a multi-value field, made when it was not; nullptr for other fields.
    virtual TLookupItemRefList* MakeLookupRefList(int fieldID);
    // Copies the members of this class into a clone made by CreateNew.
    void CopyItemTo(TBookItem& copy, bool keepID) const;
    // The empty list of further sections, of the class the item's sections need.
    virtual std::unique_ptr<TSectionList> CreateSections();
};

// One section of an item: a story, part or contribution, or the item's own main section.
class TSection : public TDataItem {
public:
    TSection(TDataObject* owner, TDataObject* container);

    // In the padding after the base.
    qint32 Rating = 0;
    // First, in the same cache line as the object's start: counting and filtering by credits read
    // little else of a section.
    TCreditList Credits;
    TCompactText Title;
    TCompactText TitleSort;
    TCompactText SubTitle;
    TCompactText Plot;
    qint32 PageCount = 0;
    qint32 StartPage = 0;
    TLookupItem* Series = nullptr;
    TLazy<TSectionRareValues> RareValues;

    // The rare values for storing, made when the section had none.
    TSectionRareValues& EditRare() { return RareValues.Make(); }
    const TPersonLookupItemRefList& Characters() const { return RareValues.Get().Characters.Get(); }
    TPersonLookupItemRefList& EditCharacters() { return EditRare().Characters.Make(this, this, bfCharacter); }
    // Frees the parts that an edit made and left empty.
    virtual void DropEmptyParts();

    QString GetDisplayText() override { return Title; }
    int GetImageIndex() const override { return 13; }
    int GetSelectedIndex() const override { return 14; }
    int GetListImageIndex() const override { return 5; }

    QString GetValueAsString(const TDataField* field) override;
    qint32 GetValueAsInteger(const TDataField* field) override;
    int GetValueAsBoolean(const TDataField* field) override;
    double GetValueAsDate(const TDataField* field) override;
    double GetValueAsFloat(const TDataField* field) override;
    TLookupItem* GetValueAsLookupItem(const TDataField* field, bool inherit) override;
    TCreditList* GetCreditList(const TDataField* field, bool inherit) override;
    TLookupItemRefList* GetLookupRefList(const TDataField* field, bool inherit) override;
    void setValueAsLookupItem(const TDataField* field, TLookupItem* entry, int mode,
                              TLookupItem* oldEntry) override;

    void Clear() override;
    std::unique_ptr<TDataItem> Clone(TDataObject* parent, TDataObject* container, bool keepID) override;
    bool IsEqual(TDataItem* other) override;
    void Write(TValueWriter& writer) override;
    void Read(TValueReader& reader, int formatVersion, int dataVersion) override;
    void WriteXML(xmlNode* node) override;
    void AddIDsTo(QSet<qint32>& ids) const override;

    TBookItem* Item() const { return dynamic_cast<TBookItem*>(Parent); }
    // The entry reference that a single-value field of the section names, or nullptr. A reference kept in
    // a part the section has not made is made with it when `make`, else read as a shared empty one:
    // storing an entry takes `make`.
    virtual TLookupItem** EntrySlot(int fieldID, bool make);

protected:
    // The section's own answers, before inheritance.
    virtual QString OwnString(const TDataField* field);
    virtual TLookupItem* OwnLookupItem(const TDataField* field);
    void CopySectionTo(TSection& copy) const;

private:
    // The credits the collection XML shows for the section, in order.
    QVarLengthArray<const TCreditItem*, 8> ShownCredits();
};

// The sections of one item, owned; the item is their parent.
class TSectionList : public TDataList {
public:
    using TDataList::TDataList;
    TSection* Section(int i) const { return static_cast<TSection*>(Items(i)); }
};

template <class TVisit>
void TBookItem::ForEachSectionOrMain(TVisit&& visit) const
{
    if (TSectionList* sections = Sections.IfAny())
        for (TDataItem* section : *sections)
            visit(static_cast<TSection*>(section));
    else
        visit(MainSection.get());
}

// ---------------------------------------------------------------------------------------------------
// Series

// A series: a sort entry with the number of issues, frequency, completeness and ISSN.
class TSeriesLookupItem : public TSortLookupItem {
public:
    using TSortLookupItem::TSortLookupItem;

    qint32 NumberOfIssues = 0;
    TLookupItem* Frequency = nullptr;
    bool Complete = false;
    QString ISSN;

    int GetImageIndex() const override { return Complete ? 11 : 9; }
    int GetSelectedIndex() const override { return GetImageIndex() + 1; }
    QString GetValueAsString(const TDataField* field) override;
    TLookupItem* GetValueAsLookupItem(const TDataField* field, bool inherit) override;
    bool SameAs(TDataItem* other) override;
    std::unique_ptr<TDataItem> CreateNew(TDataObject* parent, TDataObject* container) const override;
    std::unique_ptr<TDataItem> Clone(TDataObject* parent, TDataObject* container, bool keepID) override;
    void Write(TValueWriter& writer) override;
    void Read(TValueReader& reader, int formatVersion, int dataVersion) override;
    void WriteXML(xmlNode* node) override;
};

class TSeriesLookupList : public TSortLookupList {
public:
    using TSortLookupList::TSortLookupList;

protected:
    std::unique_ptr<TLookupItem> MakeEntry() override;
};

class TSeriesLookupDataField : public TSortLookupDataField {
public:
    using TSortLookupDataField::TSortLookupDataField;

protected:
    QList<std::pair<int, int>> DefaultColumns() const override;
};

// Sort lists that start with built-in entries.
class TDefaultsLookupList : public TSortLookupList {
public:
    TDefaultsLookupList(TDataObject* root, QStringList defaults);
    void FillDefaults() override;

protected:
    virtual void Added(TSortLookupItem*) {}

private:
    QStringList FDefaults;
};

// Conditions sort by grade: "100 Mint" down to "005 Poor".
class TConditionLookupList : public TDefaultsLookupList {
public:
    explicit TConditionLookupList(TDataObject* root);

protected:
    void Added(TSortLookupItem* entry) override;
};

class TBookPublisherLookupList : public TURLLookupList {
public:
    using TURLLookupList::TURLLookupList;
    void FillDefaults() override;
};

// ---------------------------------------------------------------------------------------------------
// Defaults for new items

class TBookItemDefaults : public TFieldDefaults {
public:
    bool InCollection = true;
    QString Genre;
    QString Country;
    QString Language;
    QString Store;
    QString Owner;
    QString UserLookup1;
    QString UserLookup2;
    QString Format;
    qint32 Rating = 0;

    void ReadFromSettings(const TSettingsStore& settings) override;
    void WriteToSettings(TSettingsStore& settings) const override;
};

// ---------------------------------------------------------------------------------------------------
// Metadata and root shared by book-like collections

class TBookItemMetaInfo : public TMetaInfo {
public:
    using TMetaInfo::TMetaInfo;
    void DefineFields() override;

protected:
    // Registers a pick list of the root under `key` for the given fields.
    void Register(int key, const QString& caption, const QString& list, QList<int> fieldIDs, int group);
};

// The root of a book-like collection: it creates the shared pick lists and counts over sections.
class TBookItemRoot : public TRootItem {
public:
    // The pick lists by their registry caption ("Year", "Genre", ...).
    TLookupList* List(const QString& caption) const { return FLists.value(caption); }

    QString ParentFieldGroup() const override { return QStringLiteral("Book"); }
    int ChildItemKind() const override { return ikChild; }
    void MoveItem(TRootItem& other, TDataItem* item, int position) override;
    void ReplaceLookupReferences(const TDataField* field, const TLookupReplacements& replacements) override;

    // Usage of a field's entries over the sections of every item (the main section where an item has
    // none); returns the number of sections without a value.
    int CountSectionUsage(const TDataField* field, const TItemFilter& filter = {},
                          const TItemFilter& filter2 = {});

protected:
    TBookItemRoot();
    // Creates a pick list owned by the root and known by its caption.
    template <class TList, class... TArgs>
    TList* MakeList(const QString& caption, TArgs&&... args)
    {
        auto list = std::make_unique<TList>(this, std::forward<TArgs>(args)...);
        TList* made = list.get();
        FLists.insert(caption, made);
        FOwnedLists.push_back(std::move(list));
        return made;
    }
    std::unique_ptr<TFieldDefaults> CreateDefaults() override;
    // The item-defined lists; called by the subclass's CreateMetaInfo before the fields are defined.
    void MakeSharedLists();

private:
    QHash<QString, TLookupList*> FLists;
    std::vector<std::unique_ptr<TLookupList>> FOwnedLists;
};
