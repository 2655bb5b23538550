/*
 * Reads, writes, compares and clears the recording schedule record, which holds a map of profiles
 * keyed by number and a list of schedules. Reading walks the record's children, hands ProfileList
 * to ReadProfiles and reads each Schedule of ScheduleList through a field table. Writing emits
 * ProfileList first, then ScheduleList. Profile bodies go through RecProfileHelper, and schedules
 * use the one ScheduleFields table for both directions, so the attribute names match.
 */
#include "Frameworks/Common/Configurations/CfgRecScheduleData.h"

#include "Frameworks/Common/ComMsg/Xml/RecProfileHelper.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* ProfileListElement = "ProfileList";
constexpr const char* ProfileElement = "Profile";
constexpr const char* ScheduleListElement = "ScheduleList";
constexpr const char* ScheduleElement = "Schedule";
constexpr const char* IdAttribute = "Id";

// The special-day fields are read and written here even though schedule equality ignores them.
constexpr auto ScheduleFields = [](auto& schedule, auto&& field) {
    field("ScheduleDayType", schedule.ScheduleDayType);
    field("SpecialDayY", schedule.SpecialDayY);
    field("SpecialDayM", schedule.SpecialDayM);
    field("SpecialDayD", schedule.SpecialDayD);
    field("TimeBegin", schedule.TimeBegin);
    field("TimeEnd", schedule.TimeEnd);
    field("ProfileId", schedule.ProfileId);
};

// The first profile of a number stays; a Profile without Id repeats the number before it (0 for the first) and is
// dropped with it.
void ReadProfiles(VeskXmlReader& reader, XmlReader::Element* list, std::map<unsigned long, RecProfile>& profiles) {
    // Declared outside the child walk so it survives from one Profile to the next. emplace leaves
    // an existing key untouched: Id=3, then a Profile without Id, gives the single entry 3 holding
    // the first body.
    unsigned long number = 0;
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != ProfileElement)
            return;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, item, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == IdAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, number);
            });
        RecProfile profile;
        RecProfileHelper::ReadXml(profile, reader, item);
        profiles.emplace(number, std::move(profile));
    });
}

} // namespace

// Two schedules that differ only in SpecialDayY, SpecialDayM or SpecialDayD compare equal, so
// Equals on the record reports no change for such an edit.
bool CfgRecScheduleData::RecSchedule::operator==(const RecSchedule& other) const {
    return ScheduleDayType == other.ScheduleDayType && TimeBegin == other.TimeBegin && TimeEnd == other.TimeEnd &&
           ProfileId == other.ProfileId;
}

void CfgRecScheduleData::Clear() {
    Profiles.clear();
    Schedules.clear();
}

bool CfgRecScheduleData::Equals(const CfgRecScheduleData& other) const {
    // std::list equality is element by element in order, so the same schedules listed in another
    // order compare unequal.
    return Profiles == other.Profiles && Schedules == other.Schedules;
}

// The walk ends at a child whose name cannot be read; what was read stays.
void CfgRecScheduleData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    // Nothing here empties the containers first. Schedules are appended, and a second ProfileList
    // adds only numbers not yet present.
    ComMsgCatalogHelper::ForEachChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == ProfileListElement) {
            ReadProfiles(reader, child, Profiles);
        } else if (name == ScheduleListElement) {
            ComMsgCatalogHelper::ForEachReadableChild(
                reader, child, [&](XmlReader::Element* item, const std::string& itemName) {
                    if (itemName != ScheduleElement)
                        return;
                    // Each schedule starts from the member defaults, so values from the previous
                    // schedule cannot carry over.
                    RecSchedule schedule;
                    CfgXmlHelper::ReadFields(reader, item, schedule, ScheduleFields);
                    Schedules.push_back(schedule);
                });
        }
    });
}

void CfgRecScheduleData::WriteContent(VeskXmlWriter& writer) const {
    {
        XmlElementScope list(writer, ProfileListElement);
        if (list) {
            // The map is ordered, so profiles are written by ascending number, each with its Id
            // ahead of the RecProfileHelper body.
            for (const auto& [number, profile] : Profiles) {
                XmlElementScope item(writer, ProfileElement);
                if (!item)
                    continue;
                CfgXmlHelper::WriteAttribute(writer, IdAttribute, number);
                RecProfileHelper::WriteXml(profile, writer);
            }
        }
    }
    XmlElementScope list(writer, ScheduleListElement);
    if (!list)
        return;
    for (const RecSchedule& schedule : Schedules) {
        XmlElementScope item(writer, ScheduleElement);
        if (item)
            CfgXmlHelper::WriteFields(writer, schedule, ScheduleFields);
    }
}

} // namespace Vesk
