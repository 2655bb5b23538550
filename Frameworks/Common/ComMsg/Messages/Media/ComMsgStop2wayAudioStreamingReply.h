#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

namespace Vesk {

inline constexpr unsigned int MsgIdStop2wayAudioStreamingReply = 0x210000ca;

struct MsgBodyStop2wayAudioStreamingReply {
    unsigned int End = 0;
};

// The answer to a two-way audio stop. An object belongs to one thread at a time.
class ComMsgStop2wayAudioStreamingReply : public ComMsgXmlBody, public MsgBodyStop2wayAudioStreamingReply {
public:
    ComMsgStop2wayAudioStreamingReply();
    ~ComMsgStop2wayAudioStreamingReply() override;

    // The empty element End when the flag is set.
    int WriteXml(VeskXmlWriter& writer) const override;
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
