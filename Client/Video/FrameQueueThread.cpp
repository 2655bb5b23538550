#include "Client/Video/FrameQueueThread.h"

#include "Client/Video/FrameQueueClock.h"
#include "Client/Video/NuvDecode.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/EngineTime.h"

#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int kPauseSleepMs = 100;
// While paused the workers other than the queue's own thread wait for the resume, at most this long.
constexpr int kPausedWaitMs = 1000;
// Flow control: above this many waiting frames the recorder is paused, at this many or fewer resumed.
constexpr int kPauseBacklog = 200;
constexpr int kResumeBacklog = 19;
// Pacing: the fastest paced speed and the longest paced gap between two pictures of a channel.
constexpr int kFastestPacedSpeed = 4;
constexpr int kLongestPacedGapMs = 999;
constexpr char kWorkerName[] = "PlaybackQueue";

bool Decodable(int type) {
    return type >= 0 && type != 1 && type <= Vesk::StreamFrameTypeOther;
}

} // namespace

FrameQueueThread::FrameQueueThread(QObject* parent, FrameQueueClock* clock, int poolSize)
    : QThread(parent), clock(clock ? *clock : FrameQueueClock::System()) {
    setObjectName(QLatin1String(kWorkerName));
    decoderSlots.fill(-1);
    firstFrame.fill(true);
    clockStart.fill(-1);
    poolSize = FrameQueueHelper::WorkerCount(poolSize);
    for (int worker = 0; worker < poolSize; ++worker) {
        const unsigned other = worker == 0 ? 1u << kOtherLane : 0;
        workers.push_back(std::make_unique<Worker>(other | FrameQueueHelper::WorkerChannels(worker, poolSize)));
    }
}

FrameQueueThread::~FrameQueueThread() {
    setStopFlag(true);
    pause = false;
    wait();
    QMutexLocker lock(&queueLock);
    for (auto& lane : lanes)
        lane.drain([](Waiting& waiting) { delete waiting.frame; });
    queued = 0;
}

void FrameQueueThread::setCodecIndex(int* codecIndex) {
    QMutexLocker lock(&queueLock);
    for (int i = 0; i < kChannels; ++i)
        decoderSlots[i] = codecIndex ? codecIndex[i] : -1;
}

void FrameQueueThread::setCodecType(int hostType) {
    codecType = hostType;
}

void FrameQueueThread::setChannelInfo(QMap<std::string, int> map) {
    // Keys are identifiers in their 36-character text form; other texts name no source.
    std::map<Vesk::Guid, int> ids;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        Vesk::Guid id{};
        try {
            if (id.FromString(it.key()) && id.ToString(1) == it.key())
                ids[id] = it.value();
        } catch (const std::runtime_error&) {
        }
    }
    QMutexLocker lock(&queueLock);
    channels = std::move(map);
    channelIds = std::move(ids);
}

void FrameQueueThread::setPlaySpeed(int speed) {
    playSpeed = speed;
    wakeWorkers();
}

void FrameQueueThread::setRenderSpeed(int speed) {
    setPlaySpeed(speed);
}

void FrameQueueThread::setPlayTimeRange(long start, long end) {
    playStart = start;
    playEnd = end;
}

long FrameQueueThread::playStartTime() const {
    return playStart;
}

long FrameQueueThread::playEndTime() const {
    return playEnd;
}

long FrameQueueThread::getLastFrameTime() const {
    const qint64 seconds = (lastFrameTime - Vesk::Ms1601To1970) / 1000;
    return seconds < 0 ? 0 : static_cast<long>(seconds);
}

void FrameQueueThread::clearLastFrameTime() {
    QMutexLocker lock(&queueLock);
    lastFrame.Restart();
    lastFrameTime = 0;
}

void FrameQueueThread::setDeviceIndex(int index) {
    deviceIndex = index;
}

void FrameQueueThread::setTimeZone(int zone, int dst) {
    timeZone = zone;
    dstFlag = dst;
}

void FrameQueueThread::setSink(StreamAdapter* sink) {
    QWriteLocker lock(&sinkLock);
    target = sink;
}

StreamAdapter* FrameQueueThread::sink() const {
    return target;
}

void FrameQueueThread::setStopFlag(bool value) {
    stop = value;
    wakeWorkers();
}

