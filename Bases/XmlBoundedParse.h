#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>

namespace Vesk {

// One parse of a document by libxml2's tree parser, held to XmlReader's bounds from inside the parse: the parser's
// own callbacks count what it builds, and the parser is stopped the moment a bound is passed, so what is counted is
// what the parser reads, whatever bytes it was given. See XmlReader for the bounds. One parse, one thread.
class XmlBoundedParse {
public:
    // Where the parser's bytes come from, handed over in pieces as the parser asks for them.
    class Source {
    public:
        virtual ~Source() = default;
        // Up to length bytes into to; their count, 0 at the end, -1 on an error.
        virtual int Read(char* to, int length) = 0;
    };

    XmlBoundedParse();
    ~XmlBoundedParse();
    XmlBoundedParse(const XmlBoundedParse&) = delete;
    XmlBoundedParse& operator=(const XmlBoundedParse&) = delete;

    // The document, the caller's to free; null when the parser failed or was stopped.
    xmlDoc* Parse(Source& source, const char* url);

private:
    static XmlBoundedParse& Of(void* context);
    static int OnRead(void* parse, char* to, int length);
    static void OnError(void* context, xmlErrorPtr error);
    static void OnStartDocument(void* context);
    static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*);
    static void OnEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*);
    static void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                               const xmlChar** attributes);
    static void OnEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void OnText(void* context, const xmlChar* text, int length);
    static void OnCharacterSection(void* context, const xmlChar* text, int length);
    static void OnComment(void* context, const xmlChar* text);
    static void OnInstruction(void* context, const xmlChar* target, const xmlChar* data);
    static void OnReference(void* context, const xmlChar* name);

    void Refuse();
    // Counts nodes about to be built; false, with the parser stopped, when a bound is passed.
    bool Add(std::size_t nodes);
    // False, with the parser stopped, when the names passed their bound.
    bool NamesWithin();
    // Between two callbacks only the start tag being read grows: its attributes and the names they bring.
    bool TagWithin() const;
    bool EncodingAccepted() const;

    xmlParserCtxtPtr m_context;
    // The tree builder's own callbacks, which the counting ones hand on to.
    xmlSAXHandler m_builder{};
    Source* m_source = nullptr;
    std::size_t m_nodes = 0;
    // Elements open: the one being started is refused beyond XmlReader::MaxDepth.
    std::size_t m_depth = 0;
    // Text handed over in pieces becomes one node until something else comes between.
    bool m_inText = false;
    bool m_refused = false;
};

} // namespace Vesk
