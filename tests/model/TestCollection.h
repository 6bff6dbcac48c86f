/*
 * A small collection model for the tests, with a root, an item list and items that carry one value
 * of each kind of field. TTestRoot registers the fields and links each lookup list to its field
 * IDs, and it makes its item list a TTestItemList, which creates every item as a TTestItem.
 * TTestItem sends each field ID to its own member, and the inherit flag routes reads through the
 * base Inherit helpers. Write and Read walk the same fixed order. Read finds lookup entries by ID
 * in the root's lists, so it can only resolve entries that already exist there.
 */
#pragma once
// A small collection type for the model tests: items with a title, a single pick-list value of each
// entry class, a multi-value field, credits in two roles, child items that inherit, and a thumbnail.

#include "model/cCryptStream.h"
#include "model/cData.h"
#include "platform/Messenger.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// These IDs are the ones TTestRoot registers and the ones TTestItem's switches dispatch on. Author
// and Editor share one credit list and are told apart by role ID.
enum TTestFieldID {
    tfTitle = 3,
    tfGenre = 10,      // multi-value, plain entries
    tfPublisher = 11,  // single, URL entries
    tfSeries = 12,     // single, sort entries
    tfFormat = 13,     // single, plain entries
    tfAuthor = 20,     // credit
    tfEditor = 21,     // credit
};

class TTestItem : public TDataItem {
public:
    // Genres is bound to tfGenre at construction, so the list always knows its field.
    TTestItem(TDataObject* parent, TDataObject* container)
        : TDataItem(parent, container), Genres(this, this, tfGenre)
    {}
    // Children are raw owning pointers, so the item deletes them itself.
    ~TTestItem() override { qDeleteAll(Children); }

    QString Title;
    TLookupItem* Publisher = nullptr;
    TLookupItem* Series = nullptr;
    TLookupItem* Format = nullptr;
    TLookupItemRefList Genres;
    TCreditList Credits;
    QList<TTestItem*> Children;  // owned; their parent is this item
    bool FailWrite = false;      // makes Write fail as a full disk would

    TTestItem* AddChild()
    {
        // The child gets this item as both its parent and its container.
        Children << new TTestItem(this, this);
        return Children.last();
    }

    // An empty string stands for a missing entry or list. For credits, only the role matching the
    // field ID is shown, so Author and Editor read the same list and show different texts.
    QString GetValueAsString(const TDataField* field) override
    {
        switch (field->ID) {
        case tfTitle:
            return InheritString(field, Title);
        case tfPublisher:
        case tfSeries:
        case tfFormat: {
            TLookupItem* entry = GetValueAsLookupItem(field, true);
            return entry ? entry->GetDisplayText() : QString();
        }
        case tfGenre: {
            TLookupItemRefList* refs = GetLookupRefList(field, true);
            return refs ? refs->GetText() : QString();
        }
        case tfAuthor:
        case tfEditor: {
            TCreditList* credits = GetCreditList(field, true);
            return credits ? credits->GetRoleText(field->ID) : QString();
        }
        default:
            return TDataItem::GetValueAsString(field);
        }
    }
    // With inherit false this returns the item's own pointer, which may be null. Field IDs it
    // doesn't handle go to the base class.
    TLookupItem* GetValueAsLookupItem(const TDataField* field, bool inherit) override
    {
        TLookupItem* own = nullptr;
        switch (field->ID) {
        case tfPublisher:
            own = Publisher;
            break;
        case tfSeries:
            own = Series;
            break;
        case tfFormat:
            own = Format;
            break;
        default:
            return TDataItem::GetValueAsLookupItem(field, inherit);
        }
        return inherit ? InheritLookupItem(field, own) : own;
    }
    // Only tfGenre has a reference list. Every other ID gives nullptr rather than the base class's
    // answer, so callers must check for null.
    TLookupItemRefList* GetLookupRefList(const TDataField* field, bool inherit) override
    {
        if (field->ID != tfGenre)
            return nullptr;
        return inherit ? InheritLookupRefList(field, &Genres) : &Genres;
    }
    // Both credit fields return the same Credits object.
    TCreditList* GetCreditList(const TDataField* field, bool inherit) override
    {
        if (field->ID != tfAuthor && field->ID != tfEditor)
            return nullptr;
        return inherit ? InheritCreditList(field, &Credits) : &Credits;
    }
    // The single-value fields simply overwrite their pointer and ignore mode and oldEntry. Genres
    // and Credits pass both on so they can add, replace or remove.
    void setValueAsLookupItem(const TDataField* field, TLookupItem* entry, int mode,
                              TLookupItem* oldEntry) override
    {
        switch (field->ID) {
        case tfPublisher:
            Publisher = entry;
            break;
        case tfSeries:
            Series = entry;
            break;
        case tfFormat:
            Format = entry;
            break;
        case tfGenre:
            Genres.SetEntry(entry, oldEntry, mode);
            break;
        case tfAuthor:
        case tfEditor:
            Credits.SetCredit(field->ID, entry, mode, oldEntry);
            break;
        default:
            TDataItem::setValueAsLookupItem(field, entry, mode, oldEntry);
        }
    }
    // Two items count as the same when their titles match; no other field is compared.
    bool SameAs(TDataItem* other) override
    {
        auto* item = dynamic_cast<TTestItem*>(other);
        return item && item->Title == Title;
    }
    std::unique_ptr<TDataItem> CreateNew(TDataObject* parent, TDataObject* container) const override
    {
        return std::make_unique<TTestItem>(parent, container);
    }
    // IDs are gathered recursively, so grandchildren are included too.
    void AddIDsTo(QSet<qint32>& ids) const override
    {
        TDataItem::AddIDsTo(ids);
        Credits.AddIDsTo(ids);
        for (const TTestItem* child : Children)
            child->AddIDsTo(ids);
    }
    // When FailWrite is set, the throw comes before anything has been written for this item.
    void Write(TValueWriter& writer) override
    {
        if (FailWrite)
            throw EStreamWrite("no space left");
        TDataItem::Write(writer);
        writer.WriteScrambled(Title);
        // Each entry is written as its ID, or -1 for none. The order Publisher, Series, Format
        // must match the pairs in Read.
        for (TLookupItem* entry : {Publisher, Series, Format})
            writer.WriteInteger(entry ? entry->GetID() : -1);
        Genres.Write(writer);
        Credits.Write(writer, GetRoot());
        WriteThumbnail(writer);
    }
    void Read(TValueReader& reader, int formatVersion, int dataVersion) override
    {
        TDataItem::Read(reader, formatVersion, dataVersion);
        Title = reader.ReadScrambled();
        TRootItem* root = GetRoot();
        // Each ID is looked up in the list the root links to that field ID, in the same order it
        // was written.
        for (auto [field, entry] :
             {std::pair{tfPublisher, &Publisher}, {tfSeries, &Series}, {tfFormat, &Format}})
            *entry =
                static_cast<TLookupItem*>(root->LookupListForFieldID(field)->FindByID(reader.ReadInteger()));
        Genres.Read(reader, formatVersion, dataVersion);
        Credits.Read(reader, GetRoot());
        ReadThumbnail(reader);
    }
};

