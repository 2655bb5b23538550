#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdGetCfgExport = 0x10060003;

struct MsgBodyGetCfgExport {
    std::set<unsigned long> Categories;
};

// Asks for an export of the configuration records of the listed categories. An object belongs to one thread at a
// time.
class ComMsgGetCfgExport : public ComMsgXmlBody, public MsgBodyGetCfgExport {
public:
    ComMsgGetCfgExport();
    ~ComMsgGetCfgExport() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    // Categories of 0 are passed over; there is no all form.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
