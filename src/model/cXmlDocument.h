#pragma once
// An owned libxml2 document and its serialisation as UTF-8 text.

#include <QByteArray>
#include <memory>
#include <string>

struct _xmlDoc;
typedef struct _xmlDoc xmlDoc;
struct _xmlParserCtxt;
typedef struct _xmlParserCtxt xmlParserCtxt;

struct TXmlDocFree {
    void operator()(xmlDoc* doc) const;
};
using TXmlDocument = std::unique_ptr<xmlDoc, TXmlDocFree>;

// The document as UTF-8 text, starting with the declaration <?xml version="1.0"?>.
QByteArray XmlDocumentText(xmlDoc* doc, bool indent = true);
// Appends UTF-8 text with the characters XML reserves replaced by references; in an attribute value
// also the quote, tab and line feed, so that a reader gives them back unchanged.
void AppendEscapedXml(QByteArray& out, const char* text, bool attribute);
void AppendEscapedXml(std::string& out, const char* text, bool attribute);
// Parses untrusted XML: no DTD loading, no external entities, no network; nullptr when not well-formed.
TXmlDocument ParseXmlSafely(const QByteArray& text);
// Parses as ParseXmlSafely does, one document after another on one thread: the parser keeps its buffers
// and its dictionary, which the documents share, instead of making them anew for each small document.
class TXmlParser {
public:
    TXmlParser();
    ~TXmlParser();
    TXmlParser(const TXmlParser&) = delete;
    TXmlParser& operator=(const TXmlParser&) = delete;

    TXmlDocument Parse(const QByteArray& text);

private:
    xmlParserCtxt* FContext;
};
