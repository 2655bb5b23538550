#include "Frameworks/Common/Configurations/CfgXmlDeque.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

template <>
void ReadXmlDeque<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::deque<Guid>& entries,
                        const std::string& itemName, const std::string& attrName) {
    Guid id = GuidNone;
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        std::string attributeName;
        std::string value;
        if (!reader.GetAttribute(reader.GetFirstAttribute(item), attributeName, value) || attributeName != attrName)
            return;
        ComMsgCatalogHelper::ToGuid(value, id);
        entries.push_back(id);
    });
}

template <>
void WriteXmlDeque<Guid>(VeskXmlWriter& writer, const std::deque<Guid>& entries, const std::string& listName,
                         const std::string& itemName, const std::string& attrName) {
    if (entries.empty())
        return;
    XmlElementScope listElement(writer, listName);
    if (!listElement)
        return;
    for (const Guid& id : entries) {
        XmlElementScope item(writer, itemName);
        if (item)
            writer.WriteAttribute(attrName, id, ComMsgCatalogHelper::GuidForm);
    }
}

} // namespace Vesk
