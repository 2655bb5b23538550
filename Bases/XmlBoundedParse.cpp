#include "Bases/XmlBoundedParse.h"

#include "Bases/XmlReader.h"

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/encoding.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace Vesk {

namespace {

// The engine writes no log: parse errors become a failed load only. No network access for anything a document
// refers to.
constexpr int ParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;

// The parser keeps a start tag's attributes in a table of five entries each and grows it to twice what it needs;
// a table this large held a tag of at least twice the bound's attributes.
constexpr int AttributeTableEntries = 5;
constexpr int AttributeTableBeyondBound =
    4 * AttributeTableEntries * static_cast<int>(XmlReader::MaxAttributesPerElement);

// An attribute is two nodes of the tree: the attribute and the text of its value (also an empty one).
constexpr std::size_t NodesPerAttribute = 2;

} // namespace

XmlBoundedParse::XmlBoundedParse() : m_context(xmlNewParserCtxt()) {
    if (!m_context)
        return;
    m_builder = *m_context->sax;
    m_context->_private = this;
    xmlSAXHandler& sax = *m_context->sax;
    sax.serror = OnError;
    sax.startDocument = OnStartDocument;
    sax.internalSubset = OnDocumentType;
    sax.externalSubset = OnDocumentType;
    sax.entityDecl = OnEntity;
    sax.startElementNs = OnStartElement;
    sax.endElementNs = OnEndElement;
    sax.characters = OnText;
    sax.ignorableWhitespace = OnText;
    sax.cdataBlock = OnCharacterSection;
    sax.comment = OnComment;
    sax.processingInstruction = OnInstruction;
    sax.reference = OnReference;
    m_context->vctxt.error = nullptr;
    m_context->vctxt.warning = nullptr;
}

XmlBoundedParse::~XmlBoundedParse() {
    if (m_context)
        xmlFreeParserCtxt(m_context);
}

xmlDoc* XmlBoundedParse::Parse(Source& source, const char* url) {
    if (!m_context)
        return nullptr;
    m_source = &source;
    xmlDoc* doc = xmlCtxtReadIO(m_context, OnRead, nullptr, this, url, nullptr, ParseOptions);
    m_source = nullptr;
    // A stopped parser may still hand back what it built so far.
    if (doc && (m_refused || doc->intSubset || doc->extSubset)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    return doc;
}

XmlBoundedParse& XmlBoundedParse::Of(void* context) {
    return *static_cast<XmlBoundedParse*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Inside one start tag the parser calls nothing else until the whole tag is read, and it compares each attribute
// (and each namespace declared) with every other one before the element is handed over; but it asks for input every
// few kilobytes. So the tag's growth is looked at here: its attributes, and the names they bring, which also bound
// its namespaces (each declares a prefix of its own). Stopping the parser from inside its read would free the input
// being read: the read fails instead, and the parser stops at the end of what it holds.
int XmlBoundedParse::OnRead(void* state, char* to, int length) {
    XmlBoundedParse& parse = *static_cast<XmlBoundedParse*>(state);
    if (parse.m_refused || !parse.TagWithin() || !parse.m_source) {
        parse.m_refused = true;
        return -1;
    }
    return parse.m_source->Read(to, length);
}

bool XmlBoundedParse::TagWithin() const {
    return m_context->maxatts <= AttributeTableBeyondBound &&
           static_cast<std::size_t>(xmlDictSize(m_context->dict)) <= XmlReader::MaxNames;
}

// Fatal errors stop the parser; so does a namespace error, which libxml2 reports and reads on from, formatting a
// message with the whole name for every attribute that has it.
void XmlBoundedParse::OnError(void* context, xmlErrorPtr error) {
    if (error &&
        (error->level == XML_ERR_FATAL || error->code == XML_ERR_NO_MEMORY || error->domain == XML_FROM_NAMESPACE))
        Of(context).Refuse();
}

// Called once the XML declaration is read, before any markup after it.
void XmlBoundedParse::OnStartDocument(void* context) {
    XmlBoundedParse& parse = Of(context);
    if (!parse.EncodingAccepted())
        return parse.Refuse();
    // Identifiers (xml:id) are kept in a table of the document's that engine documents never use.
    parse.m_context->loadsubset |= XML_SKIP_IDS;
    parse.m_builder.startDocument(context);
}

// The document declares its encoding, and the parser reads it as UTF-8 itself or with its own ASCII decoder: the
// encodings of engine documents. Any other converter would make bytes the parser reads differ from the bytes given.
bool XmlBoundedParse::EncodingAccepted() const {
    const xmlParserInputPtr input = m_context->input;
    if (!input || (!m_context->encoding && !input->encoding))
        return false;
    const xmlCharEncodingHandler* decoder = input->buf ? input->buf->encoder : nullptr;
    return !decoder ||
           (decoder->name && (std::strcmp(decoder->name, "US-ASCII") == 0 || std::strcmp(decoder->name, "ASCII") == 0));
}

// Engine documents carry no document type, so none is read: no entity is ever declared, expanded or fetched.
void XmlBoundedParse::OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Of(context).Refuse();
}

void XmlBoundedParse::OnEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    Of(context).Refuse();
}

// Engine documents declare no namespace; without one, every prefix but xml is an error that stops the parser.
void XmlBoundedParse::OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                                     int namespaceCount, const xmlChar** namespaces, int attributeCount,
                                     int defaultedCount, const xmlChar** attributes) {
    XmlBoundedParse& parse = Of(context);
    parse.m_inText = false;
    if (namespaceCount != 0 || attributeCount < 0 ||
        static_cast<std::size_t>(attributeCount) > XmlReader::MaxAttributesPerElement ||
        parse.m_depth >= XmlReader::MaxDepth) {
        parse.Refuse();
        return;
    }
    if (!parse.Add(1 + NodesPerAttribute * static_cast<std::size_t>(attributeCount)))
        return;
    ++parse.m_depth;
    parse.m_builder.startElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                                   defaultedCount, attributes);
    // Short attribute values join the names.
    parse.NamesWithin();
}

