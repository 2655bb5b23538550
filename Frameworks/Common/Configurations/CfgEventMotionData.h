#pragma once

#include "Frameworks/Common/Configurations/CfgEventSourceData.h"

namespace Vesk {

// Category 14: what a motion event of each video input does. A record belongs to one thread at a time.
class CfgEventMotionData : public CfgEventSourceData<CfgEventMotionData> {
public:
    static constexpr unsigned long Category = 14;
    static constexpr const char* FileName = "CfgEventMotionData.xml";
    static constexpr const char* ElementName = "MotionList";
    static constexpr const char* SourceElement = "Motion";
    static constexpr const char* KeyAttribute = "VideoInId";

    using EventMotion = EventCommon;
};

} // namespace Vesk
