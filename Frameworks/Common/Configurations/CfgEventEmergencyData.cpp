/*
 * Reads and writes category 17 records as three Guid sets. Each set is a list element whose items
 * carry an Id attribute. EmergencySets names each member with its list and item names once, and
 * ReadContent and WriteContent both walk that one table, so the two directions cannot drift apart.
 */
#include "Frameworks/Common/Configurations/CfgEventEmergencyData.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* IdAttribute = "Id";

// Each set: member, list element, item element.
constexpr auto EmergencySets = [](auto& data, auto&& set) {
    set(data.Motions, "Motions", "VideoIn");
    set(data.AlarmIns, "AlarmIns", "AlarmIn");
    set(data.VideoLosses, "VideoLosses", "VideoIn");
};

} // namespace

void CfgEventEmergencyData::Clear() {
    Motions.clear();
    AlarmIns.clear();
    VideoLosses.clear();
}

bool CfgEventEmergencyData::Equals(const CfgEventEmergencyData& other) const {
    return Motions == other.Motions && AlarmIns == other.AlarmIns && VideoLosses == other.VideoLosses;
}

void CfgEventEmergencyData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        // Every child is checked against all three list names. Motions and VideoLosses share the
        // item name VideoIn, so only the list element tells them apart. A repeated list merges
        // into its set without duplicates.
        EmergencySets(*this, [&](std::set<Guid>& set, const char* listName, const char* itemName) {
            if (name == listName)
                ReadXmlSet<Guid>(reader, child, set, itemName, IdAttribute);
        });
    });
}

void CfgEventEmergencyData::WriteContent(VeskXmlWriter& writer) const {
    // The sets are written in table order: Motions, AlarmIns, VideoLosses. Because *this is const
    // here, the generic lambda hands over const sets.
    EmergencySets(*this, [&](const std::set<Guid>& set, const char* listName, const char* itemName) {
        WriteXmlSet<Guid>(writer, set, listName, itemName, IdAttribute);
    });
}

} // namespace Vesk
