#pragma once

// The management family (family 0xE00): messages a managing client sends to a back end on behalf of one of its
// client sessions. Bodies are public records of the messages; records held by pointer belong to the message.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/MotionZone.h"
#include "Frameworks/Common/ComMsg/Bodies/VideoQuality.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgProtocolMedia.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <deque>
#include <list>
#include <map>
#include <string>

namespace Vesk {

inline constexpr unsigned int MsgIdMgntDeviceResource = 0x3e000001;
inline constexpr unsigned int MsgIdMgntLiveQuality = 0x3e000002;
inline constexpr unsigned int MsgIdMgntRecQuality = 0x3e000003;
inline constexpr unsigned int MsgIdMgntGetLogField = 0x1e000004;
inline constexpr unsigned int MsgIdMgntGetLogFieldReply = 0x2e000004;
inline constexpr unsigned int MsgIdMgntGetLogMsg = 0x1e000005;
inline constexpr unsigned int MsgIdMgntGetLogMsgReply = 0x2e000005;
inline constexpr unsigned int MsgIdMgntRecStartStreaming = 0x3e000006;
inline constexpr unsigned int MsgIdMgntRecStopStreaming = 0x3e000007;
inline constexpr unsigned int MsgIdMgntRecResumeStreaming = 0x3e000008;
inline constexpr unsigned int MsgIdMgntRecPauseStreaming = 0x3e000009;
inline constexpr unsigned int MsgIdMgntSetDeviceMotionZone = 0x3e00000a;
inline constexpr unsigned int MsgIdMgntSetRecServerResource = 0x3e00000c;

inline constexpr char RootMgntDeviceResource[] = "MgntDeviceResource";
inline constexpr char RootLiveQuality[] = "LiveQuality";
inline constexpr char RootRecQuality[] = "RecQuality";
inline constexpr char RootMgntGetLogField[] = "MgntGetLogField";
inline constexpr char RootMgntGetLogMsg[] = "MgntGetLogMsg";
inline constexpr char RootMgntRecStartStreaming[] = "MgntRecStartStreaming";
inline constexpr char RootMgntRecStopStreaming[] = "MgntRecStopStreaming";
inline constexpr char RootMgntRecResumeStreaming[] = "MgntRecResumeStreaming";
inline constexpr char RootMgntRecPauseStreaming[] = "MgntRecPauseStreaming";
inline constexpr char RootMgntSetDeviceMotionZone[] = "MgntSetDeviceMotionZone";
inline constexpr char RootMgntSetRecServerResource[] = "MgntSetRecServerResource";
// The two management replies use the roots of the plain replies (RootGetLogFieldReply, RootGetLogMsgReply).

// A device's channels by kind, handed over to a back end.
struct MsgBodyMgntDeviceResource {
    Guid DeviceId = GuidNone;
    std::deque<Guid> VideoInIds;
    std::deque<Guid> VideoOutIds;
    std::deque<Guid> AudioInIds;
    std::deque<Guid> AudioOutIds;
    std::deque<Guid> AlarmInIds;
    std::deque<Guid> AlarmOutIds;
};

// A device's name and channels for the recording server.
struct MsgBodyMgntSetRecServerResource {
    Guid DeviceId = GuidNone;
    std::string Name;
    std::deque<Guid> VideoInIds;
    std::deque<Guid> VideoOutIds;
    std::deque<Guid> AudioInIds;
    std::deque<Guid> AudioOutIds;
    std::deque<Guid> AlarmInIds;
    std::deque<Guid> AlarmOutIds;
};

// A plain body of another family with the client session on whose behalf the message is sent behind its fields.
template <class Plain> struct MsgBodyWithClientSession : Plain {
    unsigned long long ClientSessionId = 0;
};

// The qualities of video inputs, keyed by video input; the records belong to the body.
struct MsgBodyMgntQualities {
    OwnedRecords<std::map<Guid, VideoQuality*>> Qualities;
};
// Without Flags in XML.
struct MsgBodyMgntLiveQuality : MsgBodyMgntQualities {};
struct MsgBodyMgntRecQuality : MsgBodyMgntQualities {};

using MsgBodyMgntGetLogField = MsgBodyWithClientSession<MsgBodyGetLogField>;
using MsgBodyMgntGetLogFieldReply = MsgBodyWithClientSession<MsgBodyGetLogFieldReply>;

// ServerId is not carried in XML.
using MsgBodyMgntGetLogMsg = MsgBodyWithClientSession<MsgBodyGetLogMsg>;

// Order and Mode are not carried in XML.
using MsgBodyMgntGetLogMsgReply = MsgBodyWithClientSession<MsgBodyGetLogMsgReply>;

// The streaming posts name their media type in the header's MediaRoute byte (50 + type: 51 live, 52 playback,
// 53 backup). In XML StartTime and EndTime are seconds since 1970 UTC, as the window program and the plug-in fill
// and read them; the play speed is not carried.
using MsgBodyMgntRecStartStreaming = MsgBodyWithClientSession<MsgBodyStartStreaming>;
using MsgBodyMgntRecStopStreaming = MsgBodyWithClientSession<MsgBodyStopStreaming>;
using MsgBodyMgntRecResumeStreaming = MsgBodyWithClientSession<MsgBodyResumeStreaming>;
using MsgBodyMgntRecPauseStreaming = MsgBodyWithClientSession<MsgBodyPauseStreaming>;

struct MsgBodyMgntSetDeviceMotionZone {
    Guid VideoInId = GuidNone;
    std::list<MotionZone> MotionZoneList;
};

void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntDeviceResource& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntDeviceResource& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntSetRecServerResource& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntSetRecServerResource& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntLiveQuality& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntLiveQuality& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntRecQuality& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecQuality& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntGetLogField& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogField& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntGetLogFieldReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogFieldReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntGetLogMsg& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogMsg& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntGetLogMsgReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogMsgReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntRecStartStreaming& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecStartStreaming& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntRecStopStreaming& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecStopStreaming& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntRecResumeStreaming& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecResumeStreaming& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntRecPauseStreaming& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecPauseStreaming& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyMgntSetDeviceMotionZone& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntSetDeviceMotionZone& body);

