#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <map>
#include <set>

namespace Vesk {

// Category 8: which audio inputs go with each video input. A record belongs to one thread at a time.
class CfgResourceAvLinkData : public CfgDataTemplate<CfgResourceAvLinkData> {
public:
    static constexpr unsigned long Category = 8;
    static constexpr const char* FileName = "CfgResourceAvLinkData.xml";
    static constexpr const char* ElementName = "AvLinkList";

    // Video input -> its audio inputs.
    std::map<Guid, std::set<Guid>> AvLinks;

    void Clear() override;
    bool Equals(const CfgResourceAvLinkData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
