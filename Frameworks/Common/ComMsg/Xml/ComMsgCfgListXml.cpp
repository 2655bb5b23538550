/*
 * Converts configuration records and category numbers to Cfg elements and back. Writing nests each
 * record as Cfg (Category) / XmlData / Configuration (Version) with the record's own XML inside.
 * Reading gets the Category through CategoryOf and walks down the nesting through RecordElement.
 * It then asks the factory for a record of that category and lets the record read itself. Each
 * record read ends up owned by the caller's list, and a Category of 0, including a missing one, is
 * never read into a list or set.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgCfgListXml.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"
#include "Platform/Configuration/CfgData.h"
#include "Platform/Configuration/CfgDataFactory.h"
#include "Platform/Configuration/CfgXmlWriter.h"

#include <memory>
#include <string>

namespace Vesk {

namespace {

constexpr const char* CategoryAttribute = "Category";
constexpr const char* XmlDataElement = "XmlData";
// RecordElement turns away a Configuration whose Version reads as any other value, including one
// with no Version attribute at all.
constexpr int ConfigurationVersion = 1;

// Category text as atoi reads it, widened with its sign.
unsigned long CategoryOf(VeskXmlReader& reader, XmlReader::Element* cfg) {
    // Stays 0 when there is no Category attribute, which both readers treat as no category; when
    // there are several, the last one wins.
    unsigned long category = 0;
    ComMsgXmlHelper::ForEachAttribute(reader, cfg, [&category](const std::string& name, const std::string& value) {
        if (name == CategoryAttribute)
            category = static_cast<unsigned long>(static_cast<long>(ComMsgXmlHelper::ToInt(value)));
    });
    return category;
}

// The record element of a Cfg: the first child of Configuration, which must be the first child of XmlData, the
// first child of Cfg, with Version 1. Null when any of that is missing.
XmlReader::Element* RecordElement(VeskXmlReader& reader, XmlReader::Element* cfg, bool& wellFormed) {
    // Cleared first, so every early return reports the Cfg as malformed.
    wellFormed = false;
    std::string name;
    XmlReader::Element* xmlData = reader.ChildElement(cfg, &name);
    if (!xmlData || name != XmlDataElement)
        return nullptr;
    XmlReader::Element* configuration = reader.ChildElement(xmlData, &name);
    if (!configuration || name != CfgXmlWriter::ConfigurationElement)
        return nullptr;
    int version = 0;
    ComMsgXmlHelper::ForEachAttribute(reader, configuration,
                                      [&version](const std::string& attribute, const std::string& value) {
                                          if (attribute == CfgXmlWriter::VersionAttribute)
                                              version = ComMsgXmlHelper::ToInt(value);
                                      });
    if (version != ConfigurationVersion)
        return nullptr;
    // Counts as well formed even when Configuration has no child: the element returned is then
    // null, and ReadRecords makes a record and drops it.
    wellFormed = true;
    return reader.ChildElement(configuration, nullptr);
}

} // namespace

void ComMsgCfgListXml::WriteRecords(VeskXmlWriter& writer, const std::list<CfgData*>& records) {
    for (CfgData* record : records) {
        // Null records and Cfg elements that cannot be opened are skipped; each EndElement below
        // pairs with a BeginElement that succeeded, so the nesting stays balanced.
        if (!record || !writer.BeginElement(CfgElement))
            continue;
        writer.WriteAttribute(CategoryAttribute, record->GetCategory());
        if (writer.BeginElement(XmlDataElement)) {
            if (writer.BeginElement(CfgXmlWriter::ConfigurationElement)) {
                // Version goes onto Configuration while it is the open element, before the record
                // writes its own XML inside it.
                writer.WriteAttribute(CfgXmlWriter::VersionAttribute, CfgXmlWriter::Version);
                record->WriteXml(writer);
                writer.EndElement();
            }
            writer.EndElement();
        }
        writer.EndElement();
    }
}

void ComMsgCfgListXml::ReadRecords(VeskXmlReader& reader, XmlReader::Element* element, CfgDataFactory* factory,
                                   std::list<CfgData*>& records) {
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* cfg) {
        if (name != CfgElement)
            return;
        const unsigned long category = CategoryOf(reader, cfg);
        // Checked before the nesting, so a Cfg without a usable Category is dropped whatever it
        // holds.
        if (category == 0)
            return;
        bool wellFormed = false;
        XmlReader::Element* recordElement = RecordElement(reader, cfg, wellFormed);
        if (!wellFormed || !factory)
            return;
        // Held by unique_ptr so the record is freed if ReadXml or push_back throws.
        std::unique_ptr<CfgData> record(factory->NewCfgData(category));
        if (!record || !recordElement)
            return;
        record->ReadXml(reader, recordElement);
        records.push_back(record.get());
        // Released only after push_back succeeded; from here the list alone holds the pointer.
        record.release();
    });
}

void ComMsgCfgListXml::WriteCategories(VeskXmlWriter& writer, const std::set<unsigned long>& categories) {
    // A std::set iterates in ascending order, so the Cfg elements come out sorted by category, one
    // per distinct value.
    for (unsigned long category : categories) {
        if (!writer.BeginElement(CfgElement))
            continue;
        writer.WriteAttribute(CategoryAttribute, category);
        writer.EndElement();
    }
}

void ComMsgCfgListXml::ReadCategory(VeskXmlReader& reader, XmlReader::Element* cfg,
                                    std::set<unsigned long>& categories) {
    const unsigned long category = CategoryOf(reader, cfg);
    if (category != 0)
        categories.insert(category);
}

} // namespace Vesk
