#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

namespace Vesk {

inline constexpr unsigned int MsgIdSetSearchStreamingPath = 0x1100012e;

struct MsgBodySetSearchStreamingPath {
    unsigned char FlowId = 0;
    // 0 selects the recorder's stream index 1, any other value index 2. Its XML form carries the low 32 bits.
    unsigned long Path = 0;
    // Engine time the running playback continues from.
    long long LastPresentationTime = 0;
    Guid RecServerId = GuidNone;
};

// Switches a running playback to another stream of the recorder. An object belongs to one thread at a time.
class ComMsgSetSearchStreamingPath : public ComMsgXmlBody, public MsgBodySetSearchStreamingPath {
public:
    ComMsgSetSearchStreamingPath();
    ~ComMsgSetSearchStreamingPath() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
