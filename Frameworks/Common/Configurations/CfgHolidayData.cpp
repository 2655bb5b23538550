/*
 * Reads and writes the holiday calendar. Each HolidayRule child becomes one rule, which
 * HolidayRuleXml reads and writes, and the rules keep their document order.
 */
#include "Frameworks/Common/Configurations/CfgHolidayData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"
#include "Frameworks/Common/Configurations/HolidayRuleXml.h"

namespace Vesk {

namespace {

constexpr const char* RuleElement = "HolidayRule";

} // namespace

void CfgHolidayData::Clear() {
    HolidayRules.clear();
}

bool CfgHolidayData::Equals(const CfgHolidayData& other) const {
    return HolidayRules == other.HolidayRules;
}

void CfgHolidayData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* item, const std::string& name) {
        if (name != RuleElement)
            return;
        // A fresh rule per element means a field that is missing from one rule never inherits a
        // value from the rule before it.
        Holiday::HolidayRule rule;
        HolidayRuleXml::ReadXml(reader, item, rule);
        HolidayRules.push_back(rule);
    });
}

void CfgHolidayData::WriteContent(VeskXmlWriter& writer) const {
    for (const Holiday::HolidayRule& rule : HolidayRules) {
        // A rule whose element cannot be opened is left out. The other rules are still written.
        XmlElementScope item(writer, RuleElement);
        if (item)
            HolidayRuleXml::WriteXml(writer, rule);
    }
}

} // namespace Vesk
