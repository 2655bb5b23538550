#include "Client/Video/FrameQueueThread.h"

#include "Client/Video/FrameQueueClock.h"
#include "Client/Video/NuvDecode.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/EngineTime.h"

#include <QMutexLocker>

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int kPauseSleepMs = 100;
constexpr int kEmptySleepMs = 10;
// Flow control: above this many waiting frames the recorder is paused, at this many or fewer resumed.
constexpr int kPauseBacklog = 200;
constexpr int kResumeBacklog = 19;
// Pacing: the fastest paced speed and the longest paced gap between two pictures of a channel.
constexpr int kFastestPacedSpeed = 4;
constexpr int kLongestPacedGapMs = 999;
// Engine time (milliseconds since 1601) of 1970-01-01 00:00 UTC.

} // namespace

FrameQueueThread::FrameQueueThread(QObject* parent, FrameQueueClock* clock)
    : QThread(parent), m_clock(clock ? *clock : FrameQueueClock::System()) {
    m_slots.fill(-1);
    m_firstFrame.fill(true);
    m_clockStart.fill(-1);
}

FrameQueueThread::~FrameQueueThread() {
    setStopFlag(true);
    m_pause = false;
    wait();
    QMutexLocker lock(&m_queueLock);
    qDeleteAll(m_frames);
    m_frames.clear();
}

void FrameQueueThread::setCodecIndex(int* codecIndex) {
    QMutexLocker lock(&m_queueLock);
    for (int i = 0; i < kChannels; ++i)
        m_slots[i] = codecIndex ? codecIndex[i] : -1;
}

void FrameQueueThread::setCodecType(int hostType) {
    m_codecType = hostType;
}

void FrameQueueThread::setChannelInfo(QMap<std::string, int> channels) {
    // Keys are identifiers in their 36-character text form; other texts name no source.
    std::map<Vesk::Guid, int> ids;
    for (auto it = channels.constBegin(); it != channels.constEnd(); ++it) {
        Vesk::Guid id{};
        try {
            if (id.FromString(it.key()) && id.ToString(1) == it.key())
                ids[id] = it.value();
        } catch (const std::runtime_error&) {
        }
    }
    QMutexLocker lock(&m_queueLock);
    m_channels = std::move(channels);
    m_channelIds = std::move(ids);
}

void FrameQueueThread::setPlaySpeed(int speed) {
    m_playSpeed = speed;
    wakePacing();
}

void FrameQueueThread::setRenderSpeed(int speed) {
    setPlaySpeed(speed);
}

void FrameQueueThread::setPlayTimeRange(long start, long end) {
    m_playStart = start;
    m_playEnd = end;
}

long FrameQueueThread::playStartTime() const {
    return m_playStart;
}

long FrameQueueThread::playEndTime() const {
    return m_playEnd;
}

long FrameQueueThread::getLastFrameTime() const {
    const qint64 seconds = (m_lastFrameTime - Vesk::Ms1601To1970) / 1000;
    return seconds < 0 ? 0 : static_cast<long>(seconds);
}

void FrameQueueThread::clearLastFrameTime() {
    m_lastFrameTime = 0;
}

void FrameQueueThread::setDeviceIndex(int deviceIndex) {
    m_deviceIndex = deviceIndex;
}

void FrameQueueThread::setTimeZone(int timeZone, int dstFlag) {
    m_timeZone = timeZone;
    m_dstFlag = dstFlag;
}

void FrameQueueThread::setSink(StreamAdapter* sink) {
    // Every call into the sink holds the queue lock.
    QMutexLocker lock(&m_queueLock);
    m_sink = sink;
}

StreamAdapter* FrameQueueThread::sink() const {
    return m_sink;
}

void FrameQueueThread::setStopFlag(bool stop) {
    m_stop = stop;
    wakePacing();
}

int FrameQueueThread::addFrame(void* message) {
    QMutexLocker lock(&m_queueLock);
    m_frames.append(static_cast<Vesk::ComMsgStream*>(message));
    return m_frames.size();
}

int FrameQueueThread::getQueueCount() {
    QMutexLocker lock(&m_queueLock);
    return m_frames.size();
}

void FrameQueueThread::clearQueue() {
    {
        QMutexLocker lock(&m_queueLock);
        qDeleteAll(m_frames);
        m_frames.clear();
        m_channels.clear();
        m_channelIds.clear();
        m_firstFrame.fill(true);
        ++m_generation;
    }
    wakePacing();
}

