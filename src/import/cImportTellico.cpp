/*
 * Turns a Tellico collection into books. ReadTellico takes the XML straight from the bytes, or
 * from the "tellico.xml" entry when the bytes are a zip. It refuses a document without a tellico
 * root, one with entities of its own, one without a collection, and one whose collection type is
 * given and is neither 2 nor 5. It then walks the entry elements in order. Small helpers over
 * libxml2 find the first child element of a name, its trimmed text, or the values of a grouped
 * field. Each cover comes from a base64 image inside the XML or from the zip's "images/" folder
 * and is returned keyed by the book's address; notes and skipped entries go to the report.
 */
#include "import/cImportTellico.h"

#include "import/cZipReader.h"
#include "model/cXmlDocument.h"

#include <QFileInfo>
#include <libxml/tree.h>

namespace {

const QString XmlEntry = QStringLiteral("tellico.xml");
const QString ImageFolder = QStringLiteral("images/");

bool IsElement(xmlNode* node, const char* name)
{
    // Only element nodes match, so text or comment nodes never stand in for a field.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNode* Child(xmlNode* parent, const char* name)
{
    // A null parent yields null, so lookups can be chained. Only direct children are searched and
    // the first match wins, so later copies of a repeated element are ignored.
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child, name))
            return child;
    return nullptr;
}

QString Content(xmlNode* node)
{
    if (!node)
        return {};
    // xmlNodeGetContent joins the text of all descendants, so an element with child elements
    // yields their texts run together. The caller owns the returned buffer, which is freed right
    // after.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
    xmlFree(content);
    return text;
}

QString ChildText(xmlNode* entry, const char* name) { return Content(Child(entry, name)); }

// The values of a field of several values: <authors><author>..</author>..</authors>.
QStringList ChildTexts(xmlNode* entry, const char* group, const char* name)
{
    QStringList texts;
    // When the group element is absent the loop does nothing, and the fallback below takes a lone
    // element of the single name directly under the entry, e.g. <author> without <authors>. Empty
    // values are dropped in both cases.
    for (xmlNode* child = Child(entry, group) ? Child(entry, group)->children : nullptr; child;
         child = child->next)
        if (IsElement(child, name))
            if (const QString text = Content(child); !text.isEmpty())
                texts << text;
    // A field of one value in a collection that allows several is written alone.
    if (texts.isEmpty())
        if (const QString text = ChildText(entry, name); !text.isEmpty())
            texts << text;
    return texts;
}

QString Attribute(xmlNode* node, const char* name)
{
    // xmlGetProp gives null for a missing attribute, which reads as an empty string here.
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Only the exact texts "true" and "1" count; "yes", "True" or an absent element read as false.
bool Yes(const QString& text) { return text == QLatin1String("true") || text == QLatin1String("1"); }

}  // namespace

bool LooksLikeTellico(const QByteArray& bytes)
{
    // A zip counts only when it opens and holds the XML entry. A plain file counts when "<tellico"
    // appears in its first 4096 bytes, so a root placed after a longer prologue is not recognised.
    if (TZipReader::LooksLikeZip(bytes)) {
        TZipReader zip;
        return zip.Open(bytes, nullptr) && zip.Contains(XmlEntry);
    }
    return bytes.left(4096).contains("<tellico");
}

