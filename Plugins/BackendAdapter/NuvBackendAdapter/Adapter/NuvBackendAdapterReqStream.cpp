// Streaming handlers: requests become plays and stops of the stream manager, and every frame its services deliver
// becomes a stream message for the client. A stream the adapter cannot serve ends with an end-of-stream frame that
// carries the reason, so the client's stream consumer always sees its stream end.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvReplyHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrServiceMgr.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace Vesk {

namespace {

using namespace ResultCode;

// Bit n for each stream whose channel number is n; streams the store does not know add nothing.
template <class ChannelOf> long ChannelMask(const std::set<StreamId>& streams, ChannelOf channelOf) {
    long mask = 0;
    for (const StreamId& stream : streams) {
        const int channel = channelOf(stream.AvId);
        if (channel >= 0 && channel < static_cast<int>(sizeof(long) * 8 - 1))
            mask |= 1L << channel;
    }
    return mask;
}

// Pauses or resumes a playback or backup stream: only its receive thread stops or goes on reading, the recorder is
// not asked. A refusal ends the client's stream.
Result ChangePause(NuvBackendAdapter& adapter, NuvH264DvrServiceMgr& manager,
                   Result (NuvH264DvrServiceMgr::*change)(const MediaKey&), MediaKey key,
                   unsigned long long requestId) {
    const Result login = adapter.ConfirmLogin();
    if (login != Ok) {
        adapter.SendStoppedStream(MediaRouteOf(key.type), key.index, requestId, login);
        return login;
    }
    if (key.type != MediaKeySearch && key.type != MediaKeyBackup)
        return InvalidArgument;
    const Result changed = (manager.*change)(key);
    if (changed != Ok)
        adapter.SendStoppedStream(MediaRouteOf(key.type), key.index, requestId, Failed);
    return changed;
}

} // namespace

Result NuvBackendAdapter::ReqStartStreaming(MediaKey key, unsigned long long requestId, const std::set<StreamId>& video,
                                            const std::set<StreamId>& audio, long long start, long long end,
                                            unsigned char direction, unsigned long speed, DvrStreamMode mode,
                                            int iframeOnly) {
    const unsigned char mediaCode = MediaRouteOf(key.type);
    // A disconnect between the login check and the play would leave a stream on the old connection that no stop
    // reaches any more; a disconnect waits for the play instead, then ends its stream.
    CsLocker connecting(connectLock);
    const Result login = ConfirmLogin();
    if (login != Ok) {
        SendStoppedStream(mediaCode, key.index, requestId, login);
        return login;
    }
    AfterConnectionCheck(GuardedStep::StartStreaming);
    if (video.empty() && audio.empty()) {
        SendStoppedStream(mediaCode, key.index, requestId, Ok);
        return InvalidArgument;
    }
    const long videoMask = static_cast<long>(properties.GetVideoInChannelMask(video));
    const long audioMask = static_cast<long>(key.type == MediaKeyLive ? properties.GetAudioInChannelMask(audio)
                                                                      : properties.GetVideoInChannelMask(audio));
    // Streams that name no channel of the store would start nothing and never end: the client is told at once.
    if (videoMask == 0 && audioMask == 0) {
        SendStoppedStream(mediaCode, key.index, requestId, InvalidArgument);
        return InvalidArgument;
    }
    const Result played = streamManager->PlayStream(key, requestId, properties, CurrentRtspInfo(), videoMask, audioMask,
                                                    mode, start, end, direction, speed, iframeOnly);
    if (played != Ok)
        SendStoppedStream(mediaCode, key.index, requestId, played);
    return played;
}

