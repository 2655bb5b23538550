#include "Frameworks/Common/Configurations/CfgSystemDateTimeData.h"

#include "Bases/String.h"
#include "Bases/Time.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStringHelper.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

#include <cwchar>
#include <exception>
#include <string>

namespace Vesk {

namespace {

constexpr const char* TimeServerListElement = "TimeServerList";
constexpr const char* TimeServerElement = "TimeServer";
constexpr const char* NameAttribute = "Name";
constexpr const char* TimeZoneElement = "TimeZone";
constexpr const char* StandardNameAttribute = "StandardName";
constexpr const char* DaylightNameAttribute = "DaylightName";

constexpr auto SyncFields = [](auto& data, auto&& field) {
    field("TimeSyncAfterBooting", data.TimeSyncAfterBooting);
    field("TimeSyncSchedule", data.TimeSyncSchedule);
    field("TimeSyncScheduleInterval", data.TimeSyncScheduleInterval);
};

// The nine members of a transition date, each as prefix + member name.
template <class Date, class Field> void DateFields(const std::string& prefix, Date& date, Field&& field) {
    field(prefix + "nYear", date.nYear);
    field(prefix + "nMonth", date.nMonth);
    field(prefix + "nDayOfWeek", date.nDayOfWeek);
    field(prefix + "nDay", date.nDay);
    field(prefix + "nHour", date.nHour);
    field(prefix + "nMinute", date.nMinute);
    field(prefix + "nSecond", date.nSecond);
    field(prefix + "nMilliseconds", date.nMilliseconds);
    field(prefix + "nDst", date.nDst);
}

// Every member of a zone in writing order: numbers through field(name, member), the wide names through
// name(attribute, member).
template <class Zone, class Field, class Name> void ZoneFields(Zone& zone, Field&& field, Name&& name) {
    field("Bias", zone.Bias);
    name(StandardNameAttribute, zone.StandardName);
    DateFields("StandardDate_", zone.StandardDate, field);
    field("StandardBias", zone.StandardBias);
    name(DaylightNameAttribute, zone.DaylightName);
    DateFields("DaylightDate_", zone.DaylightDate, field);
    field("DaylightBias", zone.DaylightBias);
}

// The narrow text of a wide name up to its terminator; empty when the locale cannot hold it.
template <size_t N> std::string NameText(const wchar_t (&name)[N]) {
    try {
        return wcs_to_tcs(std::wstring(name, wcsnlen(name, N)), std::locale());
    } catch (const std::exception&) {
        return std::string();
    }
}

// The names are written too, so that a zone survives a save and a load whole; the reader has always taken them.
void WriteZone(VeskXmlWriter& writer, const TimeZone& zone) {
    ZoneFields(
        zone,
        [&writer](const std::string& name, const auto& member) { CfgXmlHelper::WriteAttribute(writer, name, member); },
        [&writer](const char* name, const auto& member) {
            CfgXmlHelper::WriteAttribute(writer, name, NameText(member));
        });
}

// A name that cannot be converted throws; a longer one is cut to its field.
void ReadZone(VeskXmlReader& reader, XmlReader::Element* element, TimeZone& zone) {
    ComMsgCatalogHelper::ForEachAttribute(
        reader, element, [&](XmlReader::Attribute* attribute, const std::string& name, const std::string& value) {
            ZoneFields(
                zone,
                [&](const std::string& fieldName, auto& member) {
                    if (name == fieldName)
                        CfgXmlHelper::ReadAttribute(reader, attribute, member);
                },
                [&](const char* nameAttribute, auto& member) {
                    if (name == nameAttribute)
                        ComMsgStringHelper::ValueToWideString(value, member);
                });
        });
    if (zone.Bias <= CfgSystemDateTimeData::LargestLookedUpBias)
        GetTimeZone(zone);
}

} // namespace

CfgSystemDateTimeData::CfgSystemDateTimeData() : Zone() {
    GetTimeZone(Zone);
}

void CfgSystemDateTimeData::Clone(CfgData& target) const {
    auto* that = dynamic_cast<CfgSystemDateTimeData*>(&target);
    if (!that)
        return;
    const TimeZone kept = that->Zone;
    CfgDataTemplate::Clone(target);
    that->Zone = kept;
}

void CfgSystemDateTimeData::Clear() {
    TimeServers.clear();
}

bool CfgSystemDateTimeData::Equals(const CfgSystemDateTimeData& other) const {
    return TimeServers == other.TimeServers && TimeSyncAfterBooting == other.TimeSyncAfterBooting &&
           TimeSyncSchedule == other.TimeSyncSchedule && TimeSyncScheduleInterval == other.TimeSyncScheduleInterval;
}

void CfgSystemDateTimeData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadFields(reader, element, *this, SyncFields);
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == TimeServerListElement) {
            ComMsgCatalogHelper::ForEachReadableChild(
                reader, child, [&](XmlReader::Element* item, const std::string& itemName) {
                    if (itemName != TimeServerElement)
                        return;
                    ComMsgCatalogHelper::ForEachAttribute(
                        reader, item,
                        [&](XmlReader::Attribute*, const std::string& attribute, const std::string& text) {
                            if (attribute == NameAttribute)
                                TimeServers.push_back(text);
                        });
                });
        } else if (name == TimeZoneElement) {
            ReadZone(reader, child, Zone);
        }
    });
}

void CfgSystemDateTimeData::WriteContent(VeskXmlWriter& writer) const {
    CfgXmlHelper::WriteFields(writer, *this, SyncFields);
    {
        XmlElementScope list(writer, TimeServerListElement);
        if (list) {
            for (const std::string& server : TimeServers) {
                XmlElementScope item(writer, TimeServerElement);
                if (item)
                    CfgXmlHelper::WriteAttribute(writer, NameAttribute, server);
            }
        }
    }
    XmlElementScope zone(writer, TimeZoneElement);
    if (zone)
        WriteZone(writer, Zone);
}

} // namespace Vesk