TTellicoResult ReadTellico(const QByteArray& bytes, TImportBuilder& builder, int shelvesField,
                           TImportReport& report)
{
    TTellicoResult result;
    // The zip stays open for the whole read because covers are taken from it inside the entry
    // loop.
    TZipReader zip;
    QByteArray xml = bytes;
    const bool zipped = TZipReader::LooksLikeZip(bytes);
    if (zipped) {
        QString error;
        std::optional<QByteArray> entry;
        // If Open fails, entry stays empty and error holds Open's message; otherwise the outcome
        // of Read decides.
        if (zip.Open(bytes, &error))
            entry = zip.Read(XmlEntry, &error);
        if (!entry) {
            result.Error = error;
            return result;
        }
        xml = *entry;
    }
    const TXmlDocument document = ParseXmlSafely(xml);
    // A null document gives a null root, so unparsable XML and a wrong root element share one
    // message.
    xmlNode* top = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!top || !IsElement(top, "tellico")) {
        result.Error = QStringLiteral("not a Tellico collection (its XML cannot be read)");
        return result;
    }
    // The document type declaration is accepted but never fetched; a document that declares entities
    // of its own is not read at all.
    if (document->intSubset && document->intSubset->entities) {
        result.Error =
            QStringLiteral("the XML declares entities of its own, which the program does not read");
        return result;
    }
    xmlNode* collection = Child(top, "collection");
    if (!collection) {
        result.Error = QStringLiteral("the Tellico file holds no collection");
        return result;
    }
    // A missing type attribute is accepted; any other value besides 2 and 5 is refused.
    if (const QString type = Attribute(collection, "type");
        !type.isEmpty() && type != QLatin1String("2") && type != QLatin1String("5")) {
        result.Error = QStringLiteral("the Tellico collection is not one of books");
        return result;
    }

    // Pictures inside the XML (a plain file), by their id.
    QHash<QString, QByteArray> embedded;
    // The outer loop runs at most once, because images is set to null after the first pass. Images
    // with no id, or whose content decodes to nothing, are dropped; a later duplicate id replaces
    // the earlier one.
    for (xmlNode* images = Child(collection, "images"); images; images = nullptr)
        for (xmlNode* image = images->children; image; image = image->next)
            if (IsElement(image, "image")) {
                const QString name = Attribute(image, "id");
                const QByteArray data = QByteArray::fromBase64(Content(image).toLatin1());
                if (!name.isEmpty() && !data.isEmpty())
                    embedded.insert(name, data);
            }

    // Every entry element is counted, skipped ones included, so "Entry 3" in a note means the
    // third entry of the collection.
    int number = 0;
    bool loans = false;
    for (xmlNode* entry = collection->children; entry; entry = entry->next) {
        if (!IsElement(entry, "entry"))
            continue;
        ++number;
        const QString title = ChildText(entry, "title");
        if (title.isEmpty()) {
            report.Skipped << TSkippedRow{number, QStringLiteral("the entry has no title")};
            continue;
        }
        QStringList notes;
        // The book is created only after the title check, so a skipped entry adds no book to the
        // builder.
        TBook& book = builder.NewBook();
        book.Main().Title = title;
        builder.Apply(book, bfSubTitle, ChildText(entry, "subtitle"), notes);
        // Each tuple gives the group element, the single element and the credit role. The int cast
        // lets the first tuple fix one type for the braced list.
        for (const auto& [group, name, role] : {std::tuple{"authors", "author", int(bfAuthor)},
                                                {"editors", "editor", int(bfEditor)},
                                                {"translators", "translator", int(bfTranslator)}})
            for (const QString& person : ChildTexts(entry, group, name))
                builder.AddCredit(book.Main(), role, person);
        for (const QString& genre : ChildTexts(entry, "genres", "genre"))
            builder.Apply(book, bfGenre, genre, notes);
        for (const QString& keyword : ChildTexts(entry, "keywords", "keyword"))
            builder.Apply(book, shelvesField, keyword, notes);
        // Only the first language is kept.
        if (const QStringList languages = ChildTexts(entry, "languages", "language"); !languages.isEmpty())
            builder.Apply(book, bfLanguage, languages.first(), notes);
        builder.Apply(book, bfPublisher, ChildText(entry, "publisher"), notes);
        builder.Apply(book, bfEdition, ChildText(entry, "edition"), notes);
        builder.Apply(book, bfPublicationDate, ChildText(entry, "pub_year"), notes);
        builder.Apply(book, bfOriginalDate, ChildText(entry, "cr_year"), notes);
        builder.Apply(book, bfISBN, ChildText(entry, "isbn"), notes);
        builder.Apply(book, bfLoCClassification, ChildText(entry, "lccn"), notes);
        builder.Apply(book, bfPages, ChildText(entry, "pages"), notes);
        builder.Apply(book, bfSeries, ChildText(entry, "series"), notes);
        builder.SetSeriesNumber(book, ChildText(entry, "series_num"));
        builder.Apply(book, bfCondition, ChildText(entry, "condition"), notes);
        builder.Apply(book, bfFormat, ChildText(entry, "binding"), notes);
        builder.Apply(book, bfPurchaseDate, ChildText(entry, "pur_date"), notes);
        builder.Apply(book, bfPurchasePrice, ChildText(entry, "pur_price"), notes);
        builder.Apply(book, bfNotes, ChildText(entry, "comments"), notes);
        builder.Apply(book, bfPlot, ChildText(entry, "plot"), notes);
        // ReadIt is always assigned, so an absent read element sets it to false.
        book.ReadIt = Yes(ChildText(entry, "read"));
        // Tellico rates with one to five stars.
        if (const std::optional<int> rating = ScaleRating(ChildText(entry, "rating"), TRatingScale::Stars))
            book.Main().Rating = *rating;
        // A loan only sets this flag; the single note after the loop keeps it from repeating per
        // entry.
        loans = loans || Yes(ChildText(entry, "loaned"));
        for (const QString& note : notes)
            report.Notes << QStringLiteral("Entry %1: %2").arg(number).arg(note);

        // The cover text is a key, looked up first among the embedded images by id and otherwise
        // under images/ in the zip. A plain XML file with no embedded match is noted without a
        // reason.
        const QString cover = ChildText(entry, "cover");
        if (cover.isEmpty())
            continue;
        // The picture's name is only looked up, never used as a path: the file it becomes is named
        // after its last part.
        const QString fileName = QFileInfo(cover).fileName();
        std::optional<QByteArray> data;
        QString error;
        if (embedded.contains(cover))
            data = embedded.value(cover);
        else if (zipped)
            data = zip.Read(ImageFolder + cover, &error);
        // A file name that is empty or starts with a dot is refused. For example, "dir/.x" gives
        // ".x", and the cover is then noted as missing even though its bytes were found.
        if (data && !fileName.isEmpty() && !fileName.startsWith(QLatin1Char('.')))
            result.Covers.insert(&book, TImportCover{fileName, *data});
        else
            report.Notes << QStringLiteral("Entry %1: the cover \"%2\" is not in the file%3")
                                .arg(number)
                                .arg(cover, error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error));
    }
    if (loans)
        report.Notes << QStringLiteral("Loans are not imported");
    // Error stays empty on success; skipped entries and notes are in the report, not the result.
    return result;
}
