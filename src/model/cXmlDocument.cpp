/*
 * Frees, writes and parses libxml2 documents. XmlDocumentText walks the tree recursively with
 * TXmlTextWriter, appending to one QByteArray with the escaping that AppendEscapedXml also gives
 * TXmlTextStream. Both parse functions read the input as UTF-8 with the same options, one through
 * a fresh context and one through a kept one.
 */
#include "model/cXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <new>

void TXmlDocFree::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }

namespace {

// Writes the tree straight into one buffer: the documents of large collections are hundreds of
// megabytes, and libxml2's own writer copies them several times over.
class TXmlTextWriter {
public:
    TXmlTextWriter(QByteArray& out, bool indent) : Out(out), Indent(indent) {}

    // Only processing instructions, the doctype name and elements at the top level are written,
    // each with a line feed after it; any other node, such as a comment, is skipped without one.
    void Document(xmlDoc* doc)
    {
        Out += "<?xml version=\"1.0\"?>\n";
        for (xmlNode* node = doc->children; node; node = node->next) {
            if (node->type == XML_PI_NODE)
                Out += "<?" + Text(node->name) + ' ' + Text(node->content) + "?>";
            else if (node->type == XML_DTD_NODE)
                Out += "<!DOCTYPE " + Text(node->name) + '>';
            else if (node->type == XML_ELEMENT_NODE)
                Element(node, 0);
            else
                continue;
            Out += '\n';
        }
    }

    void Element(xmlNode* node, int depth)
    {
        Out += '<';
        Out += reinterpret_cast<const char*>(node->name);
        for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            Out += ' ';
            Out += reinterpret_cast<const char*>(attribute->name);
            Out += "=\"";
            // The value comes from the attribute's first child node; an attribute without one is
            // written as an empty value.
            if (attribute->children)
                Escaped(attribute->children->content, true);
            Out += '"';
        }
        // No child nodes at all gives <a/>; an element whose only child is empty text gives
        // <a></a>.
        if (!node->children) {
            Out += "/>";
            return;
        }
        Out += '>';
        // Line breaks go only inside elements that hold nothing but elements, so text and mixed
        // content keep every character as it was.
        const bool layout = Indent && OnlyElements(node);
        for (xmlNode* child = node->children; child; child = child->next) {
            if (layout)
                NewLine(depth + 1);
            if (child->type == XML_ELEMENT_NODE)
                Element(child, depth + 1);
            else if (child->type == XML_TEXT_NODE)
                Escaped(child->content, false);
        }
        if (layout)
            NewLine(depth);
        Out += "</";
        Out += reinterpret_cast<const char*>(node->name);
        Out += '>';
    }

    void NewLine(int depth)
    {
        Out += '\n';
        // For example, depth 2 gives four spaces.
        Out.append(2 * depth, ' ');
    }

private:
    static QByteArray Text(const xmlChar* text) { return QByteArray(reinterpret_cast<const char*>(text)); }

    void Escaped(const xmlChar* text, bool attribute)
    {
        AppendEscapedXml(Out, reinterpret_cast<const char*>(text), attribute);
    }

    static bool OnlyElements(const xmlNode* node)
    {
        for (const xmlNode* child = node->children; child; child = child->next)
            if (child->type != XML_ELEMENT_NODE)
                return false;
        return true;
    }

    QByteArray& Out;
    bool Indent;
};

}  // namespace

namespace {

// Copies the text in runs between characters that need a reference: "a<b" appends "a", then
// "&lt;", then "b" after the loop. A null text appends nothing. A carriage return always becomes a
// reference, and so do tab and line feed in attributes, since XML readers would otherwise turn
// them into a line feed or spaces.
template <typename TOut>
void AppendEscaped(TOut& out, const char* text, bool attribute)
{
    const char* run = text;
    for (const char* p = run; p && *p; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\r':
            entity = "&#13;";
            break;
        case '"':
            entity = attribute ? "&quot;" : nullptr;
            break;
        case '\t':
            entity = attribute ? "&#9;" : nullptr;
            break;
        case '\n':
            entity = attribute ? "&#10;" : nullptr;
            break;
        default:
            break;
        }
        if (!entity)
            continue;
        out.append(run, p - run);
        out += entity;
        run = p + 1;
    }
    if (run)
        out.append(run);
}

}  // namespace

void AppendEscapedXml(QByteArray& out, const char* text, bool attribute)
{
    AppendEscaped(out, text, attribute);
}

void AppendEscapedXml(std::string& out, const char* text, bool attribute)
{
    AppendEscaped(out, text, attribute);
}

QByteArray XmlDocumentText(xmlDoc* doc, bool indent)
{
    QByteArray text;
    TXmlTextWriter(text, indent).Document(doc);
    return text;
}

namespace {
// No network access and no printed errors or warnings; neither XML_PARSE_NOENT nor
// XML_PARSE_DTDLOAD is among them.
constexpr int SafeOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

TXmlDocument ParseXmlSafely(const QByteArray& text)
{
    return TXmlDocument(xmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8", SafeOptions));
}

TXmlParser::TXmlParser() : FContext(xmlNewParserCtxt())
{
    // A context libxml2 could not make becomes std::bad_alloc, so Parse always has one.
    if (!FContext)
        throw std::bad_alloc();
}

TXmlParser::~TXmlParser() { xmlFreeParserCtxt(FContext); }

TXmlDocument TXmlParser::Parse(const QByteArray& text)
{
    return TXmlDocument(
        xmlCtxtReadMemory(FContext, text.constData(), int(text.size()), nullptr, "UTF-8", SafeOptions));
}
