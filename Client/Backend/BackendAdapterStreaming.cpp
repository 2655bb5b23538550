// Streaming control: live video and playback start with a stream-path request and a start request naming the
// recorder's inputs, then set up and resume the matching frame queue; stops, play speeds and directions, the
// playback queue's pause and resume, and the display mask that filters frames.

#include "Client/Backend/BackendAdapter.h"

#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/LiveMediaClient.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetLiveStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetSearchStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"
#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Platform/Common/Result.h"

#include <QDebug>
#include <QMutexLocker>

#include <string>

namespace {

using namespace Vesk::ResultCode;

// Every start, stop, pause and resume in this file uses this flow id.
constexpr unsigned char kFlowId = 0;
// stopLocked sleeps this long after each stop while streamLock is still held, so a start that
// follows waits for it as well.
constexpr unsigned long kStopSettleMs = 100;
// Fast mode doubles the speed through 2, 4, 8 and so on up to 64. A doubling past 64 is ignored
// and leaves the speed as it was.
constexpr int kFastestSpeed = 64;
// From this speed on the recorder sends faster itself; below it the playback queue paces.
constexpr int kRecorderSpeed = 8;
constexpr int kModePlay = 1;
constexpr int kModeFast = 2;
constexpr int kModeStop = 3;
// streamList keeps only the low 16 bits of a channel mask before testing channels.
constexpr long kChannelBits = 0xFFFF;

// Addresses a pause or resume to the client's playback of that session.
template <class Request> Request& ForPlayback(Request& request, unsigned long long session) {
    request.MediaRoute = Vesk::MediaRoutePlayback;
    request.FlowId = kFlowId;
    request.ClientSessionId = session;
    return request;
}

} // namespace

// Picks the sources whose channel bit is set; for example, mask 0x5 takes the sources on channels
// 0 and 2. Sources mapped to a negative channel or to kChannels or above are left out. Each source
// becomes one StreamId built from it and 0.
std::set<Vesk::StreamId> BackendAdapter::streamList(long channelMask) {
    const long mask = channelMask & kChannelBits;
    std::set<Vesk::StreamId> streams;
    QMutexLocker locker(&infoLock);
    for (const auto& [source, channel] : channelOfSource)
        if (channel >= 0 && channel < kChannels && (mask >> channel) & 1)
            streams.insert(Vesk::StreamId{source, 0});
    return streams;
}

// The public entry takes streamLock itself; code that already holds it calls stopLocked instead.
void BackendAdapter::StopStreaming() {
    QMutexLocker locker(&streamLock);
    stopLocked();
}

// Must run with streamLock held. It stops whichever route playbackMode says the last start chose,
// then waits on that queue and clears it. streaming turns false first.
void BackendAdapter::stopLocked() {
    qDebug() << "StopStreaming-----IN";
    streaming = false;
    if (playbackMode) {
        {
            // No frame of the stopped playback is queued from here on; those queued before go with the queue's.
            QMutexLocker taken(&sessionLock);
            takenSession = 0;
        }
        Vesk::ComMsgMgntRecStopStreaming request;
        request.MediaRoute = Vesk::MediaRoutePlayback;
        request.FlowId = kFlowId;
        request.AllVideoStreams = 1;
        request.AllAudioStreams = 1;
        // The playback stop names the current session; the live stop names none.
        request.ClientSessionId = playbackSession;
        send(request);
        playbackQueue->tryWait();
        playbackQueue->clearQueue();
    } else {
        Vesk::ComMsgStopStreaming request;
        request.MediaRoute = Vesk::MediaRouteLive;
        request.FlowId = kFlowId;
        request.AllVideoStreams = 1;
        request.AllAudioStreams = 1;
        send(request);
        liveQueue->tryWait();
        liveQueue->clearQueue();
    }
    qDebug() << "StopStreaming-----OUT";
    QThread::msleep(kStopSettleMs);
}

// The path request's result is not checked; only the start's result decides the return value.
// playbackMode and takenSession are reset before the start goes out, so takesSession rejects every
// session once live starts.
bool BackendAdapter::startLiveRequests(const std::set<Vesk::StreamId>& streams, int streamPath) {
    Vesk::ComMsgSetLiveStreamingPath path;
    path.VideoStreams = streams;
    path.Path = static_cast<unsigned long>(streamPath);
    send(path);

    Vesk::ComMsgStartStreaming start;
    start.MediaRoute = Vesk::MediaRouteLive;
    start.FlowId = kFlowId;
    start.StreamDir = 1;
    start.AllVideoStreams = 0;
    start.AllAudioStreams = 0;
    start.VideoStreams = streams;
    playbackMode = false;
    {
        QMutexLocker taken(&sessionLock);
        takenSession = 0;
    }
    return send(start) == Ok;
}

