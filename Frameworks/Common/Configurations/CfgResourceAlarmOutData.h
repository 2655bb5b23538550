#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <map>
#include <string>

namespace Vesk {

// Category 7: the recorder's alarm outputs, keyed by the output's identifier. A record belongs to one thread at a time.
class CfgResourceAlarmOutData : public CfgDataTemplate<CfgResourceAlarmOutData> {
public:
    static constexpr unsigned long Category = 7;
    static constexpr const char* FileName = "CfgResourceAlarmOutData.xml";
    static constexpr const char* ElementName = "AlarmOutList";

    struct AlarmOut {
        std::string Name;
        unsigned long DwellTime = 0;

        bool operator==(const AlarmOut& other) const;
    };

    std::map<Guid, AlarmOut> AlarmOuts;

    void Clear() override;
    bool Equals(const CfgResourceAlarmOutData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
