#include "Frameworks/Common/Configurations/CfgSystemSettingData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"
#include "Frameworks/Common/Configurations/HolidayRuleXml.h"

#include <cstdlib>

namespace Vesk {

namespace {

constexpr const char* LogElement = "Log";
constexpr const char* RepositoryElement = "Repository";
constexpr const char* RetentionTimeElement = "RetentionTime";
constexpr const char* RebootElement = "Reboot";
constexpr const char* RebootDayRuleElement = "RebootDayRule";
constexpr const char* RebootTimeElement = "RebootTime";
constexpr int DecimalBase = 10;

constexpr auto RebootFields = [](auto& data, auto&& field) { field("AutoReboot", data.AutoReboot); };

constexpr auto RebootTimeFields = [](auto& data, auto&& field) {
    field("Hour", data.RebootHour);
    field("Minute", data.RebootMinute);
    field("Second", data.RebootSecond);
};

void ReadLog(VeskXmlReader& reader, XmlReader::Element* element, CfgSystemSettingData::Log& log) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        std::string text;
        if (name == RepositoryElement && reader.GetEntity(child, text))
            log.Repository = text;
        else if (name == RetentionTimeElement && reader.GetEntity(child, text))
            // The whole 64-bit decimal, as the attributes of 64-bit fields are read.
            log.RetentionTime = std::strtoull(text.c_str(), nullptr, DecimalBase);
    });
}

} // namespace

bool CfgSystemSettingData::Log::operator==(const Log& other) const {
    return Repository == other.Repository && RetentionTime == other.RetentionTime;
}

void CfgSystemSettingData::Clear() {
    AutoReboot = 0;
    RebootDayRule.Clear();
    RebootHour = 0;
    RebootMinute = 0;
    RebootSecond = 0;
    LogSetting = {};
}

bool CfgSystemSettingData::Equals(const CfgSystemSettingData& other) const {
    return AutoReboot == other.AutoReboot && RebootHour == other.RebootHour && RebootMinute == other.RebootMinute &&
           RebootSecond == other.RebootSecond && RebootDayRule == other.RebootDayRule && LogSetting == other.LogSetting;
}

void CfgSystemSettingData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == LogElement) {
            ReadLog(reader, child, LogSetting);
        } else if (name == RebootElement) {
            CfgXmlHelper::ReadFields(reader, child, *this, RebootFields);
            ComMsgCatalogHelper::ForEachReadableChild(
                reader, child, [&](XmlReader::Element* item, const std::string& itemName) {
                    if (itemName == RebootDayRuleElement)
                        HolidayRuleXml::ReadXml(reader, item, RebootDayRule);
                    else if (itemName == RebootTimeElement)
                        CfgXmlHelper::ReadFields(reader, item, *this, RebootTimeFields);
                });
        }
    });
}

void CfgSystemSettingData::WriteContent(VeskXmlWriter& writer) const {
    {
        XmlElementScope log(writer, LogElement);
        if (log) {
            writer.WriteElementEntity(RepositoryElement, LogSetting.Repository);
            writer.WriteElementEntity(RetentionTimeElement, static_cast<unsigned long long>(LogSetting.RetentionTime));
        }
    }
    XmlElementScope reboot(writer, RebootElement);
    if (!reboot)
        return;
    CfgXmlHelper::WriteFields(writer, *this, RebootFields);
    {
        XmlElementScope rule(writer, RebootDayRuleElement);
        if (rule)
            HolidayRuleXml::WriteXml(writer, RebootDayRule);
    }
    XmlElementScope time(writer, RebootTimeElement);
    if (time)
        CfgXmlHelper::WriteFields(writer, *this, RebootTimeFields);
}

} // namespace Vesk
