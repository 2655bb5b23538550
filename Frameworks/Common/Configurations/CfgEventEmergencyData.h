#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <set>

namespace Vesk {

// Category 17: the sources whose events count as emergencies. A record belongs to one thread at a time.
class CfgEventEmergencyData : public CfgDataTemplate<CfgEventEmergencyData> {
public:
    static constexpr unsigned long Category = 17;
    static constexpr const char* FileName = "CfgEventEmergencyData.xml";
    static constexpr const char* ElementName = "Emergency";

    // Video inputs whose motion is an emergency.
    std::set<Guid> Motions;
    std::set<Guid> AlarmIns;
    // Video inputs whose signal loss is an emergency.
    std::set<Guid> VideoLosses;

    void Clear() override;
    bool Equals(const CfgEventEmergencyData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
