#pragma once

#include "Frameworks/Common/Configurations/CfgDataTemplate.h"
#include "Frameworks/Common/Configurations/MailServer.h"

#include <list>

namespace Vesk {

// Category 22: the mail servers the recorder sends e-mail through, in order; account passwords are written only
// enciphered. A record belongs to one thread at a time.
class CfgNetworkEmailData : public CfgDataTemplate<CfgNetworkEmailData> {
public:
    static constexpr unsigned long Category = 22;
    static constexpr const char* FileName = "CfgNetworkEmailData.xml";
    static constexpr const char* ElementName = "MailServerList";

    std::list<MailServer> MailServers;

    void Clear() override;
    bool Equals(const CfgNetworkEmailData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