int FrameQueueThread::laneLocked(Vesk::ComMsgStream* frame) const {
    const Vesk::Stream* record = FrameQueueHelper::Record(frame);
    if (!record || !Decodable(record->FrameType))
        return kOtherLane;
    auto found = channelIds.find(record->SourceId);
    if (found == channelIds.end() || found->second < 0 || found->second >= kChannels)
        return kOtherLane;
    return found->second;
}

int FrameQueueThread::addFrame(void* message) {
    auto* frame = static_cast<Vesk::ComMsgStream*>(message);
    QMutexLocker lock(&queueLock);
    const int lane = laneLocked(frame);
    lanes[lane].push_back({frame, arrivals++});
    ++queued;
    workers[lane == kOtherLane ? 0 : lane % workers.size()]->wake.wakeOne();
    everyLane.wake.wakeOne();
    return queued;
}

int FrameQueueThread::getQueueCount() {
    QMutexLocker lock(&queueLock);
    return queued;
}

bool FrameQueueThread::idle() {
    QMutexLocker lock(&queueLock);
    return queued == 0 && inHand == 0;
}

void FrameQueueThread::clearQueue() {
    {
        QMutexLocker lock(&queueLock);
        for (auto& lane : lanes)
            lane.drain([](Waiting& waiting) { delete waiting.frame; });
        dropped.Count(FrameDrops::Cleared, static_cast<quint64>(queued));
        queued = 0;
        channels.clear();
        channelIds.clear();
        firstFrame.fill(true);
        lastFrame.Restart();
        ++generation;
    }
    wakeWorkers();
}

void FrameQueueThread::tryWait() {
    {
        // Once no decode and push is in progress, so a picture on its way reaches the sink before the end-of-stream
        // record, and none after it.
        QWriteLocker lock(&sinkLock);
        pause = true;
        if (StreamAdapter* sink = target)
            sink->OnPushStream(FrameQueueHelper::NewEndOfStream(), nullptr);
    }
    wakeWorkers();
}

void FrameQueueThread::tryResume() {
    pause = false;
    wakeWorkers();
}

void FrameQueueThread::wakeWorkers() {
    QMutexLocker lock(&queueLock);
    for (auto& worker : workers)
        worker->wake.wakeAll();
    everyLane.wake.wakeAll();
}

qint64 FrameQueueThread::clockReadingLocked(int channel) const {
    return clockStart[channel] < 0 ? 0 : clock.Now() - clockStart[channel];
}

qint64 FrameQueueThread::dueLocked(int lane) {
    const qint64 now = clock.Now();
    if (lane == kOtherLane)
        return now;
    const Vesk::Stream* record = FrameQueueHelper::Record(lanes[lane].front().frame);
    if (firstFrame[lane] || record->FrameType == Vesk::StreamFrameTypeUnknown || clockStart[lane] < 0)
        return now;
    // The gap in 32 bits, as the recorders' stamps are compared; reverse playback counts backwards.
    const qint64 gap = std::abs(static_cast<qint64>(static_cast<int32_t>(record->Time - previousStamp[lane])));
    const int speed = std::max(1, playSpeed.load());
    if (speed > kFastestPacedSpeed || gap > kLongestPacedGapMs)
        return now;
    // Due once speed x (reading - previous reading) exceeds the gap.
    return clockStart[lane] + previousReading[lane] + gap / speed + 1;
}

void FrameQueueThread::flowControl() {
    QMutexLocker flow(&flowLock);
    int waiting;
    {
        QMutexLocker lock(&queueLock);
        waiting = queued;
    }
    if (!recorderPaused && waiting > kPauseBacklog) {
        recorderPaused = true;
        emit pauseStream();
    } else if (recorderPaused && waiting <= kResumeBacklog) {
        recorderPaused = false;
        emit resumeStream();
    }
}

void FrameQueueThread::run() {
    QMutexLocker lock(&runLock);
    if (stop)
        return;
    {
        QMutexLocker flow(&flowLock);
        recorderPaused = false;
    }
    FrameQueueHelper::RunPool(workers.size(), kWorkerName, [this](size_t worker) { serve(*workers[worker]); });
}

void FrameQueueThread::serve(Worker& worker) {
    do
        pass(worker);
    while (!stop);
}

void FrameQueueThread::runPass() {
    pass(everyLane);
}

