#pragma once

#include "Bases/Guid.h"
#include "Client/Video/FrameDrops.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Client/Video/FrameRing.h"
#include "Client/Video/PictureBuffer.h"
#include "Client/Video/PlayPosition.h"

#include <QMap>
#include <QMutex>
#include <QReadWriteLock>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FrameQueueClock;
class StreamAdapter;
namespace Vesk {
class ComMsgStream;
}

// The playback frame queue of one recorder: decodes recorded frames with the adapter's 16 decoder slots, paces
// them by their time stamps at play speeds 1, 2 and 4, pushes the pictures to its sink, and asks the adapter to
// pause the recorder above 200 waiting frames and to resume it at 19 or fewer.
// The channels are shared out among a few workers, each channel bound to one so that its pictures stay in order;
// a worker waits for the picture due first among its channels, so a channel's pacing never holds back another.
// Threads: addFrame on the thread delivering the plug-in's messages; run on the queue's own thread, which serves as
// the first worker and starts and joins the others (the workers emit the signals); setSink and sink on the GUI
// thread; the other setters, tryWait, tryResume and clearQueue on the back-end adapter's thread, setPlaySpeed also on
// the GUI thread; drops, getQueueCount and idle on any thread.
class FrameQueueThread : public QThread {
    Q_OBJECT

public:
    static constexpr int kChannels = FrameQueueHelper::kChannels;

    // The thread is not started. Tests give a clock of their own. A pool size of 0 takes one worker for every two
    // processors, at most one per channel.
    explicit FrameQueueThread(QObject* parent = nullptr, FrameQueueClock* clock = nullptr, int poolSize = 0);
    // Stops and joins the workers if they still run, then frees the queued frames; the decoder slots stay the
    // adapter's.
    ~FrameQueueThread() override;

    void setCodecIndex(int* codecIndex);
    void setCodecType(int hostType);
    void setChannelInfo(QMap<std::string, int> channels);
    void setPlaySpeed(int speed);
    void setRenderSpeed(int speed);
    void setPlayTimeRange(long start, long end);
    long playStartTime() const;
    long playEndTime() const;
    // The newest processed frame's time in seconds since 1970 UTC, 0 before any: of the frames processed since the
    // last clearQueue, the one furthest in the direction of play; before any of them, the stream's before.
    long getLastFrameTime() const;
    void clearLastFrameTime();
    void setDeviceIndex(int deviceIndex);
    void setTimeZone(int timeZone, int dstFlag);
    // Replaces the sink. Returns only once no call into the old sink is in progress, so that the old one can go
    // away at once; must not be called by a sink while the queue calls it.
    void setSink(StreamAdapter* sink);
    StreamAdapter* sink() const;
    void setStopFlag(bool stop);

    // Takes a Vesk::ComMsgStream and its ownership; the number of queued frames.
    int addFrame(void* message);
    int getQueueCount();
    // True when no frame waits and no worker holds one: nothing reaches the sink until frames come again.
    bool idle();
    // Frees the queued frames, empties the channel map and makes every channel's next frame restart its clock.
    void clearQueue();
    // Pauses the queue and ends the picture stream for the sink with an end-of-stream record.
    void tryWait();
    void tryResume();

    // The frames dropped so far, by reason.
    const FrameDrops& drops() const { return dropped; }
    int workerCount() const { return static_cast<int>(workers.size()); }

signals:
    void pauseStream();
    void resumeStream();

protected:
    void run() override;
    // One pass of a worker that serves every channel: processes the frame due first, after waiting for it if it is
    // not due yet, or waits for a frame. Tests drive the queue through it.
    void runPass();

private:
    // Frames whose source had no channel when they came (or of a type never decoded) wait in a lane of their own,
    // served by the first worker, which drops them in their turn.
    static constexpr int kOtherLane = kChannels;
    static constexpr int kLanes = kChannels + 1;

    struct Waiting {
        Vesk::ComMsgStream* frame = nullptr;
        quint64 order = 0; // place in the order of arrival
    };
    struct Worker {
        explicit Worker(unsigned lanes) : lanes(lanes) {}
        const unsigned lanes; // bit l: lane l
        QWaitCondition wake;  // with the queue lock: a frame came for one of its lanes, or a flag or the speed changed
    };
    // A frame taken for processing, with what the queue knew of it then.
    struct Taken {
        Vesk::ComMsgStream* frame = nullptr;
        int lane = kOtherLane;
        int slot = -1;
        quint64 generation = 0;
    };

    // The lane of a frame, from its record and the channel map; the caller holds the queue lock.
    int laneLocked(Vesk::ComMsgStream* frame) const;
    // When the head of a channel's lane is due, on the queue's clock; the caller holds the queue lock.
    qint64 dueLocked(int lane);
    qint64 clockReadingLocked(int channel) const;
    // Emits the flow-control signals for the frames now waiting.
    void flowControl();
    void wakeWorkers();
    void serve(Worker& worker);
    void pass(Worker& worker);
    // Decodes the frame and pushes its picture; the frame goes back to the head of its lane when the queue was
    // paused meanwhile.
    void process(Taken taken);

    FrameQueueClock& clock;
    std::atomic<int> deviceIndex{0};
    std::atomic<int> timeZone{0};
    std::atomic<int> dstFlag{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};

    QMutex queueLock; // guards the members down to the per-channel state
    QMutex runLock;   // held by run
    std::array<FrameRing<Waiting>, kLanes> lanes;
    int queued = 0;
    quint64 arrivals = 0;
    quint64 generation = 0;     // counts clearQueue calls
    std::atomic<int> inHand{0}; // frames taken by workers, not yet pushed, put back or dropped; taken under the lock
    QMap<std::string, int> channels;
    std::map<Vesk::Guid, int> channelIds; // the same map by identifier: no text per frame
    std::array<int, kChannels> decoderSlots;
    std::array<bool, kChannels> firstFrame;
    std::array<qint64, kChannels> clockStart; // -1: not running
    std::array<qint64, kChannels> previousStamp{};
    std::array<qint64, kChannels> previousReading{};
    PlayPosition lastFrame; // the processed frames' position; lastFrameTime mirrors it

    std::array<PictureBuffer, kChannels> pictures; // each used by its channel's worker only
    std::vector<std::unique_ptr<Worker>> workers;  // fixed at construction; channel c belongs to c % count
    Worker everyLane{(1u << kLanes) - 1};          // runPass's
    FrameDrops dropped;

    QMutex flowLock;             // a flow-control decision and its signal
    bool recorderPaused = false; // under the flow lock
    // Held for reading around a decode and push, for writing to swap the sink or end the stream, so that an
    // end-of-stream record never overtakes a picture on its way and an old sink is no longer called once swapped.
    QReadWriteLock sinkLock;
    std::atomic<int> codecType{0};
    std::atomic<int> playSpeed{1};
    std::atomic<long> playStart{0};
    std::atomic<long> playEnd{0};
    std::atomic<qint64> lastFrameTime{0};
    std::atomic<StreamAdapter*> target{nullptr};
};
