#pragma once

#include "Bases/Guid.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Client/Video/PictureBuffer.h"

#include <QList>
#include <QMutex>
#include <QThread>

#include <array>
#include <atomic>
#include <map>

class FrameQueueClock;
class StreamAdapter;
namespace Vesk {
class ComMsgStream;
}

// The live frame queue of one recorder: gates each channel on its first key frame, drops the backlog when it falls a
// second behind, decodes with 16 decoder slots of its own and pushes the pictures to its sink, paced by their time
// stamps.
// Threads: addFrame on the thread delivering the plug-in's messages; run on the queue's own thread; the setters,
// tryWait, tryResume and clearQueue on the back-end adapter's thread.
class LiveMediaClient : public QThread {
public:
    static constexpr int kChannels = FrameQueueHelper::kChannels;

    // Takes 16 decoder slots; the thread is not started. Tests give a clock of their own.
    explicit LiveMediaClient(FrameQueueClock* clock = nullptr);
    // Stops and joins the thread if it still runs, then frees the queued frames and releases the decoder slots.
    ~LiveMediaClient() override;

    // Takes a Vesk::ComMsgStream and its ownership in every case: queued or freed. The number of queued frames.
    int addFrame(void* message);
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
    // Ends the thread at the end of its current pass.
    void setStopFlag(bool stop);

protected:
    void run() override;
    // One pass of the thread body; tests drive the queue through it.
    void runPass();
    // Resets what run keeps per run: the channels' clocks and previous time stamps.
    void resetRunState();

private:
    // The channel of a source, or -1.
    int channelOf(const Vesk::Guid& source);
    void decodeAndPush(Vesk::ComMsgStream* frame, int queued);

    FrameQueueClock& m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_flushed{false}; // addFrame dropped the backlog since the run last looked
    QMutex m_queueLock;                 // the frame list
    QMutex m_runLock;                   // held by run
    QList<Vesk::ComMsgStream*> m_frames;
    std::array<int, kChannels> m_slots;
    std::array<bool, kChannels> m_keySeen{}; // addFrame's own
    std::array<PictureBuffer, kChannels> m_pictures;

    QMutex m_settingsLock; // the source map
    std::map<Vesk::Guid, int> m_sources;
    std::atomic<int> m_codecType{0};
    std::atomic<int> m_deviceIndex{0};
    std::atomic<int> m_timeZone{0};
    std::atomic<int> m_dstFlag{0};
    std::atomic<StreamAdapter*> m_sink{nullptr};

    // The run's own: per channel the clock's start (-1 before its first start) and the last pushed time stamp.
    std::array<qint64, kChannels> m_clockStart;
    std::array<qint64, kChannels> m_lastPushed;
};
