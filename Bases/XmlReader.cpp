#include "Bases/XmlReader.h"

#include "Bases/Bases.h"
#include "Bases/CharsetConverter.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace Vesk {

namespace {

constexpr size_t InitialBufferSize = 4096;
constexpr const char* MemoryBaseName = "noname.xml";
// The engine writes no log: parse errors become a failed load only. No
// network access for anything a document refers to.
constexpr int ParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;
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

} // namespace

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
    return m_private->Accept(xmlReadFile(path.c_str(), nullptr, ParseOptions));
}

bool XmlReader::Load(const void* bytes, unsigned long len) {
    if (Opened() || !bytes || len == 0 || len > static_cast<unsigned long>(std::numeric_limits<int>::max()))
        return false;
    return m_private->Accept(
        xmlReadMemory(static_cast<const char*>(bytes), static_cast<int>(len), MemoryBaseName, nullptr, ParseOptions));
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
