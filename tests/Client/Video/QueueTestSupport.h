#pragma once

// Clocks, a sink and frame messages for the frame queue tests.

#include "Client/Video/FrameDrops.h"
#include "Client/Video/FrameQueueClock.h"
#include "Client/Video/StreamAdapter.h"

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "tests/Media/H264Clip.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace QueueTest {

using Bytes = std::vector<unsigned char>;

// Engine time whose low 32 bits read as a negative number, so a channel's first frame (compared with 0) is never
// within a pacing gap.
constexpr long long kBaseTime = 0x00000BDD80000000LL;

// A clock that moves only when the queue sleeps or waits, or when the test advances it; it records every sleep and
// wait.
class ManualClock : public FrameQueueClock {
public:
    qint64 Now() override;
    void Sleep(int ms) override;
    void Wait(QWaitCondition& condition, QMutex& mutex, int ms) override;
    void Advance(qint64 ms);
    std::vector<int> Sleeps();
    std::vector<int> Waits();
    void Forget();

private:
    std::mutex m_mutex;
    qint64 m_now = 1000;
    std::vector<int> m_sleeps;
    std::vector<int> m_waits;
};

// A manual clock whose waits block, with the caller's mutex released, until the test opens the gate.
class GatedClock : public ManualClock {
public:
    void Wait(QWaitCondition& condition, QMutex& mutex, int ms) override;
    // True once a wait has begun, within the time limit.
    bool WaitEntered(std::chrono::milliseconds limit);
    void Open();

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_entered = false;
    bool m_open = false;
};

// Keeps a copy of every record and picture it gets (the picture's packed 4:2:0 bytes) and deletes the record.
class RecordingSink : public StreamAdapter {
public:
    struct Push {
        stFrameInfo info;
        Bytes picture; // empty for a null picture
    };
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override;
    std::vector<Push> Pushes();
    // True once `count` pushes arrived, within the time limit.
    bool WaitFor(size_t count, std::chrono::milliseconds limit);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Push> m_pushes;
};

Vesk::Guid Source(int n);

// The fields of one video frame record: its source, frame type, engine time, payload, picture size and flags.
struct VideoFrameFields {
    Vesk::Guid source;
    unsigned short type = Vesk::StreamFrameTypeKey;
    long long time = kBaseTime;
    Bytes payload;
    int width = 352;
    int height = 240;
    unsigned char fieldFlag = 0;
    unsigned char frameRate = 25;
};
// A stream message carrying one video frame record, as the plug-in delivers it.
Vesk::ComMsgStream* NewFrame(const VideoFrameFields& wanted);
// The same for a clip's access unit: type 2 for its key frames, 3 for the others.
Vesk::ComMsgStream* NewClipFrame(const VeskTest::H264Clip::Frame& frame, int source, long long time, int width = 352,
                                 int height = 240);

// Every field of a pushed record.
void ExpectFrameInfo(const stFrameInfo& got, const stFrameInfo& want);

// The count of every drop reason: as given for those named, 0 for the others.
void ExpectDrops(const FrameDrops& drops, const std::map<FrameDrops::Reason, quint64>& want);

} // namespace QueueTest
