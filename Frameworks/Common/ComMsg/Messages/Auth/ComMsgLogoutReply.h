#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <string>

namespace Vesk {

inline constexpr unsigned int MsgIdLogoutReply = 0x20010002;

struct MsgBodyLogoutReply {
    std::string UserId;
};

// The answer to a logout. An object belongs to one thread at a time.
class ComMsgLogoutReply : public ComMsgXmlBody, public MsgBodyLogoutReply {
public:
    ComMsgLogoutReply();
    ~ComMsgLogoutReply() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    // Takes UserId from the first child only.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
