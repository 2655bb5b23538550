#include "Client/Video/LiveMediaClient.h"

#include "Client/Video/FrameQueueClock.h"
#include "Client/Video/NuvDecode.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int kPauseSleepMs = 100;
// While paused the workers other than the queue's own thread wait for the resume, at most this long.
constexpr int kPausedWaitMs = 1000;
// A key frame this much newer than the oldest queued frame of its channel drops that channel's backlog.
constexpr qint64 kFlushAgeMs = 1000;
// Longest gap between two pictures of a channel that is paced.
constexpr int kLongestPacedGapMs = 1000;
// Pacing holds a picture at most one frame period after its frame arrived, and never longer than this.
constexpr qint64 kLongestHoldMs = 100;
// Above this many waiting frames the backlog drains unpaced.
constexpr int kPacedBacklog = 199;
constexpr char kWorkerName[] = "LiveQueue";

} // namespace

LiveMediaClient::LiveMediaClient(FrameQueueClock* clock, int poolSize)
    : clock(clock ? *clock : FrameQueueClock::System()) {
    setObjectName(QLatin1String(kWorkerName));
    for (int& slot : decoderSlots)
        slot = nuv_decode_create();
    poolSize = FrameQueueHelper::WorkerCount(poolSize);
    for (int worker = 0; worker < poolSize; ++worker)
        workers.push_back(std::make_unique<Worker>(FrameQueueHelper::WorkerChannels(worker, poolSize)));
    resetRunState();
}

LiveMediaClient::~LiveMediaClient() {
    // The decoder slots must not go while a worker can still decode on them.
    stop = true;
    pause = false;
    wakeWorkers();
    wait();
    clearQueue();
    for (int slot : decoderSlots)
        if (slot >= 0)
            nuv_decode_delete(slot);
}

int LiveMediaClient::channelOf(const Vesk::Guid& source) {
    QMutexLocker lock(&settingsLock);
    auto it = sources.find(source);
    if (it == sources.end() || it->second < 0 || it->second >= kChannels)
        return -1;
    return it->second;
}

int LiveMediaClient::addFrame(void* message) {
    std::unique_ptr<Vesk::ComMsgStream> frame(static_cast<Vesk::ComMsgStream*>(message));
    const Vesk::Stream* record = FrameQueueHelper::Record(frame.get());
    const int channel = record ? channelOf(record->SourceId) : -1;
    FrameDrops::Reason refused = FrameDrops::UnknownSource;
    if (channel >= 0) {
        const bool key = record->FrameType == Vesk::StreamFrameTypeKey;
        if (key)
            keySeen[channel] = true;
        if (key || keySeen[channel]) {
            const qint64 arrival = clock.Now();
            QMutexLocker lock(&queueLock);
            // The backlog's age is judged by the channel's own frames: a channel whose worker lags, or whose camera
            // stamps differently, holds back no other. The flushed channel goes on from this key frame, which stays
            // queued, so its gate is open again at once.
            if (key && !frames[channel].empty() && record->Time - frames[channel].front().stamp >= kFlushAgeMs)
                dropChannelLocked(channel, FrameDrops::Flushed);
            frames[channel].push_back(
                {frame.release(), record->Time, scheduleLocked(channel, record->Time, arrival), arrivals++});
            ++queued;
            workers[channel % workers.size()]->wake.wakeOne();
            everyChannel.wake.wakeOne();
            return queued;
        }
        refused = FrameDrops::BeforeKeyFrame;
    }
    dropped.Count(refused);
    QMutexLocker lock(&queueLock);
    return queued;
}

qint64 LiveMediaClient::scheduleLocked(int channel, qint64 stamp, qint64 arrival) {
    Schedule& schedule = schedules[channel];
    // The gap in 32 bits, as the recorders' stamps are compared.
    const int gap = static_cast<int>(static_cast<int32_t>(stamp - schedule.lastStamp));
    const bool paced = schedule.running && gap > 0 && gap <= kLongestPacedGapMs;
    const bool dropped = schedule.dropped;
    schedule.running = true;
    schedule.dropped = false;
    schedule.lastStamp = stamp;
    if (!paced) {
        schedule.offset = arrival - stamp;
        return arrival;
    }
    const qint64 ideal = stamp + schedule.offset;
    // On time or late: shown as it comes, and the schedule stays, so one late frame holds back none after it.
    if (ideal <= arrival)
        return arrival;
    // The stamps of dropped frames are no gap to wait for: the schedule moves to this frame.
    if (dropped) {
        schedule.offset = arrival - stamp;
        return arrival;
    }
    // Early: held to its stamp, but at most a frame period. The schedule moves to the picture's time and a
    // millisecond towards the arrivals, so that it follows a recorder whose clock runs fast instead of lagging ever
    // more behind arrival.
    const qint64 due = std::min(ideal, arrival + std::min<qint64>(gap, kLongestHoldMs));
    schedule.offset = due - stamp - 1;
    return due;
}

int LiveMediaClient::getQueueCount() {
    QMutexLocker lock(&queueLock);
    return queued;
}

bool LiveMediaClient::idle() {
    QMutexLocker lock(&queueLock);
    return queued == 0 && inHand == 0;
}

