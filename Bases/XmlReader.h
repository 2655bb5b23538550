#pragma once

#include "Bases/Guid.h"

#include <memory>
#include <string>

namespace Vesk {

// Reads one XML document at a time through libxml2's tree parser and hands
// out names and texts in the locale's character set. A reader belongs to one
// thread at a time.
//
// What a document may cost is bounded inside libxml2's own parse (XmlBoundedParse): the parser's callbacks count
// what it builds and it is stopped the moment a bound is passed, so no encoding, prefix or hashing trick makes the
// count differ from what it reads. Before the parse only the size is looked at: a file's size before a byte is read,
// a block's length. The parser itself refuses, besides malformed XML:
// - a document that declares no encoding, or that it would read through any converter but its own ASCII decoder:
//   engine documents are UTF-8 (US-ASCII is part of it); refused once the XML declaration is read;
// - a document type declaration, so no entity is ever declared, expanded or fetched;
// - a namespace declaration and, at the first one, any namespace error (a prefix but xml that none declares);
// - more than MaxAttributesPerElement attributes in one start tag: the parser compares each with every other one
//   before it hands the tag over, so this is looked at while the tag is read, and exactly once it is whole;
// - more than MaxNodes nodes: elements, attributes with their values (two each), runs of text, comments,
//   instructions and character sections; time and memory grow with them;
// - more than MaxNames names in its name table, which also keeps short values and texts: each name makes every
//   later look-up dearer;
// - more than MaxDepth levels of elements, the root's the first, counted as the elements start.
// Identifiers (xml:id) are not collected into a table. libxml2 also stops by itself at a text of more than ten
// million bytes, at names of more than 50,000 bytes and where it would hold more than ten million bytes of input at
// once (start tags with long values back to back).
//
// The fullest document the engine writes, the configuration of a recorder of 16 video inputs with a privacy grid of
// 44 x 36 blocks on each, holds 78,032 nodes and 530 names: a quarter of the bounds at most; it takes at most 0.07 s
// of CPU and 10 MB. Measured with bench_XmlReader (Release build, each read in a process of its own, CPU time user +
// system, on an 8-core x86-64 machine at a load average below 1), the costliest documents within the bounds are
// 160,000 empty elements each followed by a text that comes in three pieces (46 bytes, a character reference, 49
// bytes), which libxml2 grows to 290 bytes as they come: at most 0.43 s of CPU on any path, 87 MB of peak memory
// growth from memory or from a file, and through a session's stream parser (its buffer included, which grows by
// doubling) 88 MB when it is handed pieces of 64 KiB, 95 MB with pieces of 1,460 bytes and 103 MB with pieces of
// 100 bytes. Start tags of 255 or 256 attributes with values that fill the largest document take 56 MB, 73 MB
// through the stream parser. One node beyond the bound such a document is refused only at its end, after the same
// cost (0.47 s). The hostile shapes were refused within 0.01 s, within 0.1 s where the name bound stops them, within
// 0.16 s where the stream parser gathers them in small pieces first, and within 0.25 s where the node bound does. At
// a load average of 12 the same reads took up to three times the CPU.
//
// A read leaves nothing behind in libxml2's last error of the thread.
class XmlReader {
public:
    // Opaque handles into the loaded document, valid until Close.
    class Element;
    class Attribute;

    // The largest document Load reads, from memory or from a file (its size looked at before reading): as large as
    // a message body may be.
    static constexpr unsigned long LargestDocument = 16UL * 1024 * 1024;
    static constexpr unsigned long MaxAttributesPerElement = 256;
    static constexpr unsigned long MaxNodes = 320000;
    static constexpr unsigned long MaxNames = 16384;
    // Levels of elements, the root's the first.
    static constexpr unsigned long MaxDepth = 256;

    XmlReader();
    virtual ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    virtual Element* GetRootElement();

    // Fail when a document is loaded already, on a parse error, and for what
    // the parser refuses (above).
    bool Load(const std::string& path);
    bool Load(const void* bytes, unsigned long len);
    void Close();

    // The first child / next sibling that is an element; its name goes to
    // *name when name is not null. Null at the end, and when the name cannot
    // be converted (the walk stops there, and ConversionFailed says so).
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

    // True once a name or text of the loaded document could not be converted into the locale's character set by any
    // call above, until Close. The walks of the callers pass such a text over and leave its field as it was, so
    // whoever finishes a read refuses the document then: a text it held is never taken as empty.
    bool ConversionFailed() const;

private:
    struct PrivateData;
    std::unique_ptr<PrivateData> m_private;

    bool Opened();
};

} // namespace Vesk
