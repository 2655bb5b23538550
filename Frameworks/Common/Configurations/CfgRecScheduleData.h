#pragma once

#include "Frameworks/Common/ComMsg/Bodies/RecProfile.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <list>
#include <map>

namespace Vesk {

// Category 11: the recorder's recording profiles by number and the day schedules that select them. A record belongs
// to one thread at a time.
class CfgRecScheduleData : public CfgDataTemplate<CfgRecScheduleData> {
public:
    static constexpr unsigned long Category = 11;
    static constexpr const char* FileName = "CfgRecScheduleData.xml";
    static constexpr const char* ElementName = "RecSchedule";

    struct RecSchedule {
        int ScheduleDayType = 0;
        // The special day's year, month and day.
        short SpecialDayY = 0;
        short SpecialDayM = 0;
        short SpecialDayD = 0;
        unsigned long TimeBegin = 0;
        unsigned long TimeEnd = 0;
        // A key of the profile map.
        unsigned long ProfileId = 0;

        // The special day does not count.
        bool operator==(const RecSchedule& other) const;
    };

    std::map<unsigned long, RecProfile> Profiles;
    std::list<RecSchedule> Schedules;

    void Clear() override;
    bool Equals(const CfgRecScheduleData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
