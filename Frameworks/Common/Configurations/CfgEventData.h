#pragma once

#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <map>
#include <string>

namespace Vesk {

// Category 13: the names of the event types and the date-time format of event texts, both as element text. A record
// belongs to one thread at a time.
class CfgEventData : public CfgDataTemplate<CfgEventData> {
public:
    static constexpr unsigned long Category = 13;
    static constexpr const char* FileName = "CfgEventData.xml";
    static constexpr const char* ElementName = "Event";

    // Event type -> name.
    std::map<unsigned int, std::string> EventNames;
    std::string EventDateTimeFormat;

    void Clear() override;
    bool Equals(const CfgEventData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
