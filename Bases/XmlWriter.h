#pragma once

#include "Bases/Guid.h"

#include <memory>
#include <string>

namespace Vesk {

// Writes one XML document at a time into memory through libxml2's text
// writer, taking names and texts in the locale's character set. Numbers are
// written the same under every locale. A writer belongs to one thread at a time.
class XmlWriter {
public:
    XmlWriter();
    virtual ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Starts a document with the XML declaration; fails while one is open or
    // for an encoding that cannot be written (the writer stays idle).
    virtual bool BeginDocument(const std::string& encoding);
    // Closes every open element and ends the document; the bytes stay readable.
    virtual bool EndDocument();
    virtual void Close();

    // Every write fails when no document is open.
    bool BeginElement(const std::string& name);
    bool EndElement();
    bool WriteElement(const std::string& name, const std::string& text);
    bool WriteComment(const std::string& text);

    bool WriteElementEntity(const std::string& name, const std::string& text);
    bool WriteEntity(const std::string& text);
    bool WriteAttribute(const std::string& name, const std::string& text);

    // Value texts: int and unsigned int as the signed decimal of their 32 bits,
    // unsigned long as the signed decimal of its low 32 bits, long long signed
    // and unsigned long long unsigned decimal, double with six decimals, a
    // Guid as ToString(form) (empty for the nil identifier).
    bool WriteElementEntity(const std::string& name, int value);
    bool WriteElementEntity(const std::string& name, unsigned int value);
    bool WriteElementEntity(const std::string& name, long long value);
    bool WriteElementEntity(const std::string& name, unsigned long long value);
    bool WriteElementEntity(const std::string& name, double value);
    bool WriteElementEntity(const std::string& name, unsigned long value);
    bool WriteElementEntity(const std::string& name, const Guid& value, int form);

    bool WriteEntity(int value);
    bool WriteEntity(unsigned int value);
    bool WriteEntity(long long value);
    bool WriteEntity(unsigned long long value);
    bool WriteEntity(double value);
    bool WriteEntity(unsigned long value);
    bool WriteEntity(const Guid& value, int form);

    bool WriteAttribute(const std::string& name, int value);
    bool WriteAttribute(const std::string& name, unsigned int value);
    bool WriteAttribute(const std::string& name, long long value);
    bool WriteAttribute(const std::string& name, unsigned long long value);
    bool WriteAttribute(const std::string& name, double value);
    bool WriteAttribute(const std::string& name, unsigned long value);
    bool WriteAttribute(const std::string& name, const Guid& value, int form);

    // Writes the finished bytes to the file (created or truncated).
    bool Save(const std::string& path);
    // The bytes, owned by the writer, valid until the next BeginDocument or
    // Close; null with len 0 when there are none.
    const char* GetXmlBuffer(unsigned long& len);
    // Whether the ended document is whole and XmlReader loads it: every name and text written to it was written
    // (none was refused for a character XML cannot carry or the locale's converter could not take), and it is within
    // the reader's bounds. Judged from what was counted while it was written; read back only for shapes the engine
    // does not write (see XmlDocumentTally). False while a document is open and when there is none.
    bool LoadsBack();

private:
    struct PrivateData;
    std::unique_ptr<PrivateData> m_private;
};

} // namespace Vesk
