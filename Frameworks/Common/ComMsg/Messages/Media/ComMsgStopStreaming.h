#pragma once

#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdStopStreaming = 0x11000002;

struct MsgBodyStopStreaming {
    unsigned char FlowId = 0;
    unsigned int AllVideoStreams = 0;
    unsigned int AllAudioStreams = 0;
    std::set<StreamId> VideoStreams;
    std::set<StreamId> AudioStreams;
};

// Stops streams of a back end. An object belongs to one thread at a time.
class ComMsgStopStreaming : public ComMsgXmlBody, public MsgBodyStopStreaming {
public:
    ComMsgStopStreaming();
    ~ComMsgStopStreaming() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
