#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <map>
#include <string>

namespace Vesk {

// Category 6: the recorder's alarm inputs, keyed by the input's identifier. A record belongs to one thread at a time.
class CfgResourceAlarmInData : public CfgDataTemplate<CfgResourceAlarmInData> {
public:
    static constexpr unsigned long Category = 6;
    static constexpr const char* FileName = "CfgResourceAlarmInData.xml";
    static constexpr const char* ElementName = "AlarmInList";

    struct AlarmIn {
        std::string Name;
        unsigned short Type = 0;

        bool operator==(const AlarmIn& other) const;
    };

    std::map<Guid, AlarmIn> AlarmIns;

    void Clear() override;
    bool Equals(const CfgResourceAlarmInData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