void XmlBoundedParse::OnEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    XmlBoundedParse& parse = Of(context);
    parse.m_inText = false;
    if (parse.m_depth > 0)
        --parse.m_depth;
    parse.m_builder.endElementNs(context, localName, prefix, uri);
}

void XmlBoundedParse::OnText(void* context, const xmlChar* text, int length) {
    XmlBoundedParse& parse = Of(context);
    if (!parse.m_inText) {
        parse.m_inText = true;
        if (!parse.Add(1))
            return;
    }
    parse.m_builder.characters(context, text, length);
    // Short texts and runs of white space join the names.
    parse.NamesWithin();
}

void XmlBoundedParse::OnCharacterSection(void* context, const xmlChar* text, int length) {
    XmlBoundedParse& parse = Of(context);
    parse.m_inText = false;
    if (parse.Add(1))
        parse.m_builder.cdataBlock(context, text, length);
}

void XmlBoundedParse::OnComment(void* context, const xmlChar* text) {
    XmlBoundedParse& parse = Of(context);
    parse.m_inText = false;
    if (parse.Add(1))
        parse.m_builder.comment(context, text);
}

void XmlBoundedParse::OnInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    XmlBoundedParse& parse = Of(context);
    parse.m_inText = false;
    if (parse.Add(1))
        parse.m_builder.processingInstruction(context, target, data);
}

void XmlBoundedParse::OnReference(void* context, const xmlChar* name) {
    XmlBoundedParse& parse = Of(context);
    parse.m_inText = false;
    if (parse.Add(1))
        parse.m_builder.reference(context, name);
}

void XmlBoundedParse::Refuse() {
    m_refused = true;
    xmlStopParser(m_context);
}

bool XmlBoundedParse::Add(std::size_t nodes) {
    m_nodes += nodes;
    if (m_nodes > XmlReader::MaxNodes) {
        Refuse();
        return false;
    }
    return NamesWithin();
}

bool XmlBoundedParse::NamesWithin() {
    if (static_cast<std::size_t>(xmlDictSize(m_context->dict)) <= XmlReader::MaxNames)
        return true;
    Refuse();
    return false;
}

} // namespace Vesk