// The queue gets the codec, device, zone and source map before it resumes. The map is read under
// infoLock, the same lock streamList reads it under.
void BackendAdapter::resumeLiveQueue() {
    liveQueue->setCodecType(codecType);
    liveQueue->setDeviceIndex(deviceIdx);
    liveQueue->setTimeZone(timeZone, dstFlag);
    {
        QMutexLocker locker(&infoLock);
        liveQueue->setSourceMap(channelOfSource);
    }
    liveQueue->tryResume();
    firstFrameSeen = false;
    streaming = true;
}

// streaming stays false while the requests go out and turns true only in resumeLiveQueue. A failed
// start therefore leaves it false and the queue not resumed.
void BackendAdapter::PlayLive(long channelMask, int stream_path) {
    qDebug() << "PlayLive----- IN";
    QMutexLocker locker(&streamLock);
    const std::set<Vesk::StreamId> streams = streamList(channelMask);
    streaming = false;
    if (startLiveRequests(streams, stream_path))
        resumeLiveQueue();
    qDebug() << "PlayLive----- OUT";
}

// Each start draws a new session number from lastSession. playbackSession keeps it for pause,
// resume and stop, and takenSession lets takesSession accept that session's frames. playDirection
// is cut to its low byte for the one-byte StreamDir.
bool BackendAdapter::startPlaybackRequests(const std::set<Vesk::StreamId>& streams, long startTime, long endTime,
                                           int playDirection, int speed, int streamPath) {
    Vesk::ComMsgSetSearchStreamingPath path;
    path.FlowId = kFlowId;
    path.Path = static_cast<unsigned long>(streamPath);
    path.LastPresentationTime = startTime;
    send(path);

    Vesk::ComMsgMgntRecStartStreaming start;
    start.MediaRoute = Vesk::MediaRoutePlayback;
    start.FlowId = kFlowId;
    start.StreamDir = static_cast<unsigned char>(playDirection & 0xFF);
    start.AllVideoStreams = 0;
    start.AllAudioStreams = 0;
    start.VideoStreams = streams;
    start.StartTime = startTime;
    start.EndTime = endTime;
    start.Speed = static_cast<unsigned int>(speed);
    // A session of its own, taken before the plug-in can hand up a frame of it.
    const unsigned long long session = ++lastSession;
    playbackSession = session;
    {
        QMutexLocker taken(&sessionLock);
        takenSession = session;
    }
    start.ClientSessionId = session;
    return send(start) == Ok;
}

// The queue receives the same settings as the live one, plus decoder slots, speed, time range and
// a channel map. That map is keyed by each source's ToString(1) text, copied under infoLock.
void BackendAdapter::resumePlaybackQueue(long startTime, long endTime, int speed) {
    playbackQueue->setCodecIndex(decoderSlots.data());
    playbackQueue->setCodecType(codecType);
    playbackQueue->setDeviceIndex(deviceIdx);
    playbackQueue->setTimeZone(timeZone, dstFlag);
    playbackQueue->setStopFlag(false);
    playbackQueue->setPlaySpeed(speed);
    playbackQueue->setPlayTimeRange(startTime, endTime);
    QMap<std::string, int> channels;
    {
        QMutexLocker locker(&infoLock);
        for (const auto& [source, channel] : channelOfSource)
            channels.insert(source.ToString(1), channel);
    }
    playbackQueue->setChannelInfo(channels);
    playbackQueue->tryResume();
    firstFrameSeen = false;
    streaming = true;
}

// Requires streamLock. playbackMode, playSpeed and direction are stored even when the start fails,
// so a later ReqStartStreaming restarts playback with them.
void BackendAdapter::startPlaybackLocked(long channelMask, long startTime, long endTime, int playDirection, int speed,
                                         int streamPath) {
    streaming = false;
    const std::set<Vesk::StreamId> streams = streamList(channelMask);
    playbackMode = true;
    playSpeed = speed;
    direction = playDirection;
    if (startPlaybackRequests(streams, startTime, endTime, playDirection, speed, streamPath))
        resumePlaybackQueue(startTime, endTime, speed);
}