Result NuvBackendAdapter::ReqStopStreaming(MediaKey key, unsigned long long requestId, const std::set<StreamId>& video,
                                           const std::set<StreamId>& audio) {
    const Result login = ConfirmLogin();
    if (login != Ok) {
        SendStoppedStream(MediaRouteOf(key.type), key.index, requestId, login);
        return login;
    }
    if (video.empty() && audio.empty())
        return Ok;
    const auto& store = properties;
    const long videoMask = ChannelMask(video, [&](const Guid& id) { return store.GetVideoInChannel(id); });
    const long audioMask = key.type == MediaKeyLive
                               ? ChannelMask(audio, [&](const Guid& id) { return store.GetAudioInChannel(id); })
                               : ChannelMask(audio, [&](const Guid& id) { return store.GetVideoInChannel(id); });
    return streamManager->StopStream(key, videoMask, audioMask);
}

Result NuvBackendAdapter::ReqResumeStreaming(MediaKey key, unsigned long long requestId) {
    return ChangePause(*this, *streamManager, &NuvH264DvrServiceMgr::ResumeStream, key, requestId);
}

Result NuvBackendAdapter::ReqPauseStreaming(MediaKey key, unsigned long long requestId) {
    return ChangePause(*this, *streamManager, &NuvH264DvrServiceMgr::PauseStream, key, requestId);
}

Result NuvBackendAdapter::ReqSetLiveStreamingPath(DvrStreamMode mode, unsigned char index) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    // A live stream that does not play yet takes the index when it starts.
    streamManager->SetLiveStreamingPath(MediaKey{MediaKeyLive, index}, mode);
    return Ok;
}

Result NuvBackendAdapter::ReqSetPlayStreamingPath(DvrStreamMode mode, unsigned char index, long long time) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    streamManager->SetPlayStreamingPath(MediaKey{MediaKeySearch, index}, mode, time);
    return Ok;
}

void NuvBackendAdapter::SendStoppedStream(unsigned char mediaCode, unsigned char index, unsigned long long requestId,
                                          Result result) {
    const std::size_t total = sizeof(Stream) + StreamTrailerFlagAndRequestIdLength;
    auto* bytes = new (std::nothrow) unsigned char[total]();
    if (!bytes)
        return;
    Stream header{};
    header.HeaderLength = StreamHeaderLength;
    header.MediaKind = StreamMediaKindVideo;
    header.Direction = StreamDirectionForward;
    header.State = StreamStateEnd;
    header.CodecForm = StreamCodecFormGuid;
    header.StreamIndex = index;
    header.SourceId = properties.GetVideoInIdByChannel(0);
    header.Time = 0;
    header.PayloadLength = 0;
    header.TrailerLength = StreamTrailerFlagAndRequestIdLength;
    std::memcpy(bytes, &header, sizeof header);
    WriteStreamTrailer(bytes + sizeof header, StreamTrailerTagEnd, requestId);
    OnStream(reinterpret_cast<Stream*>(bytes), mediaCode, result);
}

void NuvBackendAdapter::OnStartedStream(Result result) {
    if (result == Ok)
        return;
    AddAsyncReplyMsg(new ComMsgHdr(MsgIdTriggerStreamFailure));
}

void NuvBackendAdapter::OnStream(Stream* frame, unsigned char mediaCode, Result result) {
    // The frame is ours from the call on; one that cannot be wrapped is lost.
    std::unique_ptr<unsigned char[]> owned(reinterpret_cast<unsigned char*>(frame));
    auto message = NuvReplyHelper::Create<ComMsgStream>(factory, MsgIdStream);
    if (!message)
        return;
    message->MediaRoute = mediaCode;
    message->Result = result;
    message->BodyLength = frame && frame->HeaderLength == StreamHeaderLength
                              ? StreamHeaderLength + frame->PayloadLength + frame->TrailerLength
                              : 0;
    message->StreamData = reinterpret_cast<Stream*>(owned.release());
    AddAsyncReplyMsg(message.release());
}

void NuvBackendAdapter::OnClientFull(unsigned char, unsigned char, unsigned long long) {}

void NuvBackendAdapter::OnOverwrite(unsigned char, unsigned char, unsigned long long) {}

} // namespace Vesk