using ComMsgMgntDeviceResource =
    ComMsgXmlCatalog<MsgIdMgntDeviceResource, MsgBodyMgntDeviceResource, RootMgntDeviceResource>;
using ComMsgMgntLiveQuality = ComMsgXmlCatalog<MsgIdMgntLiveQuality, MsgBodyMgntLiveQuality, RootLiveQuality>;
using ComMsgMgntRecQuality = ComMsgXmlCatalog<MsgIdMgntRecQuality, MsgBodyMgntRecQuality, RootRecQuality>;
using ComMsgMgntGetLogField = ComMsgXmlCatalog<MsgIdMgntGetLogField, MsgBodyMgntGetLogField, RootMgntGetLogField>;
using ComMsgMgntGetLogFieldReply =
    ComMsgXmlCatalog<MsgIdMgntGetLogFieldReply, MsgBodyMgntGetLogFieldReply, RootGetLogFieldReply>;
using ComMsgMgntGetLogMsg = ComMsgXmlCatalog<MsgIdMgntGetLogMsg, MsgBodyMgntGetLogMsg, RootMgntGetLogMsg>;
using ComMsgMgntGetLogMsgReply =
    ComMsgXmlCatalog<MsgIdMgntGetLogMsgReply, MsgBodyMgntGetLogMsgReply, RootGetLogMsgReply>;
using ComMsgMgntRecStartStreaming =
    ComMsgXmlCatalog<MsgIdMgntRecStartStreaming, MsgBodyMgntRecStartStreaming, RootMgntRecStartStreaming>;
using ComMsgMgntRecStopStreaming =
    ComMsgXmlCatalog<MsgIdMgntRecStopStreaming, MsgBodyMgntRecStopStreaming, RootMgntRecStopStreaming>;
using ComMsgMgntRecResumeStreaming =
    ComMsgXmlCatalog<MsgIdMgntRecResumeStreaming, MsgBodyMgntRecResumeStreaming, RootMgntRecResumeStreaming>;
using ComMsgMgntRecPauseStreaming =
    ComMsgXmlCatalog<MsgIdMgntRecPauseStreaming, MsgBodyMgntRecPauseStreaming, RootMgntRecPauseStreaming>;
using ComMsgMgntSetDeviceMotionZone =
    ComMsgXmlCatalog<MsgIdMgntSetDeviceMotionZone, MsgBodyMgntSetDeviceMotionZone, RootMgntSetDeviceMotionZone>;
using ComMsgMgntSetRecServerResource =
    ComMsgXmlCatalog<MsgIdMgntSetRecServerResource, MsgBodyMgntSetRecServerResource, RootMgntSetRecServerResource>;

} // namespace Vesk
