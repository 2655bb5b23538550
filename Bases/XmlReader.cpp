#include "Bases/XmlReader.h"

#include "Bases/Bases.h"
#include "Bases/CharsetConverter.h"
#include "Bases/XmlShapeCheck.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <vector>

namespace Vesk {

namespace {

constexpr size_t InitialBufferSize = 4096;
constexpr const char* MemoryBaseName = "noname.xml";
// The engine writes no log: parse errors become a failed load only. No
// network access for anything a document refers to.
constexpr int ParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;
constexpr unsigned long LargestDocument = static_cast<unsigned long>(std::numeric_limits<int>::max());
constexpr int DecimalBase = 10;

xmlNode* AsNode(XmlReader::Element* element) {
    return reinterpret_cast<xmlNode*>(element);
}

XmlReader::Element* AsElement(xmlNode* node) {
    return reinterpret_cast<XmlReader::Element*>(node);
}

xmlAttr* AsAttr(XmlReader::Attribute* attribute) {
    return reinterpret_cast<xmlAttr*>(attribute);
}

XmlReader::Attribute* AsAttribute(xmlAttr* attr) {
    return reinterpret_cast<XmlReader::Attribute*>(attr);
}

xmlNode* FirstElementFrom(xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

// Like atoi, without its undefined behaviour for numbers out of range.
int DecimalToInt(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, DecimalBase));
}

// Numbers in documents always use "."; the process locale may use ",".
class CNumericLocale {
public:
    CNumericLocale() : m_locale(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {}
    ~CNumericLocale() {
        if (m_locale)
            freelocale(m_locale);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

    double ToDouble(const std::string& text) const {
        return m_locale ? strtod_l(text.c_str(), nullptr, m_locale) : std::strtod(text.c_str(), nullptr);
    }

private:
    locale_t m_locale;
};

// The whole of a regular file no larger than XmlReader::LargestFile, its size taken before a byte is read; false for
// anything else (a folder, a pipe or a device, which would never end).
bool ReadWholeFile(const std::string& path, std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<unsigned long long>(st.st_size) <= XmlReader::LargestFile;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                ok = false;
        }
    }
    ::close(fd);
    return ok;
}

void IgnoreGenericError(void*, const char*, ...) {}

void IgnoreStructuredError(void*, xmlErrorPtr) {}

// Keeps libxml2 off standard error while the reader works: the calling thread's error handlers are silenced and
// put back afterwards. Errors raised for a parser context go to that context's handler (ParseState).
class QuietScope {
public:
    QuietScope()
        : m_generic(xmlGenericError), m_genericContext(xmlGenericErrorContext), m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
        xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredError);
    }
    ~QuietScope() {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

// One parse: the parser stops at the first fatal error, at a document type declaration and when it runs out of
// memory (a text node too large for it), and any of these fails the load, also where libxml2 would hand back the
// part of the document read so far.
class ParseState {
public:
    ParseState() : m_context(xmlNewParserCtxt()) {
        if (!m_context)
            return;
        m_context->_private = this;
        m_context->sax->serror = OnError;
        m_context->sax->internalSubset = OnDocumentType;
        m_context->sax->externalSubset = OnDocumentType;
        m_context->sax->entityDecl = OnEntity;
        m_context->vctxt.error = nullptr;
        m_context->vctxt.warning = nullptr;
    }
    ~ParseState() {
        if (m_context)
            xmlFreeParserCtxt(m_context);
    }
    ParseState(const ParseState&) = delete;
    ParseState& operator=(const ParseState&) = delete;

    xmlDoc* Parse(const char* bytes, int length, const char* url) {
        if (!m_context)
            return nullptr;
        xmlDoc* doc = xmlCtxtReadMemory(m_context, bytes, length, url, nullptr, ParseOptions);
        if (doc && (m_refused || doc->intSubset || doc->extSubset)) {
            xmlFreeDoc(doc);
            doc = nullptr;
        }
        return doc;
    }

private:
    static ParseState& Of(void* context) {
        return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    static void Refuse(void* context) {
        Of(context).m_refused = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }

    static void OnError(void* context, xmlErrorPtr error) {
        if (error && (error->level == XML_ERR_FATAL || error->code == XML_ERR_NO_MEMORY))
            Refuse(context);
    }

    static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) { Refuse(context); }

    static void OnEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        Refuse(context);
    }

    xmlParserCtxtPtr m_context;
    bool m_refused = false;
};

thread_local XmlReader::LookOverSkipped* lookOverSkipped = nullptr;

} // namespace

XmlReader::LookOverSkipped::LookOverSkipped() : m_outer(lookOverSkipped) {
    lookOverSkipped = this;
}

XmlReader::LookOverSkipped::~LookOverSkipped() {
    lookOverSkipped = m_outer;
}