void FrameQueueThread::pass(Worker& worker) {
    if (pause) {
        // The queue's own thread sleeps while paused; the other workers wait for the resume.
        if (&worker == workers[0].get() || &worker == &everyLane) {
            clock.Sleep(kPauseSleepMs);
        } else {
            QMutexLocker lock(&queueLock);
            if (pause && !stop)
                clock.Wait(worker.wake, queueLock, kPausedWaitMs);
        }
        return;
    }
    if (getQueueCount() > 0)
        flowControl();
    Taken taken;
    {
        QMutexLocker lock(&queueLock);
        for (;;) {
            // The worker's frame due first; of two due at once, the earlier arrival.
            int lane = -1;
            qint64 due = 0;
            quint64 order = 0;
            for (int l = 0; l < kLanes; ++l) {
                if (!(worker.lanes >> l & 1) || lanes[l].empty())
                    continue;
                const qint64 laneDue = dueLocked(l);
                const quint64 laneOrder = lanes[l].front().order;
                if (lane < 0 || laneDue < due || (laneDue == due && laneOrder < order)) {
                    lane = l;
                    due = laneDue;
                    order = laneOrder;
                }
            }
            if (lane < 0) {
                // Nothing to do until a frame comes for one of its lanes, or a flag or the speed changes; the flags
                // are set before the wake, which takes the queue lock, so none is missed.
                if (!stop && !pause)
                    clock.Wait(worker.wake, queueLock, FrameQueueClock::kNoLimit);
                return;
            }
            const qint64 early = due - clock.Now();
            if (early <= 0) {
                taken.lane = lane;
                break;
            }
            // The queue lock is free while waiting, so the delivering thread goes on queueing frames; a frame for
            // another channel of the worker, a speed change, a pause, a stop or a clear ends the wait.
            clock.Wait(worker.wake, queueLock, static_cast<int>(early));
            if (stop || pause)
                return;
        }
        taken.frame = lanes[taken.lane].front().frame;
        lanes[taken.lane].pop_front();
        --queued;
        ++inHand;
        taken.generation = generation;
        if (taken.lane != kOtherLane) {
            const int channel = taken.lane;
            taken.slot = decoderSlots[channel];
            if (firstFrame[channel] || FrameQueueHelper::Record(taken.frame)->FrameType == 0)
                clockStart[channel] = clock.Now();
        }
    }
    process(taken);
    --inHand;
}

void FrameQueueThread::process(Taken taken) {
    std::unique_ptr<Vesk::ComMsgStream> frame(taken.frame);
    const Vesk::Stream* record = FrameQueueHelper::Record(frame.get());
    if (taken.lane == kOtherLane) {
        dropped.Count(record && !Decodable(record->FrameType) ? FrameDrops::Unsupported : FrameDrops::UnknownSource);
        return;
    }
    const int channel = taken.lane;
    QReadLocker sinkRead(&sinkLock);
    if (pause) {
        // Paused while the frame was taken: it waits at the head of its lane for the resume, unless the queue was
        // emptied meanwhile.
        QMutexLocker lock(&queueLock);
        if (taken.generation == generation) {
            lanes[channel].push_front({frame.release(), 0});
            ++queued;
        }
        return;
    }
    stDecodeHeader header = FrameQueueHelper::DecodeHeader(*record, codecType);
    PictureBuffer& picture = pictures[channel];
    int result = -1;
    if (FrameQueueHelper::FitPicture(picture, header))
        result =
            nuv_decode_process(taken.slot, &header, const_cast<unsigned char*>(record->GetPayload()), picture.Data());
    if (result == 0) {
        StreamAdapter* sink = target;
        if (record->FrameType != Vesk::StreamFrameTypeUnknown && !stop && sink)
            sink->OnPushStream(FrameQueueHelper::NewFrameInfo(*record, deviceIndex, channel, timeZone, dstFlag),
                               picture.Data());
    } else {
        dropped.Count(FrameDrops::DecodeFailed);
    }
    QMutexLocker lock(&queueLock);
    if (taken.generation == generation) {
        if (result == 0)
            firstFrame[channel] = false;
        // Workers finish their channels' frames out of order: the time moves only towards the newest.
        if (lastFrame.Offer(channel, record->Time))
            lastFrameTime = record->Time;
    }
    previousStamp[channel] = record->Time;
    previousReading[channel] = clockReadingLocked(channel);
}
