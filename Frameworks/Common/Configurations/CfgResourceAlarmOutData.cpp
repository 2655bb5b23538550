/*
 * Reads, writes, compares and clears the alarm-output map. Items are AlarmOut elements keyed by
 * their Id attribute through the shared keyed-item helpers. Each entry's Name and DwellTime go
 * through one field table used for both reading and writing.
 */
#include "Frameworks/Common/Configurations/CfgResourceAlarmOutData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* ItemElement = "AlarmOut";
constexpr const char* IdAttribute = "Id";

constexpr auto EntryFields = [](auto& entry, auto&& field) {
    field("Name", entry.Name);
    field("DwellTime", entry.DwellTime);
};

} // namespace

// Both fields count, so a changed dwell time alone makes Equals report a difference.
bool CfgResourceAlarmOutData::AlarmOut::operator==(const AlarmOut& other) const {
    return Name == other.Name && DwellTime == other.DwellTime;
}

void CfgResourceAlarmOutData::Clear() {
    AlarmOuts.clear();
}

bool CfgResourceAlarmOutData::Equals(const CfgResourceAlarmOutData& other) const {
    return AlarmOuts == other.AlarmOuts;
}

// The first entry of a key stays; an item without a usable Id repeats the key before it and is dropped.
void CfgResourceAlarmOutData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadKeyedItems(
        reader, element, AlarmOuts, ItemElement, IdAttribute, true,
        [&](XmlReader::Element* item, AlarmOut& entry) { CfgXmlHelper::ReadFields(reader, item, entry, EntryFields); });
}

void CfgResourceAlarmOutData::WriteContent(VeskXmlWriter& writer) const {
    // The map order writes outputs by ascending identifier, with Name and DwellTime after the Id.
    CfgXmlHelper::WriteKeyedItems(writer, AlarmOuts, ItemElement, IdAttribute, [&](const AlarmOut& entry) {
        CfgXmlHelper::WriteFields(writer, entry, EntryFields);
    });
}

} // namespace Vesk
