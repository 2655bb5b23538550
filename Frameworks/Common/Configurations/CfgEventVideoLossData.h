#pragma once

#include "Frameworks/Common/Configurations/CfgEventSourceData.h"

namespace Vesk {

// Category 16: what the loss of each video input's signal does. A record belongs to one thread at a time.
class CfgEventVideoLossData : public CfgEventSourceData<CfgEventVideoLossData> {
public:
    static constexpr unsigned long Category = 16;
    static constexpr const char* FileName = "CfgEventVideoLossData.xml";
    static constexpr const char* ElementName = "VideoLossList";
    static constexpr const char* SourceElement = "VideoLoss";
    static constexpr const char* KeyAttribute = "VideoInId";

    using EventVideoLoss = EventCommon;
};

} // namespace Vesk
