#pragma once

#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdStartStreaming = 0x11000001;

struct MsgBodyStartStreaming {
    // The stream's index within its media type; the type travels in the header's MediaRoute as 50 + type.
    unsigned char FlowId = 0;
    // 1 forward, 2 backward (playback).
    unsigned char StreamDir = 0;
    // Non-zero: every stream of the kind, and the set is not written.
    unsigned int AllVideoStreams = 0;
    unsigned int AllAudioStreams = 0;
    std::set<StreamId> VideoStreams;
    std::set<StreamId> AudioStreams;
    // Engine times of the period (playback, backup).
    long long StartTime = 0;
    long long EndTime = 0;
    unsigned int RecType = 0;
    // Playback speed factor, 1 normal; not carried in XML.
    unsigned int Speed = 0;
};

// Starts streams of a back end. An object belongs to one thread at a time.
class ComMsgStartStreaming : public ComMsgXmlBody, public MsgBodyStartStreaming {
public:
    ComMsgStartStreaming();
    ~ComMsgStartStreaming() override;

    int WriteXml(VeskXmlWriter& writer) const override;
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
