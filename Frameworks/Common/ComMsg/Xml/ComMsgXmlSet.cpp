#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

using Helper = ComMsgCatalogHelper;

template <>
void ReadXmlSet<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::set<Guid>& set, const std::string& itemName,
                      const std::string& attrName) {
    Helper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        std::string attributeName;
        std::string value;
        if (!reader.GetAttribute(reader.GetFirstAttribute(item), attributeName, value) || attributeName != attrName)
            return;
        Guid id = GuidNone;
        Helper::ToGuid(value, id);
        set.insert(id);
    });
}

template <>
void WriteXmlSet<Guid>(VeskXmlWriter& writer, const std::set<Guid>& set, const std::string& listName,
                       const std::string& itemName, const std::string& attrName) {
    if (set.empty())
        return;
    XmlElementScope listElement(writer, listName);
    if (!listElement)
        return;
    for (const Guid& id : set) {
        XmlElementScope item(writer, itemName);
        if (item)
            writer.WriteAttribute(attrName, id, Helper::GuidForm);
    }
}

template <>
void ReadXmlMap<Guid, unsigned long>(VeskXmlReader& reader, XmlReader::Element* list,
                                     std::map<Guid, unsigned long>& map, const std::string& itemName,
                                     const std::string& keyAttrName, const std::string& valueAttrName) {
    Helper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        Guid key = GuidNone;
        unsigned long value = 0;
        bool keyFound = false;
        Helper::ForEachAttribute(reader, item,
                                 [&](XmlReader::Attribute*, const std::string& attribute, const std::string& text) {
                                     if (attribute == keyAttrName) {
                                         Helper::ToGuid(text, key);
                                         keyFound = true;
                                     } else if (attribute == valueAttrName) {
                                         value = Helper::ToULong(text);
                                     }
                                 });
        if (keyFound)
            map[key] = value;
    });
}

template <>
void WriteXmlMap<Guid, unsigned long>(VeskXmlWriter& writer, const std::map<Guid, unsigned long>& map,
                                      const std::string& listName, const std::string& itemName,
                                      const std::string& keyAttrName, const std::string& valueAttrName) {
    if (map.empty())
        return;
    XmlElementScope listElement(writer, listName);
    if (!listElement)
        return;
    for (const auto& [key, value] : map) {
        XmlElementScope item(writer, itemName);
        if (!item)
            continue;
        writer.WriteAttribute(keyAttrName, key, Helper::GuidForm);
        writer.WriteAttribute(valueAttrName, value);
    }
}

} // namespace Vesk
