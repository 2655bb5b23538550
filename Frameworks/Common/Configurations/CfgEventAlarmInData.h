#pragma once

#include "Frameworks/Common/Configurations/CfgEventSourceData.h"

namespace Vesk {

// Category 15: what an event of each alarm input does. A record belongs to one thread at a time.
class CfgEventAlarmInData : public CfgEventSourceData<CfgEventAlarmInData> {
public:
    static constexpr unsigned long Category = 15;
    static constexpr const char* FileName = "CfgEventAlarmInData.xml";
    static constexpr const char* ElementName = "AlarmInList";
    static constexpr const char* SourceElement = "AlarmIn";
    static constexpr const char* KeyAttribute = "AlarmInId";

    using EventAlarmIn = EventCommon;
};

} // namespace Vesk
