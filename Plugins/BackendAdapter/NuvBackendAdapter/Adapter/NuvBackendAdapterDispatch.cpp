// The request road: a request is cloned through the shared factory into the send queue, and the send thread runs the
// handler of its identifier with the arguments taken from the clone's body.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetLiveStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetSearchStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgProtocolNetwork.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecControl.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Common/Result.h"
#include "Platform/Configuration/CfgData.h"

#include <map>
#include <memory>
#include <utility>

namespace Vesk {

using namespace ResultCode;

namespace {

// Header byte 4 of streaming requests and stream messages: 50 plus the stream type.

// Message identifiers: kind in bits 28-31, family in bits 16-27.
constexpr unsigned int MsgKindShift = 28;
constexpr unsigned int MsgKindRequest = 1;
constexpr unsigned int MsgKindReply = 2;
constexpr unsigned int MsgKindMask = 0xF0000000u;
constexpr unsigned int MsgFamilyShift = 16;
constexpr unsigned int MsgFamilyMask = 0xFFF;
constexpr unsigned int MsgFamilyMediaStreaming = 0x100;

// Copies the body of a request into its clone; false when either is not of the class the dispatch reads.
using BodyCopy = bool (*)(const ComMsg& from, ComMsg& to);

// Copies only the part of the request that belongs to Body: both objects are cast to Msg first, so
// a mismatched class returns false before anything is written. The header is left as the caller
// already set it.
template <class Msg, class Body> bool CopyBody(const ComMsg& from, ComMsg& to) {
    const auto* source = dynamic_cast<const Msg*>(&from);
    auto* target = dynamic_cast<Msg*>(&to);
    if (!source || !target)
        return false;
    // Assigning through the Body base overwrites only the body fields of the clone, so the header
    // copied before this call is kept.
    static_cast<Body&>(*target) = static_cast<const Body&>(*source);
    return true;
}

// The clone owns copies of the PTZ records.
bool CopyPtzControl(const ComMsg& from, ComMsg& to) {
    const auto* source = dynamic_cast<const ComMsgSetPtzControl*>(&from);
    auto* target = dynamic_cast<ComMsgSetPtzControl*>(&to);
    if (!source || !target)
        return false;
    // Null entries are skipped, so the clone's list can be shorter than the source's. Each kept
    // record is a new heap copy appended to whatever the target list already holds.
    for (const MsgBodyPtzControl* record : source->PtzControls)
        if (record)
            target->PtzControls.push_back(new MsgBodyPtzControl(*record));
    return true;
}

// Each configuration record is duplicated through its own class; the clone's list owns the duplicates.
bool CopySetCfg(const ComMsg& from, ComMsg& to) {
    const auto* source = dynamic_cast<const ComMsgSetCfg*>(&from);
    auto* target = dynamic_cast<ComMsgSetCfg*>(&to);
    if (!source || !target)
        return false;
    // Only the pointer is copied, so request and clone refer to the same factory object.
    target->Factory = source->Factory;
    for (const CfgData* record : source->CfgDataList) {
        if (!record)
            continue;
        // NewCfgData yields an object of the record's own class; the unique_ptr frees it if
        // anything before the push_back leaves early, and a null result skips the record.
        std::unique_ptr<CfgData> copy(record->NewCfgData());
        if (!copy)
            continue;
        record->Clone(*copy);
        // Ownership moves to the list only once the pointer is stored in it.
        target->CfgDataList.push_back(copy.release());
    }
    return true;
}

bool CopySetRecStorage(const ComMsg& from, ComMsg& to) {
    const auto* source = dynamic_cast<const ComMsgSetRecStorage*>(&from);
    auto* target = dynamic_cast<ComMsgSetRecStorage*>(&to);
    if (!source || !target)
        return false;
    // Null volumes are skipped; each kept volume is copied into a new object and handed to Append
    // as a unique_ptr.
    for (const MsgBodyRecVolume* volume : source->Volumes)
        if (volume)
            target->Volumes.Append(std::make_unique<MsgBodyRecVolume>(*volume));
    return true;
}

// Requests without a body need nothing but their header.
bool CopyNothing(const ComMsg&, ComMsg&) {
    return true;
}

// The requests the send thread has a handler for, and how their bodies are copied.
const std::map<unsigned int, BodyCopy>& BodyCopies() {
    // A function-local static is built once, on first use, and C++ makes that first initialisation
    // thread-safe. An identifier missing here is still queued with its header alone and then
    // reaches the default case of DispatchRequest.
    static const std::map<unsigned int, BodyCopy> copies = {
        {MsgIdLogout, &CopyNothing},
        {MsgIdGetVideoInName, &CopyBody<ComMsgGetVideoInName, MsgBodyGetVideoInName>},
        {MsgIdGetVideoInType, &CopyBody<ComMsgGetVideoInType, MsgBodyGetVideoInType>},
        {MsgIdGetVideoInState, &CopyBody<ComMsgGetVideoInState, MsgBodyGetVideoInState>},
        {MsgIdGetVideoInStatus, &CopyBody<ComMsgGetVideoInStatus, MsgBodyGetVideoInStatus>},
        {MsgIdSetPtzControl, &CopyPtzControl},
        {MsgIdGetAudioInName, &CopyBody<ComMsgGetAudioInName, MsgBodyGetAudioInName>},
        {MsgIdGetAlarmInName, &CopyBody<ComMsgGetAlarmInName, MsgBodyGetAlarmInName>},
        {MsgIdGetAlarmOutName, &CopyBody<ComMsgGetAlarmOutName, MsgBodyGetAlarmOutName>},
        {MsgIdGetAlarmInStatus, &CopyBody<ComMsgGetAlarmInStatus, MsgBodyGetAlarmInStatus>},
        {MsgIdGetAlarmOutStatus, &CopyBody<ComMsgGetAlarmOutStatus, MsgBodyGetAlarmOutStatus>},
        {MsgIdSetAlarmInControl, &CopyBody<ComMsgSetAlarmInControl, MsgBodySetAlarmInControl>},
        {MsgIdSetAlarmOutControl, &CopyBody<ComMsgSetAlarmOutControl, MsgBodySetAlarmOutControl>},
        {MsgIdSetCfg, &CopySetCfg},
        {MsgIdGetStorage, &CopyBody<ComMsgGetStorage, MsgBodyGetStorage>},
        {MsgIdGetHddSmartInfo, &CopyBody<ComMsgGetHddSmartInfo, MsgBodyGetHddSmartInfo>},
        {MsgIdGetRecType, &CopyBody<ComMsgGetRecType, MsgBodyGetRecType>},
        {MsgIdGetRecCalendar, &CopyBody<ComMsgGetRecCalendar, MsgBodyGetRecCalendar>},
        {MsgIdGetRecTimeline, &CopyBody<ComMsgGetRecTimeline, MsgBodyGetRecTimeline>},
        {MsgIdGetRecEvent, &CopyBody<ComMsgGetRecEvent, MsgBodyGetRecEvent>},
        {MsgIdGetRecStorage, &CopyBody<ComMsgGetRecStorage, MsgBodyGetRecStorage>},
        {MsgIdGetRecSize, &CopyBody<ComMsgGetRecSize, MsgBodyGetRecSize>},
        {MsgIdGetRecDays, &CopyBody<ComMsgGetRecDays, MsgBodyGetRecDays>},
        {MsgIdGetRecPeriod, &CopyBody<ComMsgGetRecPeriod, MsgBodyGetRecPeriod>},
        {MsgIdGetRecMode, &CopyBody<ComMsgGetRecMode, MsgBodyGetRecMode>},
        {MsgIdSetRecStorage, &CopySetRecStorage},
        {MsgIdConfirmRecData, &CopyBody<ComMsgConfirmRecData, MsgBodyConfirmRecData>},
        {MsgIdSetEmgRec, &CopyBody<ComMsgSetEmgRec, MsgBodySetEmgRec>},
        {MsgIdConfirmNetworkPort, &CopyBody<ComMsgConfirmNetworkPort, MsgBodyConfirmNetworkPort>},
        {MsgIdGetSystemInfo, &CopyNothing},
        {MsgIdGetResource, &CopyNothing},
        {MsgIdGetLogMsg, &CopyBody<ComMsgGetLogMsg, MsgBodyGetLogMsg>},
        {MsgIdSetTriggerFlags, &CopyBody<ComMsgSetTriggerFlags, MsgBodySetTriggerFlags>},
        {MsgIdStartStreaming, &CopyBody<ComMsgStartStreaming, MsgBodyStartStreaming>},
        {MsgIdStopStreaming, &CopyBody<ComMsgStopStreaming, MsgBodyStopStreaming>},
        {MsgIdSetLiveStreamingPath, &CopyBody<ComMsgSetLiveStreamingPath, MsgBodySetLiveStreamingPath>},
        {MsgIdSetSearchStreamingPath, &CopyBody<ComMsgSetSearchStreamingPath, MsgBodySetSearchStreamingPath>},
        {MsgIdMgntRecStartStreaming, &CopyBody<ComMsgMgntRecStartStreaming, MsgBodyMgntRecStartStreaming>},
        {MsgIdMgntRecStopStreaming, &CopyBody<ComMsgMgntRecStopStreaming, MsgBodyMgntRecStopStreaming>},
        {MsgIdMgntRecResumeStreaming, &CopyBody<ComMsgMgntRecResumeStreaming, MsgBodyMgntRecResumeStreaming>},
        {MsgIdMgntRecPauseStreaming, &CopyBody<ComMsgMgntRecPauseStreaming, MsgBodyMgntRecPauseStreaming>},
        {MsgIdMgntSetRecServerResource, &CopyBody<ComMsgMgntSetRecServerResource, MsgBodyMgntSetRecServerResource>},
    };
    return copies;
}

// A path value of 0 asks for the recorder's first stream, any other value for its second.
DvrStreamMode PathMode(unsigned long path) {
    // For example, a path of 0 gives DvrStreamModeFirst, while 1 or 7 both give
    // DvrStreamModeSecond.
    return path == 0 ? DvrStreamModeFirst : DvrStreamModeSecond;
}

// The request's streams, or every stream of the store where the request asks for all of a kind.
template <class Body>
void SelectStreams(const NuvH264ResourceProperties& store, const Body& body, std::set<StreamId>& video,
                   std::set<StreamId>& audio) {
    // Both outputs are emptied first, so they hold only this request's selection whatever the
    // caller passed in.
    video.clear();
    audio.clear();
    // The all-streams flag wins over any listed streams; the listed set is used only when the flag
    // is false.
    if (body.AllVideoStreams)
        store.GetVideoInStreams(video, 0);
    else
        video = body.VideoStreams;
    if (body.AllAudioStreams)
        store.GetAudioInStreams(audio, 0);
    else
        audio = body.AudioStreams;
}

// The cast is unchecked. A wrong Msg for an identifier gives undefined behaviour, so each case
// below must name the class that its identifier's copy function casts to.
template <class Msg> Msg& As(ComMsg& request) {
    // The copy into the clone checked the class.
    return static_cast<Msg&>(request);
}

} // namespace

// Runs in the caller's thread. It builds a clone of the request's class from the factory, copies
// header and body into it, and appends it to sendQueue for the send thread. Nothing is queued when
// the request has no header, there is no factory, or the body cannot be copied.
void NuvBackendAdapter::AddAsyncSendMsg(const ComMsg* request) {
    const auto* header = dynamic_cast<const ComMsgHdr*>(request);
    // The factory is read once into a local, so the null check and the CreateMsg call use the same
    // pointer.
    ComMsgFactory* const current = factory;
    if (!header || !current)
        return;
    const unsigned int id = header->GetMsgHdr()->MsgId;
    // The clone is created from the request's identifier, so its class is whatever the factory
    // maps that identifier to.
    std::unique_ptr<ComMsg> clone(current->CreateMsg(id));
    if (!clone)
        return; // an identifier the factory cannot create is dropped without a word

    // A get-configuration request is not queued. The clone built above is freed by its unique_ptr
    // when this branch returns.
    if (id == MsgIdGetCfg) {
        // Answered at once, in the caller's thread.
        if (const auto* getCfg = dynamic_cast<const ComMsgGetCfg*>(request))
            ReqGetCfg(getCfg->Categories, getCfg->ReqMsgContent, getCfg->All);
        return;
    }

    auto* cloneHeader = dynamic_cast<ComMsgHdr*>(clone.get());
    if (!cloneHeader)
        return;
    // The service is copied first, then the whole MsgHdr. The clone therefore carries the
    // request's identifier and media route, which DispatchRequest reads later.
    cloneHeader->SetService(request->GetService());
    static_cast<MsgHdr&>(*cloneHeader) = *header->GetMsgHdr();
    const auto& copies = BodyCopies();
    const auto copy = copies.find(id);
    // A request of a class the dispatch cannot read would run its handler on an empty body: drop it.
    if (copy != copies.end() && !copy->second(*request, *clone))
        return;
    {
        // The lock is held only for the push, so the send thread is blocked for as short a time as
        // possible.
        CsLocker locker(sendLock);
        sendQueue.push_back(std::move(clone));
    }
    // The event is signalled after the lock is released, so the woken send thread can take the
    // lock at once.
    sendEvent.Set();
}

// Called with a queued clone. It runs the handler chosen by the identifier with the fields that
// the copy table put into the clone. Any result other than Ok is turned into a reply through
// AnswerRefusedRequest; Logout, an empty volume list and unknown identifiers return without one.
void NuvBackendAdapter::DispatchRequest(ComMsg& request) {
    const auto* header = dynamic_cast<const ComMsgHdr*>(&request);
    if (!header)
        return;
    // The header fields are read once, here: the identifier selects the case and MediaRoute
    // selects the media key type for the streaming cases.
    const MsgHdr& fields = *header->GetMsgHdr();
    const unsigned int id = fields.MsgId;
    Result code = Ok;
    switch (id) {
    case MsgIdLogout:
        // Logout returns straight away, so no refusal reply is sent whatever happens during the
        // disconnect.
        Disconnect();
        return;
    case MsgIdGetVideoInName: {
        auto& msg = As<ComMsgGetVideoInName>(request);
        code = ReqGetVideoInName(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetVideoInType: {
        auto& msg = As<ComMsgGetVideoInType>(request);
        code = ReqGetVideoInType(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetVideoInState: {
        auto& msg = As<ComMsgGetVideoInState>(request);
        code = ReqGetVideoInState(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetVideoInStatus: {
        auto& msg = As<ComMsgGetVideoInStatus>(request);
        code = ReqGetVideoInStatus(msg.Ids, msg.All);
        break;
    }
    case MsgIdSetPtzControl:
        code = ReqSetPtzControl(As<ComMsgSetPtzControl>(request).PtzControls);
        break;
    case MsgIdGetAudioInName: {
        auto& msg = As<ComMsgGetAudioInName>(request);
        code = ReqGetAudioInName(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetAlarmInName: {
        auto& msg = As<ComMsgGetAlarmInName>(request);
        code = ReqGetAlarmInName(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetAlarmOutName: {
        auto& msg = As<ComMsgGetAlarmOutName>(request);
        code = ReqGetAlarmOutName(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetAlarmInStatus: {
        auto& msg = As<ComMsgGetAlarmInStatus>(request);
        code = ReqGetAlarmInStatus(msg.Ids, msg.All);
        break;
    }
    case MsgIdGetAlarmOutStatus: {
        auto& msg = As<ComMsgGetAlarmOutStatus>(request);
        code = ReqGetAlarmOutStatus(msg.Ids, msg.All);
        break;
    }
    case MsgIdSetAlarmInControl: {
        auto& msg = As<ComMsgSetAlarmInControl>(request);
        code = ReqSetAlarmInControl(msg.Controls, msg.All);
        break;
    }
    case MsgIdSetAlarmOutControl: {
        auto& msg = As<ComMsgSetAlarmOutControl>(request);
        code = ReqSetAlarmOutControl(msg.Controls, msg.Control, msg.All);
        break;
    }
    case MsgIdSetCfg:
        code = ReqSetCfg(As<ComMsgSetCfg>(request).CfgDataList);
        break;
    case MsgIdGetStorage: {
        auto& msg = As<ComMsgGetStorage>(request);
        code = ReqGetStorage(msg.RecServers, msg.AllRecServers);
        break;
    }
    case MsgIdGetHddSmartInfo: {
        auto& msg = As<ComMsgGetHddSmartInfo>(request);
        code = ReqGetHddSmartInfo(msg.Hdds, msg.AllRecServers);
        break;
    }
    case MsgIdGetRecType: {
        auto& msg = As<ComMsgGetRecType>(request);
        code = ReqGetRecType(msg.Avs, msg.AllAvs);
        break;
    }
    case MsgIdGetRecCalendar: {
        auto& msg = As<ComMsgGetRecCalendar>(request);
        code = ReqGetRecCalendar(msg.Avs, msg.StartTime, msg.EndTime, msg.TimeZone);
        break;
    }
    case MsgIdGetRecTimeline: {
        // Every video input: the request's own selection is not used.
        auto& msg = As<ComMsgGetRecTimeline>(request);
        code = ReqGetRecTimeline(msg.StartTime, msg.EndTime, msg.RecType);
        break;
    }
    case MsgIdGetRecEvent: {
        auto& msg = As<ComMsgGetRecEvent>(request);
        code = ReqGetRecEvent(msg.AvId, msg.StartTime, msg.EndTime, msg.RecType, msg.RequiredCount);
        break;
    }
    // The body is copied into the clone for this identifier, but the handler takes no arguments,
    // so none of it is read.
    case MsgIdGetRecStorage:
        code = ReqGetRecStorage();
        break;
    case MsgIdGetRecSize: {
        auto& msg = As<ComMsgGetRecSize>(request);
        code = ReqGetRecSize(msg.StartTime, msg.EndTime);
        break;
    }
    case MsgIdGetRecDays:
        code = ReqGetRecDays(As<ComMsgGetRecDays>(request).RecType);
        break;
    case MsgIdGetRecPeriod:
        code = ReqGetRecPeriod(As<ComMsgGetRecPeriod>(request).RecType);
        break;
    case MsgIdGetRecMode:
        code = ReqGetRecMode();
        break;
    case MsgIdSetRecStorage: {
        auto& msg = As<ComMsgSetRecStorage>(request);
        // An empty volume list ends the request without any reply. Otherwise only the first volume
        // is used, and any further volumes are ignored.
        if (msg.Volumes.empty())
            return;
        const MsgBodyRecVolume& first = *msg.Volumes.front();
        code = ReqSetRecStorage(first.RecType, first.VolumeSize, first.VolumePath);
        break;
    }
    case MsgIdConfirmRecData: {
        auto& msg = As<ComMsgConfirmRecData>(request);
        code = ReqConfirmRecData(msg.Avs, msg.StartTime, msg.EndTime, msg.AllAvs);
        break;
    }
    case MsgIdSetEmgRec: {
        // Chosen by the map alone: the all-inputs flag is not looked at.
        auto& msg = As<ComMsgSetEmgRec>(request);
        code = msg.Avs.empty() ? ReqSetEmgRec(msg.Command) : ReqSetEmgRec(msg.Avs);
        break;
    }
    case MsgIdConfirmNetworkPort:
        code = ReqConfirmNetworkPort(As<ComMsgConfirmNetworkPort>(request).PortNumber);
        break;
    case MsgIdGetSystemInfo:
        code = ReqGetSystemInfo();
        break;
    case MsgIdGetResource:
        code = ReqGetRecServerResource();
        break;
    case MsgIdGetLogMsg: {
        auto& msg = As<ComMsgGetLogMsg>(request);
        code = ReqGetLogMsg(msg.OnlyCount, msg.SearchQuery);
        break;
    }
    case MsgIdSetTriggerFlags: {
        auto& msg = As<ComMsgSetTriggerFlags>(request);
        code = ReqSetTriggerFlags(msg.SetMode, msg.Flags, msg.AllFlags);
        break;
    }
    case MsgIdStartStreaming:
        // Plain streaming requests pass 0 as the request id, while the Mgnt variants below pass
        // their ClientSessionId. Both message kinds are accepted where an MsgBodyStartStreaming or
        // MsgBodyStopStreaming is expected.
        code = DispatchStartStreaming(As<ComMsgStartStreaming>(request), fields.MediaRoute, 0);
        break;
    case MsgIdStopStreaming:
        code = DispatchStopStreaming(As<ComMsgStopStreaming>(request), fields.MediaRoute, 0);
        break;
    case MsgIdSetLiveStreamingPath:
        code = DispatchSetLiveStreamingPath(As<ComMsgSetLiveStreamingPath>(request));
        break;
    case MsgIdSetSearchStreamingPath:
        code = DispatchSetSearchStreamingPath(As<ComMsgSetSearchStreamingPath>(request));
        break;
    case MsgIdMgntRecStartStreaming: {
        auto& msg = As<ComMsgMgntRecStartStreaming>(request);
        code = DispatchStartStreaming(msg, fields.MediaRoute, msg.ClientSessionId);
        break;
    }
    case MsgIdMgntRecStopStreaming: {
        auto& msg = As<ComMsgMgntRecStopStreaming>(request);
        code = DispatchStopStreaming(msg, fields.MediaRoute, msg.ClientSessionId);
        break;
    }
    case MsgIdMgntRecResumeStreaming: {
        auto& msg = As<ComMsgMgntRecResumeStreaming>(request);
        // The media key pairs the stream type taken from the header's MediaRoute with the flow of
        // the body, the same key that DispatchStartStreaming builds for that flow.
        code = ReqResumeStreaming(MediaKey{MediaKeyTypeOf(fields.MediaRoute), msg.FlowId}, msg.ClientSessionId);
        break;
    }
    case MsgIdMgntRecPauseStreaming: {
        auto& msg = As<ComMsgMgntRecPauseStreaming>(request);
        code = ReqPauseStreaming(MediaKey{MediaKeyTypeOf(fields.MediaRoute), msg.FlowId}, msg.ClientSessionId);
        break;
    }
    case MsgIdMgntSetRecServerResource: {
        auto& msg = As<ComMsgMgntSetRecServerResource>(request);
        code = ReqSetRecServerResource(msg.DeviceId, msg.Name, msg.VideoInIds, msg.VideoOutIds, msg.AudioInIds,
                                       msg.AudioOutIds, msg.AlarmInIds, msg.AlarmOutIds);
        break;
    }
    default:
        return; // no handler: the clone is freed unanswered
    }
    // Only failures produce a message here; a successful handler is left to answer on its own.
    if (code != Ok)
        AnswerRefusedRequest(id, code);
}

// Sends an empty reply that carries only the error code. The reply identifier is the request
// identifier with its kind changed from request to reply.
void NuvBackendAdapter::AnswerRefusedRequest(unsigned int requestId, Result code) {
    // Only requests get replies; streams end with an end-of-stream frame of their own.
    if ((requestId >> MsgKindShift) != MsgKindRequest ||
        ((requestId >> MsgFamilyShift) & MsgFamilyMask) == MsgFamilyMediaStreaming)
        return;
    ComMsgFactory* const current = factory;
    if (!current)
        return;
    // For example, 0x10230005 is a request of family 0x023, and its reply identifier becomes
    // 0x20230005. A request such as 0x11000001 is of family 0x100 and was already returned above
    // without any reply.
    const unsigned int replyId = (requestId & ~MsgKindMask) | (MsgKindReply << MsgKindShift);
    std::unique_ptr<ComMsg> reply(current->CreateMsg(replyId));
    auto* header = dynamic_cast<ComMsgHdr*>(reply.get());
    if (!header)
        return;
    header->Result = code;
    // The unique_ptr gives up the reply before it is passed on, so it is not freed here once
    // AddAsyncReplyMsg has it.
    reply.release();
    AddAsyncReplyMsg(header);
}

// Chooses the recorder stream mode from the media key type, selects the streams, and starts them
// under the key built from that type and the flow.
Result NuvBackendAdapter::DispatchStartStreaming(const MsgBodyStartStreaming& body, unsigned char mediaRoute,
                                                 unsigned long long requestId) {
    // emplace leaves an existing entry alone. A flow whose search path was set earlier keeps that
    // mode, and an unseen flow gets DvrStreamModeNone.
    playStreamModes.emplace(body.FlowId, DvrStreamModeNone);
    const unsigned char type = MediaKeyTypeOf(mediaRoute);
    DvrStreamMode mode = DvrStreamModeNone;
    // Backup always uses the first stream, search uses the mode stored for this flow, and live
    // uses the mode set by the last live path request. Any other type stays at DvrStreamModeNone.
    if (type == MediaKeyBackup)
        mode = DvrStreamModeFirst;
    else if (type == MediaKeySearch)
        mode = playStreamModes[body.FlowId];
    else if (type == MediaKeyLive)
        mode = liveStreamMode;

    std::set<StreamId> video;
    std::set<StreamId> audio;
    SelectStreams(properties, body, video, audio);
    // Only search playback honours the requested speed; live and backup are always started at
    // speed 1.
    const unsigned long speed = type == MediaKeySearch ? body.Speed : 1;
    // Never key frames only from here.
    return ReqStartStreaming(MediaKey{type, body.FlowId}, requestId, video, audio, body.StartTime, body.EndTime,
                             body.StreamDir, speed, mode, 0);
}

// Stops the same selection of streams that a start would choose, under the key built from the
// route type and the flow.
Result NuvBackendAdapter::DispatchStopStreaming(const MsgBodyStopStreaming& body, unsigned char mediaRoute,
                                                unsigned long long requestId) {
    std::set<StreamId> video;
    std::set<StreamId> audio;
    SelectStreams(properties, body, video, audio);
    return ReqStopStreaming(MediaKey{MediaKeyTypeOf(mediaRoute), body.FlowId}, requestId, video, audio);
}

Result NuvBackendAdapter::DispatchSetLiveStreamingPath(const MsgBodySetLiveStreamingPath& body) {
    // The mode is worked out before the check below, but it is only stored and sent when some
    // listed input exists.
    const DvrStreamMode mode = PathMode(body.Path);
    bool known = false;
    // known becomes true at the first listed video input that the property store knows. An empty
    // set leaves it false, so the request is answered Ok without changing anything.
    for (const StreamId& stream : body.VideoStreams)
        known = known || properties.IsExistVideoIn(stream.AvId);
    if (!known)
        return Ok;
    // The live mode is stored before the request is sent, so later live starts use it even when
    // this request fails.
    liveStreamMode = mode;
    return ReqSetLiveStreamingPath(mode, 0);
}

Result NuvBackendAdapter::DispatchSetSearchStreamingPath(const MsgBodySetSearchStreamingPath& body) {
    const DvrStreamMode mode = PathMode(body.Path);
    // The mode is stored per flow before the request is sent, so a later search start on this flow
    // picks it up through playStreamModes.
    playStreamModes[body.FlowId] = mode;
    return ReqSetPlayStreamingPath(mode, body.FlowId, body.LastPresentationTime);
}

} // namespace Vesk
