#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdGetCfg = 0x10060001;

struct MsgBodyGetCfg {
    // The form the requester wants: 0 XML, 1 binary; carried unchanged.
    int ReqMsgContent = 0;
    // Non-zero: every category, and Categories is not written.
    int All = 0;
    std::set<unsigned long> Categories;
};

// Asks for the configuration records of some or all categories. An object belongs to one thread at a time.
class ComMsgGetCfg : public ComMsgXmlBody, public MsgBodyGetCfg {
public:
    ComMsgGetCfg();
    ~ComMsgGetCfg() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    // ReqMsgContent is 1 only for the exact text "Binary"; the all element ends the walk; categories of 0 are
    // passed over.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
