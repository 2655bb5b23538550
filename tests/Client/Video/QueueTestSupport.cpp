/*
 * Test doubles and builders for the video queue tests. ManualClock keeps a virtual time behind one
 * mutex: sleeps and bounded waits return at once, move the time forward and are recorded, and
 * Advance moves it by hand. GatedClock holds each wait at a gate until Open is called, and
 * WaitEntered lets a test see that a thread has reached the gate. RecordingSink keeps a copy of
 * every pushed frame and picture and wakes WaitFor. The remaining functions build stream messages
 * from chosen fields or clip frames, and compare frame info and drop counts field by field.
 */
#include "QueueTestSupport.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace QueueTest {

qint64 ManualClock::Now() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

// Returns at once: the request is recorded and the time moves by exactly that amount.
void ManualClock::Sleep(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sleeps.push_back(ms);
    m_now += ms;
}

// The condition and mutex are not used; nothing blocks and the caller keeps its mutex.
void ManualClock::Wait(QWaitCondition&, QMutex&, int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waits.push_back(ms);
    // A wait without a limit ends as if woken at once: the time does not move.
    if (ms != kNoLimit)
        m_now += ms;
}

void ManualClock::Advance(qint64 ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += ms;
}

// Returns a copy, so callers read it without holding the lock.
std::vector<int> ManualClock::Sleeps() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sleeps;
}

std::vector<int> ManualClock::Waits() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waits;
}

// Clears both records but keeps the current time.
void ManualClock::Forget() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sleeps.clear();
    m_waits.clear();
}

void GatedClock::Wait(QWaitCondition& condition, QMutex& mutex, int ms) {
    // The caller's mutex is released while this thread waits at the gate, as a real condition wait
    // would release it, so threads that need it can run meanwhile.
    mutex.unlock();
    {
        std::unique_lock<std::mutex> lock(m_gateMutex);
        m_entered = true;
        m_gateChanged.notify_all();
        // Capped at 30 seconds so that a test that never opens the gate still ends. m_entered is
        // never reset, and once opened the gate stays open for every later wait.
        m_gateChanged.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });
    }
    // Relocked before the wait is recorded, which then moves the time as ManualClock::Wait does.
    mutex.lock();
    ManualClock::Wait(condition, mutex, ms);
}

bool GatedClock::WaitEntered(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_gateMutex);
    // True once any Wait has reached the gate, and false if limit passes first.
    return m_gateChanged.wait_for(lock, limit, [this] { return m_entered; });
}

void GatedClock::Open() {
    std::lock_guard<std::mutex> lock(m_gateMutex);
    m_open = true;
    m_gateChanged.notify_all();
}

// Copies the packed 4:2:0 bytes; 704x480 gives 337,920 + 2 x 352 x 240 = 506,880. It deletes
// frame, so the sink owns it once called, and takes the lock only to publish the push.
void RecordingSink::OnPushStream(stFrameInfo* frame, unsigned char* picture) {
    Push push{*frame, {}};
    if (picture) {
        const size_t size = static_cast<size_t>(frame->width) * frame->height +
                            2 * static_cast<size_t>(frame->width / 2) * (frame->height / 2);
        push.picture.assign(picture, picture + size);
    }
    delete frame;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pushes.push_back(std::move(push));
    m_changed.notify_all();
}

std::vector<RecordingSink::Push> RecordingSink::Pushes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pushes;
}

// True as soon as count pushes have been recorded, and false if limit passes first.
bool RecordingSink::WaitFor(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_pushes.size() >= count; });
}

// Byte i is 0x10 x n + i + 1, so n = 1 gives 0x11 to 0x20. For n from 0 to 14 no byte wraps, and
// each n gives a different GUID.
Vesk::Guid Source(int n) {
    Vesk::Guid guid{};
    for (int i = 0; i < 16; ++i)
        guid.Bytes[i] = static_cast<unsigned char>(0x10 * n + i + 1);
    return guid;
}

// Header and payload share one zero-filled new[] block with the header first, so header fields not
// set here read 0; BodyLength counts both parts.
Vesk::ComMsgStream* NewFrame(const VideoFrameFields& wanted) {
    const size_t total = Vesk::StreamHeaderLength + wanted.payload.size();
    auto* bytes = new unsigned char[total]();
    auto* record = reinterpret_cast<Vesk::Stream*>(bytes);
    record->HeaderLength = Vesk::StreamHeaderLength;
    record->MediaKind = Vesk::StreamMediaKindVideo;
    record->Direction = Vesk::StreamDirectionForward;
    record->State = Vesk::StreamStateFrame;
    record->CodecForm = Vesk::StreamCodecFormGuid;
    record->PictureStructure = wanted.fieldFlag;
    record->Width = static_cast<unsigned int>(wanted.width);
    record->Height = static_cast<unsigned int>(wanted.height);
    record->FrameType = wanted.type;
    record->SourceId = wanted.source;
    record->Time = wanted.time;
    record->PayloadLength = static_cast<unsigned int>(wanted.payload.size());
    record->FrameRate = wanted.frameRate;
    if (!wanted.payload.empty())
        std::memcpy(bytes + Vesk::StreamHeaderLength, wanted.payload.data(), wanted.payload.size());
    // The message points at the block, and neither is freed here.
    auto* message = new Vesk::ComMsgStream;
    message->StreamData = record;
    message->BodyLength = static_cast<unsigned int>(total);
    return message;
}

Vesk::ComMsgStream* NewClipFrame(const VeskTest::H264Clip::Frame& frame, int source, long long time, int width,
                                 int height) {
    VideoFrameFields wanted;
    wanted.source = Source(source);
    // Any clip frame that is not a key frame is sent as the other type; the field flag and frame
    // rate keep whatever VideoFrameFields starts with.
    wanted.type = frame.key ? Vesk::StreamFrameTypeKey : Vesk::StreamFrameTypeOther;
    wanted.time = time;
    wanted.payload = frame.bytes;
    wanted.width = width;
    wanted.height = height;
    return NewFrame(wanted);
}

// Compared field by field so that a failure names the field.
void ExpectFrameInfo(const stFrameInfo& got, const stFrameInfo& want) {
    EXPECT_EQ(got.deviceIndex, want.deviceIndex);
    EXPECT_EQ(got.channel, want.channel);
    EXPECT_EQ(got.frameType, want.frameType);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.frameRate, want.frameRate);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.timeStamp, want.timeStamp);
    EXPECT_EQ(got.timeZone, want.timeZone);
    EXPECT_EQ(got.dstFlag, want.dstFlag);
    EXPECT_EQ(got.fieldFlag, want.fieldFlag);
}

// A reason missing from want must read 0. The names are indexed by reason and appear only in
// failure messages.
void ExpectDrops(const FrameDrops& drops, const std::map<FrameDrops::Reason, quint64>& want) {
    static const char* const names[] = {"unknown source", "before a key frame", "flushed",
                                        "cleared",        "failed to decode",   "unsupported"};
    static_assert(std::size(names) == FrameDrops::kReasons, "a name per reason");
    for (int reason = 0; reason < FrameDrops::kReasons; ++reason) {
        const auto wanted = want.find(static_cast<FrameDrops::Reason>(reason));
        EXPECT_EQ(drops.Read(static_cast<FrameDrops::Reason>(reason)), wanted == want.end() ? 0u : wanted->second)
            << "dropped " << names[reason];
    }
}

} // namespace QueueTest