struct XmlReader::PrivateData {
    xmlDoc* doc = nullptr;
    CharsetConverter decoder;

    bool Decode(const xmlChar* text, std::string& out) {
        if (!decoder.IsOpen())
            return false;
        return decoder.Convert(text ? reinterpret_cast<const char*>(text) : "", out);
    }

    bool Accept(xmlDoc* parsed) {
        if (!parsed)
            return false;
        doc = parsed;
        // The parser hands out every name and text in UTF-8 whatever the
        // document declares; a document must declare its encoding.
        if (!doc->encoding || !decoder.Open(CharsetConverter::LocaleCodeset(), "UTF-8")) {
            Release();
            return false;
        }
        decoder.Reserve(InitialBufferSize);
        return true;
    }

    void Release() {
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
        decoder.Close();
        decoder.ClearBuffer();
    }
};

XmlReader::XmlReader() : m_private(new PrivateData) {
    XmlLibraryReady();
}

XmlReader::~XmlReader() {
    Close();
}

bool XmlReader::Opened() {
    return m_private->doc != nullptr;
}

bool XmlReader::Load(const std::string& path) {
    if (Opened())
        return false;
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    return Parse(bytes.data(), bytes.size(), path.c_str());
}

bool XmlReader::Load(const void* bytes, unsigned long len) {
    if (Opened() || !bytes)
        return false;
    return Parse(static_cast<const char*>(bytes), len, MemoryBaseName);
}

bool XmlReader::Parse(const char* bytes, unsigned long len, const char* url) {
    if (len == 0 || len > LargestDocument)
        return false;
    if (lookOverSkipped)
        ++lookOverSkipped->m_loads;
    else if (!XmlShapeCheck::Admit(bytes, len))
        return false;
    const QuietScope quiet;
    ParseState parse;
    return m_private->Accept(parse.Parse(bytes, static_cast<int>(len), url));
}

void XmlReader::Close() {
    m_private->Release();
}

XmlReader::Element* XmlReader::GetRootElement() {
    if (!Opened())
        return nullptr;
    return AsElement(xmlDocGetRootElement(m_private->doc));
}

XmlReader::Element* XmlReader::ChildElement(Element* element, std::string* name) {
    if (!element)
        return nullptr;
    xmlNode* child = FirstElementFrom(AsNode(element)->children);
    if (child && name && !GetElement(AsElement(child), *name))
        return nullptr;
    return AsElement(child);
}

XmlReader::Element* XmlReader::NextElement(Element* element, std::string* name) {
    if (!element)
        return nullptr;
    xmlNode* next = FirstElementFrom(AsNode(element)->next);
    if (next && name && !GetElement(AsElement(next), *name))
        return nullptr;
    return AsElement(next);
}

bool XmlReader::GetElement(Element* element, std::string& name) {
    if (!element)
        return false;
    return m_private->Decode(AsNode(element)->name, name);
}

bool XmlReader::GetEntity(Element* element, std::string& text) {
    if (!element)
        return false;
    const xmlNode* first = AsNode(element)->children;
    if (!first || first->type != XML_TEXT_NODE)
        return false;
    return m_private->Decode(first->content, text);
}

XmlReader::Attribute* XmlReader::GetFirstAttribute(Element* element) {
    if (!element)
        return nullptr;
    return AsAttribute(AsNode(element)->properties);
}

XmlReader::Attribute* XmlReader::NextAttribute(Attribute* attribute) {
    if (!attribute)
        return nullptr;
    return AsAttribute(AsAttr(attribute)->next);
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, std::string& value) {
    if (!attribute || !Opened())
        return false;
    xmlAttr* attr = AsAttr(attribute);
    std::string decodedName;
    if (!m_private->Decode(attr->name, decodedName))
        return false;
    std::string decodedValue;
    if (attr->children) {
        const QuietScope quiet;
        xmlChar* raw = xmlNodeListGetString(m_private->doc, attr->children, 1);
        const bool ok = m_private->Decode(raw, decodedValue);
        xmlFree(raw);
        if (!ok)
            return false;
    }
    name.swap(decodedName);
    value.swap(decodedValue);
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, unsigned char& value) {
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    value = static_cast<unsigned char>(DecimalToInt(text));
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, unsigned int& value) {
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    value = static_cast<unsigned int>(DecimalToInt(text));
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, unsigned long& value) {
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    value = static_cast<unsigned long>(static_cast<long>(DecimalToInt(text)));
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, unsigned long long& value) {
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    // strtoull negates a leading minus in unsigned arithmetic, which is the sign extension of the 32-bit form.
    value = std::strtoull(text.c_str(), nullptr, DecimalBase);
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, double& value) {
    static const CNumericLocale numeric;
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    value = numeric.ToDouble(text);
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, Guid& value) {
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    value.FromString(text);
    return true;
}

} // namespace Vesk
