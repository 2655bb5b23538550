#pragma once

#include "Bases/Guid.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Client/Video/PictureBuffer.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <map>
#include <string>

class FrameQueueClock;
class StreamAdapter;
namespace Vesk {
class ComMsgStream;
}

// The playback frame queue of one recorder: decodes recorded frames with the adapter's 16 decoder slots, paces
// them by their time stamps at play speeds 1, 2 and 4, pushes the pictures to its sink, and asks the adapter to
// pause the recorder above 200 waiting frames and to resume it at 19 or fewer.
// Threads: addFrame on the thread delivering the plug-in's messages; run on the queue's own thread (which emits the
// signals); setSink and sink on the GUI thread; the other setters, tryWait, tryResume and clearQueue on the back-end
// adapter's thread, setPlaySpeed also on the GUI thread.
class FrameQueueThread : public QThread {
    Q_OBJECT

public:
    static constexpr int kChannels = FrameQueueHelper::kChannels;

    // The thread is not started. Tests give a clock of their own.
    explicit FrameQueueThread(QObject* parent = nullptr, FrameQueueClock* clock = nullptr);
    // Stops and joins the thread if it still runs, then frees the queued frames; the decoder slots stay the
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
    // The last processed frame's time in seconds since 1970 UTC, 0 before any.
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
    // Frees the queued frames, empties the channel map and makes every channel's next frame restart its clock.
    void clearQueue();
    // Pauses the queue and ends the picture stream for the sink with an end-of-stream record.
    void tryWait();
    void tryResume();

signals:
    void pauseStream();
    void resumeStream();

protected:
    void run() override;
    // One pass of the thread body; tests drive the queue through it.
    void runPass();

private:
    // Emits the flow-control signals for `queued` waiting frames.
    void flowControl(int queued);
    // Waits, without the queue lock, until the channel's clock says the frame is due. False when the queue was
    // cleared, paused or stopped meanwhile; the queue lock is held again on return.
    bool pace(QMutexLocker& queueLock, int channel, qint64 gap);
    qint64 clockReading(int channel) const;
    void wakePacing();

    FrameQueueClock& m_clock;
    std::atomic<int> m_deviceIndex{0};
    std::atomic<int> m_timeZone{0};
    std::atomic<int> m_dstFlag{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pause{false};

    QMutex m_queueLock; // the frame list, the channel map, the decoder slots, the channel state and the sink
    QMutex m_runLock;   // held by run
    QList<Vesk::ComMsgStream*> m_frames;
    quint64 m_generation = 0; // counts clearQueue calls
    QMap<std::string, int> m_channels;
    std::map<Vesk::Guid, int> m_channelIds; // the same map by identifier: no text per frame
    std::array<int, kChannels> m_slots;
    std::atomic<int> m_codecType{0};
    std::array<bool, kChannels> m_firstFrame;
    std::array<PictureBuffer, kChannels> m_pictures;
    std::array<qint64, kChannels> m_clockStart; // -1: not running
    std::array<qint64, kChannels> m_previousStamp{};
    std::array<qint64, kChannels> m_previousReading{};
    bool m_recorderPaused = false; // the run's own

    QMutex m_paceLock; // with m_paceWake: wakes a pacing wait on a speed change, pause, stop or clear
    QWaitCondition m_paceWake;
    std::atomic<int> m_playSpeed{1};
    std::atomic<long> m_playStart{0};
    std::atomic<long> m_playEnd{0};
    std::atomic<qint64> m_lastFrameTime{0};
    std::atomic<StreamAdapter*> m_sink{nullptr};
};
