#include "Client/Video/LiveMediaClient.h"

#include "Client/Video/FrameQueueClock.h"
#include "Client/Video/NuvDecode.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <QMutexLocker>

#include <memory>

namespace {

constexpr int kPauseSleepMs = 100;
constexpr int kPassSleepMs = 1;
// A key frame this much newer than the oldest queued frame drops the backlog.
constexpr qint64 kFlushAgeMs = 1000;
// Longest gap between two pictures of a channel that is paced.
constexpr int kLongestPacedGapMs = 1000;
// Above this many waiting frames the backlog drains unpaced.
constexpr int kPacedBacklog = 199;

} // namespace

LiveMediaClient::LiveMediaClient(FrameQueueClock* clock) : m_clock(clock ? *clock : FrameQueueClock::System()) {
    for (int& slot : m_slots)
        slot = nuv_decode_create();
    resetRunState();
}

LiveMediaClient::~LiveMediaClient() {
    // The decoder slots must not go while the thread can still decode on them.
    m_stop = true;
    m_pause = false;
    wait();
    clearQueue();
    for (int slot : m_slots)
        if (slot >= 0)
            nuv_decode_delete(slot);
}

int LiveMediaClient::channelOf(const Vesk::Guid& source) {
    QMutexLocker lock(&m_settingsLock);
    auto it = m_sources.find(source);
    if (it == m_sources.end() || it->second < 0 || it->second >= kChannels)
        return -1;
    return it->second;
}

int LiveMediaClient::addFrame(void* message) {
    std::unique_ptr<Vesk::ComMsgStream> frame(static_cast<Vesk::ComMsgStream*>(message));
    const Vesk::Stream* record = FrameQueueHelper::Record(frame.get());
    const int channel = record ? channelOf(record->SourceId) : -1;
    if (channel >= 0) {
        const bool key = record->FrameType == Vesk::StreamFrameTypeKey;
        if (key)
            m_keySeen[channel] = true;
        if (key || m_keySeen[channel]) {
            QMutexLocker lock(&m_queueLock);
            if (key && !m_frames.isEmpty() && record->Time - m_frames.first()->StreamData->Time >= kFlushAgeMs) {
                qDeleteAll(m_frames);
                m_frames.clear();
                m_keySeen.fill(false);
                // This key frame stays queued, so its channel's next frames decode against it.
                m_keySeen[channel] = true;
                m_flushed = true;
            }
            m_frames.append(frame.release());
            return m_frames.size();
        }
    }
    QMutexLocker lock(&m_queueLock);
    return m_frames.size();
}

void LiveMediaClient::clearQueue() {
    QMutexLocker lock(&m_queueLock);
    qDeleteAll(m_frames);
    m_frames.clear();
}

void LiveMediaClient::tryWait() {
    m_pause = true;
}

void LiveMediaClient::tryResume() {
    m_pause = false;
}

void LiveMediaClient::setCodecType(int hostType) {
    m_codecType = hostType;
}

void LiveMediaClient::setDeviceIndex(int deviceIndex) {
    m_deviceIndex = deviceIndex;
}

void LiveMediaClient::setTimeZone(int timeZone, int dstFlag) {
    m_timeZone = timeZone;
    m_dstFlag = dstFlag;
}

void LiveMediaClient::setSourceMap(const std::map<Vesk::Guid, int>& sources) {
    QMutexLocker lock(&m_settingsLock);
    m_sources = sources;
}

void LiveMediaClient::setSink(StreamAdapter* sink) {
    m_sink = sink;
}

void LiveMediaClient::setStopFlag(bool stop) {
    m_stop = stop;
}

void LiveMediaClient::resetRunState() {
    m_clockStart.fill(-1);
    m_lastPushed.fill(0);
}

void LiveMediaClient::run() {
    QMutexLocker runLock(&m_runLock);
    m_pause = false;
    if (m_stop)
        return;
    resetRunState();
    do
        runPass();
    while (!m_stop);
}

void LiveMediaClient::runPass() {
    if (m_pause) {
        m_clock.Sleep(kPauseSleepMs);
        return;
    }
    Vesk::ComMsgStream* frame = nullptr;
    int queued = 0;
    {
        QMutexLocker lock(&m_queueLock);
        queued = m_frames.size();
        if (queued > 0)
            frame = m_frames.takeFirst();
    }
    // Only an empty look sleeps: a sleep after every frame would cap the queue near 500 frames a second, below
    // what 16 channels of 30 pictures bring.
    if (frame)
        decodeAndPush(frame, queued);
    else
        m_clock.Sleep(kPassSleepMs);
}

void LiveMediaClient::decodeAndPush(Vesk::ComMsgStream* message, int queued) {
    std::unique_ptr<Vesk::ComMsgStream> frame(message);
    // The stamps of flushed frames are no gap to wait for: pacing starts afresh, as at the start of a run.
    if (m_flushed.exchange(false))
        resetRunState();
    const Vesk::Stream* record = FrameQueueHelper::Record(frame.get());
    if (!record)
        return;
    stDecodeHeader header = FrameQueueHelper::DecodeHeader(*record, m_codecType);
    const int channel = channelOf(record->SourceId);
    if (channel < 0)
        return;
    PictureBuffer& picture = m_pictures[channel];
    if (!picture.Fit(header.width, header.height))
        return;
    const int result =
        nuv_decode_process(m_slots[channel], &header, const_cast<unsigned char*>(record->GetPayload()), picture.Data());
    if (result != 0)
        return;
    StreamAdapter* sink = m_sink;
    if (!sink)
        return;
    stFrameInfo* info = FrameQueueHelper::NewFrameInfo(*record, m_deviceIndex, channel, m_timeZone, m_dstFlag);

    const qint64 now = m_clock.Now();
    const qint64 reading = m_clockStart[channel] < 0 ? 0 : now - m_clockStart[channel];
    qint64 late = 0;
    if (reading <= kLongestPacedGapMs && queued <= kPacedBacklog) {
        // The gap in 32 bits, as the recorders' stamps are compared.
        const int gap = static_cast<int>(static_cast<int32_t>(record->Time - m_lastPushed[channel]));
        if (gap <= kLongestPacedGapMs && gap > reading)
            m_clock.Sleep(static_cast<int>(gap - reading));
        else if (gap > 0 && gap <= kLongestPacedGapMs)
            late = reading - gap;
    }
    m_lastPushed[channel] = record->Time;
    // A picture pushed late keeps its lateness on the channel's clock, so the channel catches up instead of
    // staying behind its stamps for good (the backlog would then drain only above 199 frames).
    m_clockStart[channel] = m_clock.Now() - late;
    sink->OnPushStream(info, picture.Data());
}
