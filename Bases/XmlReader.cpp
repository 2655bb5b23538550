/*
 * Loads one XML document through XmlBoundedParse, from a file or a memory block, and keeps the
 * resulting libxml2 tree in PrivateData. Elements and attributes are handed out as libxml2's own
 * node pointers under opaque types. Every name and text leaves through PrivateData::Decode, which
 * converts it from UTF-8 to the locale's codeset and records any failure until Close. Each parse
 * and each attribute read runs under a QuietScope. Load refuses while a document is held, so Close
 * must come between two loads, and every numeric GetAttribute reads through the string one.
 */
#include "Bases/XmlReader.h"

#include "Bases/Bases.h"
#include "Bases/CharsetConverter.h"
#include "Bases/XmlBoundedParse.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Vesk {

namespace {

constexpr size_t InitialBufferSize = 4096;
// The base name given to the parser for a document loaded from memory, where there is no path.
constexpr const char* MemoryBaseName = "noname.xml";
constexpr int DecimalBase = 10;

// A handle is the libxml2 structure itself, so any handle passed in must come from this reader's
// current document and is dead after Close.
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

// Walks the sibling chain from node on, passing over text, comments and other non-element nodes;
// null when no element is left.
xmlNode* FirstElementFrom(xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

// Like atoi, without its undefined behaviour for numbers out of range.
int DecimalToInt(const std::string& text) {
    // Text that is not a number gives 0. The long result is narrowed to int, and each caller then
    // narrows or widens that int.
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

// A block of memory, handed to the parser in pieces.
class MemorySource : public XmlBoundedParse::Source {
public:
    MemorySource(const char* bytes, unsigned long length) : m_at(bytes), m_left(length) {}

    int Read(char* to, int length) override {
        // A negative length reads nothing, and no more than what is left is ever copied, so the
        // block's end is never passed; 0 tells the parser the block is done.
        const unsigned long n = length < 0 ? 0 : std::min(m_left, static_cast<unsigned long>(length));
        std::memcpy(to, m_at, n);
        m_at += n;
        m_left -= n;
        return static_cast<int>(n);
    }

private:
    const char* m_at;
    unsigned long m_left;
};

// A regular file no larger than XmlReader::LargestDocument, its size taken before a byte is read; anything else (a
// folder, a pipe or a device, which would never end) does not open. Read in pieces as the parser asks, and never
// beyond that size, should the file grow meanwhile.
class FileSource : public XmlBoundedParse::Source {
public:
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer, so fstat can turn it away;
    // O_CLOEXEC keeps the descriptor out of child processes.
    explicit FileSource(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        struct stat st {};
        // An empty file is refused here as well, since st_size must be above zero.
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<unsigned long long>(st.st_size) <= XmlReader::LargestDocument)
            m_left = static_cast<unsigned long>(st.st_size);
        else
            Close();
    }
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool Opened() const { return m_fd >= 0; }

    int Read(char* to, int length) override {
        if (!Opened() || length < 0)
            return -1;
        // Bounded by the size taken at open: a file that grew since then is read only up to that
        // size, and 0 ends the parse.
        const std::size_t wanted = std::min(m_left, static_cast<unsigned long>(length));
        if (wanted == 0)
            return 0;
        ssize_t n = 0;
        // A read interrupted by a signal is tried again rather than failing the load.
        do
            n = ::read(m_fd, to, wanted);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return -1;
        // A short read is taken as it is; the parser asks again for the rest.
        m_left -= static_cast<unsigned long>(n);
        return static_cast<int>(n);
    }

private:
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    unsigned long m_left = 0;
};

void IgnoreGenericError(void*, const char*, ...) {}

void IgnoreStructuredError(void*, xmlErrorPtr) {}

// Keeps libxml2 off standard error while the reader works: the calling thread's error handlers are silenced and
// put back afterwards. Errors raised for a parser context go to that context's handler (XmlBoundedParse). libxml2
// also copies every error and warning into the thread's last error, text and all (a warning quotes a whole value,
// megabytes of it), where it would stay after the reader is gone: it is cleared on the way out.
class QuietScope {
public:
    QuietScope()
        : m_generic(xmlGenericError), m_genericContext(xmlGenericErrorContext), m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
        xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredError);
    }
    ~QuietScope() {
        xmlResetLastError();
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

} // namespace

// doc is non-null exactly while a document is loaded, and the converter is open exactly then.
struct XmlReader::PrivateData {
    xmlDoc* doc = nullptr;
    CharsetConverter decoder;
    // Sticky for the loaded document: a text it held could not be converted.
    bool conversionFailed = false;

