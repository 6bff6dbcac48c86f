/*
 * Reads the collection XML and builds it, either as a libxml2 tree or as text written at once. The
 * readers walk child lists and decode element text with DecodeWebText. Each builder first asks
 * TXmlTextStream::Of whether its node belongs to a stream and, if so, lets the stream write
 * instead of making libxml2 nodes. A stream keeps a stack of open elements whose start tags stay
 * unfinished, so attributes can still follow, until a child writes '>' or closing writes '/>'.
 */
#include "model/cXmlUtil.h"

#include "model/cWebText.h"
#include "model/cXmlDocument.h"

#include <libxml/tree.h>

#include <string>

namespace {

bool IsNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

// Depth first in document order; node itself is never compared, and a null node gives nullptr.
xmlNode* FindDescendant(xmlNode* node, const char* name)
{
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (IsNamed(child, name))
            return child;
        if (xmlNode* found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

// XML 1.0's Char: tab, line feed, carriage return and the ranges that leave out other controls,
// surrogates, U+FFFE and U+FFFF.
bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

xmlNode* XmlFindElement(xmlNode* node, const char* name) { return FindDescendant(node, name); }

QList<xmlNode*> XmlChildElements(xmlNode* node, const char* name)
{
    QList<xmlNode*> elements;
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (IsNamed(child, name))
            elements << child;
    return elements;
}

QString XmlElementText(xmlNode* node, const char* name)
{
    xmlNode* element = FindDescendant(node, name);
    if (!element)
        return {};
    xmlChar* content = xmlNodeGetContent(element);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return DecodeWebText(text);
}

xmlNode* XmlAddElement(xmlNode* parent, const char* name)
{
    if (TXmlTextStream* stream = TXmlTextStream::Of(parent))
        return stream->AddElement(parent, name);
    // Documents that carry a dictionary share their element names instead of copying each one.
    return xmlAddChild(parent, xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr));
}

namespace {

// The text as UTF-8 without the characters XML does not allow, in a buffer reused between calls.
const std::string& XmlUtf8(const QString& text)
{
    // Shared by every call, so the returned reference holds only until the next one.
    static std::string buffer;
    // Room for the worst case: a unit below U+10000 takes at most three bytes, and a surrogate
    // pair takes four for its two units.
    buffer.resize(size_t(text.size()) * 3);
    char* out = buffer.data();
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end) {
        char32_t c = p->unicode();
        ++p;
        if (c < 0x80 && c >= 0x20) {  // the usual case, allowed as it is
            *out++ = char(c);
            continue;
        }
        // A surrogate without its partner stays a surrogate value, which AllowedInXml drops.
        if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), p->unicode());
            ++p;
        }
        if (!AllowedInXml(c))
            continue;
        // For example, U+00E9: 0xC0 | (0xE9 >> 6) gives 0xC3, and 0x80 | (0xE9 & 0x3F) gives 0xA9.
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {  // two UTF-16 units made four bytes: within the room of six
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    buffer.resize(size_t(out - buffer.data()));
    return buffer;
}

}  // namespace

void XmlAddText(xmlNode* parent, const char* name, const QString& text)
{
    // Emptiness counts after the characters XML cannot hold are gone.
    const std::string& utf8 = XmlUtf8(text);
    if (utf8.empty())
        return;
    if (TXmlTextStream* stream = TXmlTextStream::Of(parent))
        return stream->AddText(parent, name, utf8);
    xmlNode* element = XmlAddElement(parent, name);
    xmlAddChild(element, xmlNewDocTextLen(parent->doc, BAD_CAST utf8.data(), int(utf8.size())));
}

void XmlSetAttribute(xmlNode* node, const char* name, const QString& value)
{
    if (TXmlTextStream* stream = TXmlTextStream::Of(node))
        return stream->SetAttribute(node, name, value);
    xmlSetProp(node, BAD_CAST name, BAD_CAST XmlUtf8(value).c_str());
}

// ---------------------------------------------------------------------------------------------------
// TXmlTextStream

namespace {
char StreamMarker;
}

// The document is a zeroed xmlDoc made with new, so the destructor frees it with delete; _private
// leads back to the stream.
TXmlTextStream::TXmlTextStream(std::string& out, bool indent) : FOut(out), FIndent(indent), FDoc(new xmlDoc{})
{
    FDoc->_private = this;
    FDoc->psvi = &StreamMarker;
}

