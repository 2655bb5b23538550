#pragma once

#include "Bases/XmlReader.h"

#include <string>

namespace Vesk {

class CfgXmlReader;
class CfgXmlWriter;
class VeskXmlReader;
class VeskXmlWriter;

// Base of every configuration record: one record per category, kept in a configuration document of its own or
// carried inside a message. Load and Save answer 0 for success and 1 for failure. A record belongs to one thread at
// a time.
class CfgData {
public:
    explicit CfgData(unsigned long category);
    virtual ~CfgData();

    unsigned long GetCategory() const;

    // Clear, then read the document. A failed load leaves the record empty or partly read, except for a document
    // holding a name or text that the locale's character set cannot hold (XmlReader::ConversionFailed), which fails
    // the load and leaves the record as it was, so that no later Save writes it back without that text.
    virtual int Load(const std::string& path);
    virtual int Load(unsigned char* data, unsigned long length);
    // A record whose WriteXml fails is not saved: the file, or the caller's variables, stay as they were; nor is one
    // whose document XmlReader would refuse (beyond its bounds) or that lacks a text the writer could not carry (see
    // XmlWriter::LoadsBack), so what is saved loads back whole. The file is replaced whole or not at all: a failed
    // write leaves the previous file as it was.
    virtual int Save(const std::string& path);
    // On success data is a new array, freed by the caller with delete[].
    virtual int Save(unsigned char*& data, unsigned long& length);

    // The record's class name and ".xml".
    virtual void GetFileName(std::string& name) const = 0;
    // Non-zero when other, a record of the same class, holds equal content.
    virtual int Test(const CfgData& other) const = 0;
    // Clears target, a record of the same class, and copies this record's content into it.
    virtual void Clone(CfgData& target) const = 0;
    // A new empty record of the same class, owned by the caller.
    virtual CfgData* NewCfgData() const = 0;
    virtual void InitFactoryDefault() = 0;
    virtual void Clear() = 0;
    // Reads the content from the record's element, adding to what the record holds; 0 on success, 1 on failure.
    // May throw on malformed texts: Load turns that into a failure.
    virtual int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) = 0;
    // Writes the record's element; 0 on success.
    virtual int WriteXml(VeskXmlWriter& writer) = 0;

private:
    int ReadDocument(CfgXmlReader& reader);
    bool WriteDocument(CfgXmlWriter& writer);

    unsigned long m_category;
};

} // namespace Vesk