void BackendAdapter::PlaySearchStream(long channelMask, long startTime, long endTime, int playDirection, int speed,
                                      int stream_path) {
    qDebug() << "PlaySearchStream-----IN";
    QMutexLocker locker(&streamLock);
    startPlaybackLocked(channelMask, startTime, endTime, playDirection, speed, stream_path);
    qDebug() << "PlaySearchStream-----OUT";
}

// Mode 3 stops and resets the speed to 1, and modes other than 1, 2 and 3 do nothing. A new
// direction restarts at startTime at speed 1 with end time 0. Fast doubles the speed: 4 to 8
// restarts the stream at 8, while 2 to 4 only tells the queue. Play returns to speed 1, restarting
// only when the old speed was 8 or more.
void BackendAdapter::ReqSearchPlay(int newDirection, int mode, long channelMask, int streamPath, long startTime) {
    if (mode == kModeStop) {
        playSpeed = 1;
        StopStreaming();
        return;
    }
    if (mode != kModePlay && mode != kModeFast)
        return;
    if (newDirection != direction) {
        // StopStreaming and PlaySearchStream each take streamLock themselves, so the lock is free
        // between the stop and the restart.
        StopStreaming();
        PlaySearchStream(channelMask, startTime, 0, newDirection, 1, streamPath);
        return;
    }
    if (mode == kModeFast) {
        const int speed = 2 * playSpeed;
        if (speed > kFastestSpeed)
            return;
        playSpeed = speed;
        if (speed >= kRecorderSpeed) {
            StopStreaming();
            PlaySearchStream(channelMask, startTime, 0, direction, speed, streamPath);
        }
        playbackQueue->setPlaySpeed(speed);
        return;
    }
    if (playSpeed >= kRecorderSpeed) {
        StopStreaming();
        PlaySearchStream(channelMask, startTime, 0, direction, 1, streamPath);
    }
    playSpeed = 1;
    playbackQueue->setPlaySpeed(1);
}

// Restarts the current route with a new mask and path. An empty stream set stops streaming and
// returns; otherwise any running stream is stopped first. Playback resumes from the last frame
// time the queue saw, or from its start time when that is 0, keeping the old end time, direction
// and speed.
void BackendAdapter::ReqStartStreaming(long channel_mask, int path) {
    std::set<Vesk::StreamId> streams;
    {
        QMutexLocker locker(&streamLock);
        streams = streamList(channel_mask);
    }
    if (streaming || streams.empty())
        StopStreaming();
    if (streams.empty())
        return;

    // Retaken after StopStreaming released it, since StopStreaming locks streamLock itself.
    QMutexLocker locker(&streamLock);
    if (playbackMode) {
        long startTime = playbackQueue->getLastFrameTime();
        if (startTime == 0)
            startTime = playbackQueue->playStartTime();
        const long endTime = playbackQueue->playEndTime();
        if (startPlaybackRequests(streams, startTime, endTime, direction, playSpeed, path))
            resumePlaybackQueue(startTime, endTime, playSpeed);
    } else if (startLiveRequests(streams, path)) {
        resumeLiveQueue();
    }
}

// Rebuilds displayMask with a true entry for each set bit below kChannels. Channels whose bit is
// clear have no entry at all, rather than a false one.
void BackendAdapter::ReqSetVideoChannelMask(long channelMask) {
    QMutexLocker locker(&maskLock);
    displayMask.clear();
    for (int channel = 0; channel < kChannels; ++channel)
        if ((channelMask >> channel) & 1)
            displayMask.insert(channel, true);
}

void BackendAdapter::PauseSearchStream() {
    Vesk::ComMsgMgntRecPauseStreaming request;
    // Pause and resume go to the session of the latest playback start.
    send(ForPlayback(request, playbackSession));
}

void BackendAdapter::ResumeSearchStream() {
    Vesk::ComMsgMgntRecResumeStreaming request;
    send(ForPlayback(request, playbackSession));
}

// Session 0 never matches. After a playback stop or a live start, which set takenSession to 0, no
// session is accepted.
bool BackendAdapter::takesSession(unsigned long long session) {
    QMutexLocker taken(&sessionLock);
    return session != 0 && session == takenSession;
}

// Takes streamLock before sessionLock, the same order stopLocked uses. It stops only while the
// session is still the current one, so a stop for an older session after a restart is ignored.
bool BackendAdapter::stopSession(unsigned long long session) {
    QMutexLocker locker(&streamLock);
    if (!takesSession(session))
        return false;
    stopLocked();
    return true;
}

void BackendAdapter::PushStreamStop(bool isStop) {
    pushStop = isStop;
}
