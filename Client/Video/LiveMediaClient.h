#pragma once

#include "Bases/Guid.h"
#include "Client/Video/FrameDrops.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Client/Video/FrameRing.h"
#include "Client/Video/PictureBuffer.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class FrameQueueClock;
class StreamAdapter;
namespace Vesk {
class ComMsgStream;
}

// The live frame queue of one recorder: gates each channel on its first key frame, drops a channel's backlog when it
// falls a second behind, decodes with 16 decoder slots of its own and pushes the pictures to its sink. Each channel is
// paced by its time stamps on a schedule of its own, anchored to the frames' arrival: pacing holds a picture at most
// about one frame period after its frame arrived, and a late picture never shifts the ones after it. The channels are
// shared out among a few workers, each channel bound to one, so that a channel's pictures stay in order while the
// channels decode and scale side by side; a worker waiting for one channel's picture is woken for any of its other
// channels. Threads: addFrame on the thread delivering the plug-in's messages; run on the queue's own thread, which
// serves as the first worker and starts and joins the others; the setters, tryWait, tryResume and clearQueue on the
// back-end adapter's thread; drops, getQueueCount and idle on any thread.
class LiveMediaClient : public QThread {
public:
    static constexpr int kChannels = FrameQueueHelper::kChannels;

    // Takes 16 decoder slots; the thread is not started. Tests give a clock of their own. A pool size of 0 takes one
    // worker for every two processors, at most one per channel.
    explicit LiveMediaClient(FrameQueueClock* clock = nullptr, int poolSize = 0);
    // Stops and joins the workers if they still run, then frees the queued frames and releases the decoder slots.
    ~LiveMediaClient() override;

    // Takes a Vesk::ComMsgStream and its ownership in every case: queued or freed. The number of queued frames.
    int addFrame(void* message);
    int getQueueCount();
    // True when no frame waits and no worker holds one: nothing reaches the sink until frames come again.
    bool idle();
    // Frees every queued frame; key-frame gates, picture buffers and decoder slots stay as they are.
    void clearQueue();
    void tryWait();
    void tryResume();

    // Stream parameters, set by the back-end adapter before it resumes the queue.
    void setCodecType(int hostType);
    void setDeviceIndex(int deviceIndex);
    void setTimeZone(int timeZone, int dstFlag);
    void setSourceMap(const std::map<Vesk::Guid, int>& sources);
    void setSink(StreamAdapter* sink);
    // Ends the workers at the end of their current pass.
    void setStopFlag(bool stop);

    // The frames dropped so far, by reason.
    const FrameDrops& drops() const { return dropped; }
    int workerCount() const { return static_cast<int>(workers.size()); }

protected:
    void run() override;
    // One pass of a worker that serves every channel: pushes the picture due first, after waiting for it if it is
    // not due yet, or waits for a frame. Tests drive the queue through it.
    void runPass();
    // Forgets every channel's schedule, as at the start of a run.
    void resetRunState();

private:
    // A queued frame: its time stamp, when its picture is due, and its place in the order of arrival.
    struct Waiting {
        Vesk::ComMsgStream* frame = nullptr;
        qint64 stamp = 0;
        qint64 due = 0;
        quint64 order = 0;
    };
    // A channel's pacing schedule: a picture stamped s is due at s + offset, the offset taken from arrivals.
    struct Schedule {
        bool running = false;
        bool dropped = false; // frames were dropped since its last frame: the next one is not held
        qint64 offset = 0;
        qint64 lastStamp = 0;
    };
    struct Worker {
        explicit Worker(unsigned channels) : channels(channels) {}
        const unsigned channels; // bit c: channel c
        QWaitCondition wake;     // with the queue lock: a frame came for one of its channels, or a flag changed
    };

    // The channel of a source, or -1.
    int channelOf(const Vesk::Guid& source);
    // When the picture of a frame arriving now is due; the caller holds the queue lock.
    qint64 scheduleLocked(int channel, qint64 stamp, qint64 arrival);
    // Frees a channel's queued frames, counted under `reason`; the caller holds the queue lock.
    void dropChannelLocked(int channel, FrameDrops::Reason reason);
    void wakeWorkers();
    void serve(Worker& worker);
    void pass(Worker& worker);
    void decodeAndPush(int channel, Vesk::ComMsgStream* frame);

    FrameQueueClock& clock;
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};
    QMutex runLock; // held by run

    QMutex queueLock; // guards the members down to the schedules
    std::array<FrameRing<Waiting>, kChannels> frames;
    int queued = 0;
    quint64 arrivals = 0;
    std::array<Schedule, kChannels> schedules;
    std::atomic<int> inHand{0}; // frames taken by workers, not yet pushed or dropped; taken under the queue lock

    std::array<int, kChannels> decoderSlots;
    std::array<bool, kChannels> keySeen{};         // addFrame's own
    std::array<PictureBuffer, kChannels> pictures; // each used by its channel's worker only
    std::vector<std::unique_ptr<Worker>> workers;  // fixed at construction; channel c belongs to c % count
    Worker everyChannel{(1u << kChannels) - 1};    // runPass's
    FrameDrops dropped;

    QMutex settingsLock; // the source map
    std::map<Vesk::Guid, int> sources;
    std::atomic<int> codecType{0};
    std::atomic<int> deviceIndex{0};
    std::atomic<int> timeZone{0};
    std::atomic<int> dstFlag{0};
    std::atomic<StreamAdapter*> sink{nullptr};
};
