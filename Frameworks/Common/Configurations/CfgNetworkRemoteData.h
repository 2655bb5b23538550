#pragma once

#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

namespace Vesk {

// Category 21: the recorder's remote-access settings, all as attributes of the record element. A record belongs to
// one thread at a time.
class CfgNetworkRemoteData : public CfgDataTemplate<CfgNetworkRemoteData> {
public:
    static constexpr unsigned long Category = 21;
    static constexpr const char* FileName = "CfgNetworkRemoteData.xml";
    static constexpr const char* ElementName = "RemoteInfo";

    // A new record starts with the cleared values, so no field is ever undefined.
    unsigned int Bandwidth = 0;
    unsigned short AcceptableCount = 10;
    int WebSupport = 1;
    int VMSSupport = 1;
    unsigned int Port = 20118;

    void Clear() override;
    bool Equals(const CfgNetworkRemoteData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
