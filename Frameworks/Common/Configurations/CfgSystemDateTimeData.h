#pragma once

#include "Bases/TimeZone.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <list>
#include <string>

namespace Vesk {

// Category 24: the recorder's time synchronisation, time servers and time zone. The zone is the device's own:
// clearing and copying leave it, and it takes no part in equality. A record belongs to one thread at a time.
class CfgSystemDateTimeData : public CfgDataTemplate<CfgSystemDateTimeData> {
public:
    static constexpr unsigned long Category = 24;
    static constexpr const char* FileName = "CfgSystemDateTimeData.xml";
    static constexpr const char* ElementName = "SystemDateTime";

    // Zones with a larger bias are taken as read; others are handed to the host's zone lookup.
    static constexpr int LargestLookedUpBias = 2880;

    // Ordered, repeats allowed.
    std::list<std::string> TimeServers;
    int TimeSyncAfterBooting = 0;
    int TimeSyncSchedule = 0;
    unsigned long TimeSyncScheduleInterval = 0;
    TimeZone Zone;

    // The zone starts empty and then takes what the host's zone lookup gives.
    CfgSystemDateTimeData();

    // Keeps the target's zone.
    void Clone(CfgData& target) const override;
    // Empties the time-server list only.
    void Clear() override;
    bool Equals(const CfgSystemDateTimeData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