class TTestItemList : public TMainDataList {
public:
    using TMainDataList::TMainDataList;
    // The item has the list as both parent and container and is added before it is returned.
    TDataItem* NewItem() override
    {
        auto* item = new TTestItem(this, this);
        Add(item);
        return item;
    }
    // This unchecked cast holds because NewItem only ever creates TTestItem.
    TTestItem* Item(int i) const { return static_cast<TTestItem*>(Items(i)); }
};

class TTestRoot : public TRootItem {
public:
    TLookupList Genres{this, this};
    TURLLookupList Publishers{this, this};
    TSortLookupList Series{this, this};
    TYearLookupList Formats{this, this};  // a list with built-in entries
    TPersonLookupList Persons{this, this};

    QString TypeName() const override { return QStringLiteral("Test"); }
    TTestItemList& List() const { return static_cast<TTestItemList&>(*Items); }
    TTestItem* AddItem(const QString& title)
    {
        auto* item = static_cast<TTestItem*>(Items->NewItem());
        item->Title = title;
        return item;
    }
    TDataField* Field(int id) const { return FieldByID(id); }

    // Items are freed in the destructor body, while the lookup lists they point into are still
    // alive; members are destroyed only after the body ends.
    ~TTestRoot() override { Items->FreeAll(); }

protected:
    // List() and AddItem rely on this: their static casts need Items to be a TTestItemList.
    std::unique_ptr<TMainDataList> CreateItems() override
    {
        return std::make_unique<TTestItemList>(this, this);
    }
    std::unique_ptr<TMetaInfo> CreateMetaInfo() override
    {
        auto meta = TRootItem::CreateMetaInfo();
        const TItemKinds kinds = Kinds({ikMain, ikChild});
        auto& fields = meta->Fields;
        fields.AddField(std::make_unique<TStringDataField>(tfTitle, "Title", kinds, 1, 1, 200, true));
        fields.AddField(std::make_unique<TLookupDataField>(tfGenre, "Genre", kinds, 1, 1, 100, true, 0));
        fields.AddField(
            std::make_unique<TURLLookupDataField>(tfPublisher, "Publisher", kinds, 1, 1, 100, true, 1));
        fields.AddField(
            std::make_unique<TSortLookupDataField>(tfSeries, "Series", kinds, 1, 1, 100, false, 1));
        fields.AddField(std::make_unique<TLookupDataField>(tfFormat, "Format", kinds, 1, 1, 100, false, 1));
        fields.AddField(std::make_unique<TCreditDataField>(tfAuthor, "Author", kinds, 1, 150, true, 0));
        fields.AddField(std::make_unique<TCreditDataField>(tfEditor, "Editor", kinds, 1, 150, false, 0));
        // Each row ties a key and a caption to a lookup list and to the field IDs it serves.
        // Persons serves both credit fields.
        auto row = [&](int key, const char* caption, TLookupList& list, QList<int> ids) {
            meta->LookupLists.Add(new TLookupListInfo(&meta->LookupLists, key, caption, &list, ids, 0));
        };
        row(1, "Genre", Genres, {tfGenre});
        row(2, "Publisher", Publishers, {tfPublisher});
        row(3, "Series", Series, {tfSeries});
        row(4, "Format", Formats, {tfFormat});
        row(5, "Person", Persons, {tfAuthor, tfEditor});
        return meta;
    }
};

// Installs a recording messenger for the test's lifetime.
class TMessagesFixture : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    // The messenger is cleared in TearDown, so the global pointer never outlives the Messages
    // member.
    void SetUp() override { SetMessenger(&Messages); }
    void TearDown() override { SetMessenger(nullptr); }
    QString Path(const QString& name) const { return Dir.filePath(name); }
};

// A 32x32 picture with a recognisable pattern.
inline QImage TestPicture(QRgb colour)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(colour);
    // This single pixel differs from the fill, so a stored picture can be told apart from a plain
    // colour block.
    picture.setPixel(3, 5, qRgb(1, 2, 3));
    return picture;
}