    // A null text converts as an empty one. While no document is loaded this returns false without
    // setting the flag.
    bool Decode(const xmlChar* text, std::string& out) {
        if (!decoder.IsOpen())
            return false;
        if (decoder.Convert(text ? reinterpret_cast<const char*>(text) : "", out))
            return true;
        conversionFailed = true;
        return false;
    }

    // Takes ownership of the parsed tree. If the converter cannot open, the tree is freed at once
    // and the load fails, so no document is held without a converter.
    bool Accept(xmlDoc* parsed) {
        if (!parsed)
            return false;
        doc = parsed;
        // The parser hands out every name and text in UTF-8.
        if (!decoder.Open(CharsetConverter::LocaleCodeset(), "UTF-8")) {
            Release();
            return false;
        }
        decoder.Reserve(InitialBufferSize);
        return true;
    }

    // Can be called repeatedly. It also clears the flag, so ConversionFailed speaks only of the
    // document loaded since.
    void Release() {
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
        decoder.Close();
        decoder.ClearBuffer();
        conversionFailed = false;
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
    // Checked before the file is even opened, so a held document is never replaced or leaked.
    if (Opened())
        return false;
    FileSource file(path);
    if (!file.Opened())
        return false;
    // Declared before parse, so parse is destroyed first and anything libxml2 reports while it is
    // torn down is silenced too.
    const QuietScope quiet;
    XmlBoundedParse parse;
    return m_private->Accept(parse.Parse(file, path.c_str()));
}

bool XmlReader::Load(const void* bytes, unsigned long len) {
    // A zero length or one above LargestDocument is refused before any parse, like a file's size
    // in FileSource.
    if (Opened() || !bytes || len == 0 || len > LargestDocument)
        return false;
    MemorySource memory(static_cast<const char*>(bytes), len);
    const QuietScope quiet;
    XmlBoundedParse parse;
    return m_private->Accept(parse.Parse(memory, MemoryBaseName));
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
    // A name that cannot be converted makes this return null even though a child exists, so the
    // caller's walk stops and the flag is set.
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
    // Only the first child counts: in "<a><!--x-->text</a>" the first child is a comment, and a
    // CDATA section is not a text node either, so both give false.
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
    // Needs the document, since xmlNodeListGetString takes it.
    if (!attribute || !Opened())
        return false;
    xmlAttr* attr = AsAttr(attribute);
    std::string decodedName;
    if (!m_private->Decode(attr->name, decodedName))
        return false;
    std::string decodedValue;
    // An attribute without children reads as an empty value. Otherwise xmlNodeListGetString joins
    // the value's nodes, expanding entity references (the 1), under its own QuietScope because
    // this runs outside any parse.
    if (attr->children) {
        const QuietScope quiet;
        xmlChar* raw = xmlNodeListGetString(m_private->doc, attr->children, 1);
        const bool ok = m_private->Decode(raw, decodedValue);
        // Freed before the check, so a failed conversion does not leak the joined string.
        xmlFree(raw);
        if (!ok)
            return false;
    }
    // Swapped in only after both texts converted, which leaves the caller's name and value
    // untouched on any failure.
    name.swap(decodedName);
    value.swap(decodedValue);
    return true;
}

bool XmlReader::GetAttribute(Attribute* attribute, std::string& name, unsigned char& value) {
    std::string text;
    if (!GetAttribute(attribute, name, text))
        return false;
    // Keeps the low 8 bits: "300" gives 44, and "-1" gives 255.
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
    // Widened through long so the sign extends: "-1" gives -1 and then every bit set.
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
    // Made once, on the first call, and shared by every reader; C++ makes the initialisation of a
    // function-local static thread-safe.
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

bool XmlReader::ConversionFailed() const {
    return m_private->conversionFailed;
}

} // namespace Vesk
