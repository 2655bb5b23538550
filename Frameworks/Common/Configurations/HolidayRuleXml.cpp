#include "Frameworks/Common/Configurations/HolidayRuleXml.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

#include <optional>

namespace Vesk {

namespace {

// The rule ends on its end date.
constexpr unsigned int EndTypeEndDate = 3;
constexpr const char* DurationTimesAttribute = "DurationTimes";

constexpr auto RuleFieldsBeforeEnd = [](auto& rule, auto&& field) {
    field("Year", rule.Date.Year);
    field("Month", rule.Date.Month);
    field("Day", rule.Date.Day);
    field("RepeatType", rule.RepeatType);
    field("RepeatTimes", rule.RepeatTimes);
    field("StartType", rule.Duration.StartType);
    field("EndType", rule.Duration.EndType);
    field("StartYear", rule.Duration.Start.Year);
    field("StartMonth", rule.Duration.Start.Month);
    field("StartDay", rule.Duration.Start.Day);
};

// The end date's view of the shared end storage.
constexpr auto EndDateFields = [](auto& date, auto&& field) {
    field("EndYear", date.Year);
    field("EndMonth", date.Month);
    field("EndDay", date.Day);
};

constexpr auto FlagsField = [](auto& rule, auto&& field) { field("Flags", rule.Flags); };

} // namespace

void HolidayRuleXml::WriteXml(XmlWriter& writer, const Holiday::HolidayRule& rule) {
    CfgXmlHelper::WriteFields(writer, rule, RuleFieldsBeforeEnd);
    CfgXmlHelper::WriteFields(writer, rule.Duration.End, EndDateFields);
    CfgXmlHelper::WriteAttribute(writer, DurationTimesAttribute, rule.Duration.DurationTimes);
    CfgXmlHelper::WriteFields(writer, rule, FlagsField);
}

void HolidayRuleXml::ReadXml(XmlReader& reader, XmlReader::Element* element, Holiday::HolidayRule& rule) {
    CfgXmlHelper::ReadFields(reader, element, rule, RuleFieldsBeforeEnd);
    CfgXmlHelper::ReadFields(reader, element, rule, FlagsField);

    std::optional<unsigned long long> count;
    bool endDateGiven = false;
    ComMsgCatalogHelper::ForEachAttribute(
        reader, element, [&](XmlReader::Attribute* attribute, const std::string& name, const std::string&) {
            if (name == DurationTimesAttribute) {
                unsigned long long value = 0;
                CfgXmlHelper::ReadAttribute(reader, attribute, value);
                count = value;
            }
            EndDateFields(rule.Duration.End, [&](const char* fieldName, short&) {
                if (name == fieldName)
                    endDateGiven = true;
            });
        });
    if (count)
        rule.Duration.DurationTimes = *count;
    if (endDateGiven && (!count || rule.Duration.EndType == EndTypeEndDate))
        CfgXmlHelper::ReadFields(reader, element, rule.Duration.End, EndDateFields);
}

} // namespace Vesk
