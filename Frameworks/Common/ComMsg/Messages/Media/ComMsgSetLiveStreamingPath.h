#pragma once

#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdSetLiveStreamingPath = 0x1100012d;

struct MsgBodySetLiveStreamingPath {
    std::set<StreamId> VideoStreams;
    // 0 selects the recorder's stream index 1, any other value index 2. Its XML form carries the low 32 bits.
    unsigned long Path = 0;
};

// Chooses the recorder's stream for live video of the listed channels. An object belongs to one thread at a time.
class ComMsgSetLiveStreamingPath : public ComMsgXmlBody, public MsgBodySetLiveStreamingPath {
public:
    ComMsgSetLiveStreamingPath();
    ~ComMsgSetLiveStreamingPath() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
