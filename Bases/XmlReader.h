#pragma once

#include "Bases/Guid.h"

#include <memory>
#include <string>

namespace Vesk {

// Reads one XML document at a time through libxml2's tree parser and hands
// out names and texts in the locale's character set. A reader belongs to one
// thread at a time.
class XmlReader {
public:
    // Opaque handles into the loaded document, valid until Close.
    class Element;
    class Attribute;

    // The largest file Load(path) reads, as large as a message body may be; its size is looked at before reading.
    static constexpr unsigned long LargestFile = 16UL * 1024 * 1024;

    // For tests: while one lives, loads on its thread skip the look-over and
    // go to the parser at once, so that the parser's own refusals are
    // reached as well. Counts the loads that did; nested, the inner one.
    class LookOverSkipped {
    public:
        LookOverSkipped();
        ~LookOverSkipped();
        LookOverSkipped(const LookOverSkipped&) = delete;
        LookOverSkipped& operator=(const LookOverSkipped&) = delete;
        int Loads() const { return m_loads; }

    private:
        friend class XmlReader;
        LookOverSkipped* m_outer;
        int m_loads = 0;
    };

    XmlReader();
    virtual ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    virtual Element* GetRootElement();

    // Fail when a document is loaded already, on a parse error, without an
    // encoding declaration or when the texts cannot be converted, and for
    // documents the engine never writes: see XmlShapeCheck. A document type
    // declaration is refused, so no entity is ever expanded.
    bool Load(const std::string& path);
    bool Load(const void* bytes, unsigned long len);
    void Close();

    // The first child / next sibling that is an element; its name goes to
    // *name when name is not null. Null at the end, and when the name cannot
    // be converted (the walk stops there).
    Element* ChildElement(Element* element, std::string* name);
    Element* NextElement(Element* element, std::string* name);
    bool GetElement(Element* element, std::string& name);
    // The element's text when its first child is a text node.
    bool GetEntity(Element* element, std::string& text);

    Attribute* GetFirstAttribute(Element* element);
    Attribute* NextAttribute(Attribute* attribute);
    // Each leaves name and value as they were when a text cannot be converted.
    bool GetAttribute(Attribute* attribute, std::string& name, std::string& value);
    // Decimal text as a signed 32-bit number, kept in 8 or 32 bits or widened
    // with its sign; text that is not a number gives 0.
    bool GetAttribute(Attribute* attribute, std::string& name, unsigned char& value);
    bool GetAttribute(Attribute* attribute, std::string& name, unsigned int& value);
    bool GetAttribute(Attribute* attribute, std::string& name, unsigned long& value);
    // Decimal text over the whole 64-bit range, for fields written in full
    // ("%llu"). A negative text, the 32-bit form of older writers, reads
    // sign-extended as above; a number beyond the range gives all bits set.
    bool GetAttribute(Attribute* attribute, std::string& name, unsigned long long& value);
    // The point is always "." whatever the locale.
    bool GetAttribute(Attribute* attribute, std::string& name, double& value);
    // An empty or nil text leaves value as it was; malformed text throws
    // std::runtime_error "invalid uuid string".
    bool GetAttribute(Attribute* attribute, std::string& name, Guid& value);

private:
    struct PrivateData;
    std::unique_ptr<PrivateData> m_private;

    bool Opened();
    bool Parse(const char* bytes, unsigned long len, const char* url);
};

} // namespace Vesk