void LiveMediaClient::dropChannelLocked(int channel, FrameDrops::Reason reason) {
    const int count = static_cast<int>(frames[channel].size());
    frames[channel].drain([](Waiting& frame) { delete frame.frame; });
    dropped.Count(reason, static_cast<quint64>(count));
    queued -= count;
    // The schedule keeps what the arrivals showed: a burst that comes after a stall is late by it and drains at
    // once, where a schedule started afresh at its first frame would hold back the rest of it.
    schedules[channel].dropped = true;
}

void LiveMediaClient::clearQueue() {
    QMutexLocker lock(&queueLock);
    for (int channel = 0; channel < kChannels; ++channel)
        dropChannelLocked(channel, FrameDrops::Cleared);
}

void LiveMediaClient::wakeWorkers() {
    QMutexLocker lock(&queueLock);
    for (auto& worker : workers)
        worker->wake.wakeAll();
    everyChannel.wake.wakeAll();
}

void LiveMediaClient::tryWait() {
    pause = true;
    wakeWorkers();
}

void LiveMediaClient::tryResume() {
    pause = false;
    wakeWorkers();
}

void LiveMediaClient::setCodecType(int hostType) {
    codecType = hostType;
}

void LiveMediaClient::setDeviceIndex(int index) {
    deviceIndex = index;
}

void LiveMediaClient::setTimeZone(int zone, int dst) {
    timeZone = zone;
    dstFlag = dst;
}

void LiveMediaClient::setSourceMap(const std::map<Vesk::Guid, int>& map) {
    QMutexLocker lock(&settingsLock);
    sources = map;
}

void LiveMediaClient::setSink(StreamAdapter* adapter) {
    sink = adapter;
}

void LiveMediaClient::setStopFlag(bool value) {
    stop = value;
    if (value)
        wakeWorkers();
}

void LiveMediaClient::resetRunState() {
    QMutexLocker lock(&queueLock);
    schedules.fill(Schedule{});
}

void LiveMediaClient::run() {
    QMutexLocker lock(&runLock);
    pause = false;
    if (stop)
        return;
    resetRunState();
    FrameQueueHelper::RunPool(workers.size(), kWorkerName, [this](size_t worker) { serve(*workers[worker]); });
}

void LiveMediaClient::serve(Worker& worker) {
    do
        pass(worker);
    while (!stop);
}

void LiveMediaClient::runPass() {
    pass(everyChannel);
}

void LiveMediaClient::pass(Worker& worker) {
    if (pause) {
        // The queue's own thread sleeps while paused; the other workers wait for the resume.
        if (&worker == workers[0].get() || &worker == &everyChannel) {
            clock.Sleep(kPauseSleepMs);
        } else {
            QMutexLocker lock(&queueLock);
            if (pause && !stop)
                clock.Wait(worker.wake, queueLock, kPausedWaitMs);
        }
        return;
    }
    int channel = -1;
    Vesk::ComMsgStream* frame = nullptr;
    {
        QMutexLocker lock(&queueLock);
        for (;;) {
            // The worker's picture due first; of two due at once, the earlier arrival.
            channel = -1;
            const Waiting* next = nullptr;
            for (int c = 0; c < kChannels; ++c) {
                if (!(worker.channels >> c & 1) || frames[c].empty())
                    continue;
                const Waiting& head = frames[c].front();
                if (!next || head.due < next->due || (head.due == next->due && head.order < next->order)) {
                    next = &head;
                    channel = c;
                }
            }
            if (!next) {
                // Nothing to do until a frame comes for one of its channels, or a pause or stop; the flags are set
                // before the wake, which takes the queue lock, so none is missed.
                if (!stop && !pause)
                    clock.Wait(worker.wake, queueLock, FrameQueueClock::kNoLimit);
                return;
            }
            const qint64 early = next->due - clock.Now();
            if (early <= 0 || queued > kPacedBacklog)
                break;
            // Woken early by a frame for another of its channels, the worker looks again.
            clock.Wait(worker.wake, queueLock, static_cast<int>(early));
            if (stop || pause)
                return;
        }
        frame = frames[channel].front().frame;
        frames[channel].pop_front();
        --queued;
        ++inHand;
    }
    decodeAndPush(channel, frame);
    --inHand;
}

void LiveMediaClient::decodeAndPush(int channel, Vesk::ComMsgStream* message) {
    std::unique_ptr<Vesk::ComMsgStream> frame(message);
    const Vesk::Stream* record = FrameQueueHelper::Record(frame.get());
    // The source map may have changed since the frame was queued.
    if (!record || channelOf(record->SourceId) != channel) {
        dropped.Count(FrameDrops::UnknownSource);
        return;
    }
    stDecodeHeader header = FrameQueueHelper::DecodeHeader(*record, codecType);
    PictureBuffer& picture = pictures[channel];
    if (!FrameQueueHelper::FitPicture(picture, header) ||
        nuv_decode_process(decoderSlots[channel], &header, const_cast<unsigned char*>(record->GetPayload()),
                           picture.Data()) != 0) {
        dropped.Count(FrameDrops::DecodeFailed);
        return;
    }
    StreamAdapter* target = sink;
    if (!target)
        return;
    target->OnPushStream(FrameQueueHelper::NewFrameInfo(*record, deviceIndex, channel, timeZone, dstFlag),
                         picture.Data());
}
