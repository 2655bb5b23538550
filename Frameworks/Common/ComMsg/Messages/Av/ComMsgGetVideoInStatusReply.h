#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <map>

namespace Vesk {

inline constexpr unsigned int MsgIdGetVideoInStatusReply = 0x20030007;

// The status of one video input; the codes are the back end's.
struct MsgBodyVideoInStatus {
    unsigned int Type = 0;
    unsigned int State = 0;
    unsigned int RecType = 0;
};

struct MsgBodyGetVideoInStatusReply {
    // Owned by the reply from the moment a record is in the map.
    std::map<Guid, MsgBodyVideoInStatus*> Status;
};

// The status of video inputs, one record per input. An object belongs to one thread at a time.
class ComMsgGetVideoInStatusReply : public ComMsgXmlBody, public MsgBodyGetVideoInStatusReply {
public:
    ComMsgGetVideoInStatusReply();
    ~ComMsgGetVideoInStatusReply() override;
    ComMsgGetVideoInStatusReply(const ComMsgGetVideoInStatusReply&) = delete;
    ComMsgGetVideoInStatusReply& operator=(const ComMsgGetVideoInStatusReply&) = delete;

    int WriteXml(VeskXmlWriter& writer) const override;
    // Each VideoIn gives a new record (missing values 0) under its Id (the nil identifier without one); a record it
    // replaces is freed.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