void FrameQueueThread::tryWait() {
    {
        // Under the queue lock, so a picture being decoded is pushed before the end-of-stream record or not at all.
        QMutexLocker lock(&m_queueLock);
        m_pause = true;
        if (StreamAdapter* sink = m_sink)
            sink->OnPushStream(FrameQueueHelper::NewEndOfStream(), nullptr);
    }
    wakePacing();
}

void FrameQueueThread::tryResume() {
    m_pause = false;
}

void FrameQueueThread::wakePacing() {
    QMutexLocker lock(&m_paceLock);
    m_paceWake.wakeAll();
}

qint64 FrameQueueThread::clockReading(int channel) const {
    return m_clockStart[channel] < 0 ? 0 : m_clock.Now() - m_clockStart[channel];
}

void FrameQueueThread::run() {
    QMutexLocker runLock(&m_runLock);
    if (m_stop)
        return;
    m_recorderPaused = false;
    do
        runPass();
    while (!m_stop);
}

void FrameQueueThread::flowControl(int queued) {
    if (!m_recorderPaused && queued > kPauseBacklog) {
        m_recorderPaused = true;
        emit pauseStream();
    } else if (m_recorderPaused && queued <= kResumeBacklog) {
        m_recorderPaused = false;
        emit resumeStream();
    }
}

bool FrameQueueThread::pace(QMutexLocker& queueLock, int channel, qint64 gap) {
    const quint64 generation = m_generation;
    // The queue lock is given up while waiting, so the delivering thread can go on queueing frames.
    queueLock.unlock();
    {
        QMutexLocker lock(&m_paceLock);
        for (;;) {
            const int speed = m_playSpeed < 1 ? 1 : m_playSpeed.load();
            if (speed > kFastestPacedSpeed || m_stop || m_pause)
                break;
            const qint64 elapsed = clockReading(channel) - m_previousReading[channel];
            if (speed * elapsed > gap)
                break;
            // Due once speed x elapsed exceeds the gap; a speed change wakes the wait early.
            const qint64 due = gap / speed + 1;
            m_clock.Wait(m_paceWake, m_paceLock, static_cast<int>(due - elapsed));
        }
    }
    queueLock.relock();
    return !m_stop && !m_pause && generation == m_generation;
}

void FrameQueueThread::runPass() {
    if (m_pause) {
        m_clock.Sleep(kPauseSleepMs);
        return;
    }
    int queued;
    {
        QMutexLocker lock(&m_queueLock);
        queued = m_frames.size();
    }
    if (queued == 0) {
        m_clock.Sleep(kEmptySleepMs);
        return;
    }
    flowControl(queued);

    QMutexLocker lock(&m_queueLock);
    if (m_frames.isEmpty())
        return;
    Vesk::ComMsgStream* frame = m_frames.first();
    const Vesk::Stream* record = FrameQueueHelper::Record(frame);
    const int type = record ? record->FrameType : -1;
    auto channelIt = record ? m_channelIds.find(record->SourceId) : m_channelIds.end();
    const int channel = channelIt == m_channelIds.end() ? -1 : channelIt->second;
    if (type < 0 || type == 1 || type > Vesk::StreamFrameTypeOther || channel < 0 || channel >= kChannels) {
        m_frames.removeFirst();
        delete frame;
        return;
    }

    if (m_firstFrame[channel] || type == Vesk::StreamFrameTypeUnknown) {
        m_clockStart[channel] = m_clock.Now();
    } else {
        // The gap in 32 bits, as the recorders' stamps are compared; reverse playback counts backwards.
        const qint64 gap = std::abs(static_cast<qint64>(static_cast<int32_t>(record->Time - m_previousStamp[channel])));
        if (m_playSpeed <= kFastestPacedSpeed && gap <= kLongestPacedGapMs && !pace(lock, channel, gap))
            return;
    }

    stDecodeHeader header = FrameQueueHelper::DecodeHeader(*record, m_codecType);
    PictureBuffer& picture = m_pictures[channel];
    int result = -1;
    if (picture.Fit(header.width, header.height))
        result = nuv_decode_process(m_slots[channel], &header, const_cast<unsigned char*>(record->GetPayload()),
                                    picture.Data());
    if (result == 0) {
        m_firstFrame[channel] = false;
        StreamAdapter* sink = m_sink;
        if (type != Vesk::StreamFrameTypeUnknown && !m_stop && sink)
            sink->OnPushStream(FrameQueueHelper::NewFrameInfo(*record, m_deviceIndex, channel, m_timeZone, m_dstFlag),
                               picture.Data());
    }
    m_lastFrameTime = record->Time;
    m_previousStamp[channel] = record->Time;
    m_previousReading[channel] = clockReading(channel);
    m_frames.removeFirst();
    delete frame;
}
