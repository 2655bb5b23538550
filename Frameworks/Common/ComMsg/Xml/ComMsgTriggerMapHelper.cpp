/*
 * Reads and writes Guid-keyed maps of names, 32-bit values and 16-bit values as lists of item
 * elements. The three public Read and Write overloads each forward to one template, ReadItems or
 * WriteItems. Overload resolution on the value type then picks the Parse or Print that converts a
 * single value. Adding a value type therefore needs one Parse, one Print and the two forwarding
 * overloads.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgTriggerMapHelper.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;

void Parse(const std::string& text, std::string& value) {
    value = text;
}

void Parse(const std::string& text, unsigned int& value) {
    // Narrowed by static_cast, so a result of -1 becomes 4294967295 here and 65535 for unsigned
    // short.
    value = static_cast<unsigned int>(Helper::ToInt(text));
}

void Parse(const std::string& text, unsigned short& value) {
    value = static_cast<unsigned short>(Helper::ToInt(text));
}

void Print(XmlWriter& writer, const char* name, const std::string& value) {
    writer.WriteAttribute(name, value);
}

void Print(XmlWriter& writer, const char* name, unsigned int value) {
    writer.WriteAttribute(name, value);
}

void Print(XmlWriter& writer, const char* name, unsigned short value) {
    // Widened to int so the value is written as a number.
    writer.WriteAttribute(name, static_cast<int>(value));
}

template <class Value>
void ReadItems(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName, const char* valueName,
               std::map<Guid, Value>& map) {
    Helper::ForEachChild(reader, root, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        // Both are fresh for each item, so attributes never carry over from a previous item.
        // Value{} makes numbers 0 and strings empty, and an item without Id is stored under
        // GuidNone.
        Guid id = GuidNone;
        Value value{};
        Helper::ForEachAttribute(reader, item,
                                 [&](XmlReader::Attribute*, const std::string& attr, const std::string& text) {
                                     if (attr == ComMsgTriggerMapHelper::IdAttribute)
                                         Helper::ToGuid(text, id);
                                     else if (attr == valueName)
                                         Parse(text, value);
                                 });
        // operator[] inserts or replaces. The map is not cleared, so entries already in it whose
        // identifier no item mentions stay.
        map[id] = value;
    });
}

template <class Value>
void WriteItems(VeskXmlWriter& writer, const char* itemName, const char* valueName, const std::map<Guid, Value>& map) {
    for (const auto& [id, value] : map) {
        XmlElementScope item(writer, itemName);
        // An item whose element cannot be opened is skipped and gets no attributes.
        if (!item)
            continue;
        // The identifier is written in Helper::GuidForm and read back in ReadItems through
        // Helper::ToGuid.
        writer.WriteAttribute(ComMsgTriggerMapHelper::IdAttribute, id, Helper::GuidForm);
        Print(writer, valueName, value);
    }
}

} // namespace

void ComMsgTriggerMapHelper::Read(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName,
                                  const char* valueName, std::map<Guid, std::string>& map) {
    ReadItems(reader, root, itemName, valueName, map);
}

void ComMsgTriggerMapHelper::Read(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName,
                                  const char* valueName, std::map<Guid, unsigned int>& map) {
    ReadItems(reader, root, itemName, valueName, map);
}

void ComMsgTriggerMapHelper::Read(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName,
                                  const char* valueName, std::map<Guid, unsigned short>& map) {
    ReadItems(reader, root, itemName, valueName, map);
}

void ComMsgTriggerMapHelper::Write(VeskXmlWriter& writer, const char* itemName, const char* valueName,
                                   const std::map<Guid, std::string>& map) {
    WriteItems(writer, itemName, valueName, map);
}

void ComMsgTriggerMapHelper::Write(VeskXmlWriter& writer, const char* itemName, const char* valueName,
                                   const std::map<Guid, unsigned int>& map) {
    WriteItems(writer, itemName, valueName, map);
}

void ComMsgTriggerMapHelper::Write(VeskXmlWriter& writer, const char* itemName, const char* valueName,
                                   const std::map<Guid, unsigned short>& map) {
    WriteItems(writer, itemName, valueName, map);
}

} // namespace Vesk