TXmlTextStream::~TXmlTextStream()
{
    Close();
    for (xmlNode* node : FAll)
        delete node;
    delete FDoc;
}

TXmlTextStream* TXmlTextStream::Of(const xmlNode* node)
{
    return node && node->doc && node->doc->psvi == &StreamMarker
               ? static_cast<TXmlTextStream*>(node->doc->_private)
               : nullptr;
}

xmlNode* TXmlTextStream::Start(const char* name, int depth)
{
    xmlNode* node = nullptr;
    // Because nodes are reused, a node handed out earlier may stand for a later element once its
    // own element has closed.
    if (FFree.empty()) {
        node = new xmlNode{};
        FAll.push_back(node);
    } else {
        node = FFree.back();
        FFree.pop_back();
    }
    node->doc = FDoc;
    node->name = BAD_CAST name;
    // The depth is kept in extra; AddElement and AddText indent children one level deeper from it.
    node->extra = static_cast<unsigned short>(depth);
    if (FIndent)
        NewLine(depth);
    // No '>' yet, so attributes can follow; EnterParent or CloseTop finishes the tag.
    FOut += '<';
    FOut += name;
    FOpen.push_back({node, false});
    return node;
}

xmlNode* TXmlTextStream::Open(const char* name, int depth) { return Start(name, depth); }

void TXmlTextStream::Close()
{
    while (!FOpen.empty())
        CloseTop();
}

void TXmlTextStream::NewLine(int depth)
{
    FOut += '\n';
    FOut.append(2 * depth, ' ');
}

void TXmlTextStream::CloseTop()
{
    const TOpen top = FOpen.back();
    FOpen.pop_back();
    if (!top.HasChildren) {
        FOut += "/>";
    } else {
        if (FIndent)
            NewLine(top.Node->extra);
        FOut += "</";
        FOut += reinterpret_cast<const char*>(top.Node->name);
        FOut += '>';
    }
    FFree.push_back(top.Node);
}

// Elements opened after parent, such as a previous sibling, close first; this is why elements must
// come in document order.
void TXmlTextStream::EnterParent(xmlNode* parent)
{
    while (!FOpen.empty() && FOpen.back().Node != parent)
        CloseTop();
    if (!FOpen.empty() && !FOpen.back().HasChildren) {
        FOpen.back().HasChildren = true;
        FOut += '>';
    }
}

xmlNode* TXmlTextStream::AddElement(xmlNode* parent, const char* name)
{
    EnterParent(parent);
    return Start(name, parent->extra + 1);
}

void TXmlTextStream::AddText(xmlNode* parent, const char* name, const std::string& utf8)
{
    EnterParent(parent);
    if (FIndent)
        NewLine(parent->extra + 1);
    FOut += '<';
    FOut += name;
    FOut += '>';
    AppendEscapedXml(FOut, utf8.c_str(), false);
    FOut += "</";
    FOut += name;
    FOut += '>';
}

void TXmlTextStream::AddCachedElement(xmlNode* parent, const char* name, const void* key,
                                      const std::function<void(xmlNode*)>& write)
{
    xmlNode* element = AddElement(parent, name);
    // The depth is part of the key because the indentation inside the saved text depends on it.
    const auto id = std::make_pair(key, int(element->extra));
    if (const auto found = FCached.find(id); found != FCached.end()) {
        // The saved attributes and content follow the new start tag, and HasChildren decides
        // whether CloseTop later writes '/>' or an end tag.
        FOut += found->second.Text;
        FOpen.back().HasChildren = found->second.HasChildren;
        return;
    }
    const size_t start = FOut.size();
    write(element);
    // Closes what write opened inside the element, leaving the element open so the saved text,
    // taken after '<name', never holds its end tag.
    while (FOpen.back().Node != element)
        CloseTop();
    FCached.emplace(id, TCached{FOut.substr(start), FOpen.back().HasChildren});
}

void TXmlTextStream::SetAttribute(xmlNode* node, const char* name, const QString& value)
{
    // Appended at the current end of the text, so it belongs right after its element is opened,
    // before any child or text.
    FOut += ' ';
    FOut += name;
    FOut += "=\"";
    AppendEscapedXml(FOut, XmlUtf8(value).c_str(), true);
    FOut += '"';
    (void)node;
}
