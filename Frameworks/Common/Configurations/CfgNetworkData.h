#pragma once

#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <string>

namespace Vesk {

// Category 20: the recorder's address settings, all as attributes of the record element. Addresses are kept as
// text and never parsed. A record belongs to one thread at a time.
class CfgNetworkData : public CfgDataTemplate<CfgNetworkData> {
public:
    static constexpr unsigned long Category = 20;
    static constexpr const char* FileName = "CfgNetworkData.xml";
    static constexpr const char* ElementName = "NetworkInfo";

    // A new record starts with the cleared values, so no field is ever undefined.
    int IpAutoAllocation = 1;
    std::string IP;
    std::string SubMask;
    std::string Gateway;
    int AutoDNS = 1;
    std::string PrimaryDNS;
    std::string SecondDNS;

    void Clear() override;
    bool Equals(const CfgNetworkData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
