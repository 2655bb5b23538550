#pragma once

#include "Frameworks/Common/Configurations/CfgDataTemplate.h"
#include "Platform/Common/Holiday.h"

#include <list>

namespace Vesk {

// Category 9: the recorder's holiday calendar, its rules in order, repeats allowed. A record belongs to one thread
// at a time.
class CfgHolidayData : public CfgDataTemplate<CfgHolidayData> {
public:
    static constexpr unsigned long Category = 9;
    // The one file not named after its class.
    static constexpr const char* FileName = "CfgRecHolidayData.xml";
    static constexpr const char* ElementName = "HolidayList";

    std::list<Holiday::HolidayRule> HolidayRules;

    void Clear() override;
    bool Equals(const CfgHolidayData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
