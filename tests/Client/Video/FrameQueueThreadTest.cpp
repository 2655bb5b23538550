#include "Client/Video/FrameQueueThread.h"

#include "Client/Video/NuvDecode.h"

#include "QueueTestSupport.h"
#include "StockDecoder.h"
#include "tests/Bases/TestSupport.h"
#include "tests/Media/H264Clip.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace QueueTest;
using VeskTest::H264Clip;

namespace {

class DrivenPlayback : public FrameQueueThread {
public:
    explicit DrivenPlayback(FrameQueueClock* clock) : FrameQueueThread(nullptr, clock) {}
    using FrameQueueThread::runPass;
};

const std::vector<H264Clip::Frame>& Clip() {
    static const auto clip = H264Clip::Make(352, 240, 10, 5);
    return clip;
}

const std::vector<StockDecoder::Picture>& Pictures() {
    static const auto pictures = StockDecoder::Decode(Clip());
    return pictures;
}

// The 16 decoder decoderSlots a back-end adapter takes for its playback queue.
class Slots {
public:
    Slots() {
        nuv_decode_init();
        for (int& slot : m_slots)
            slot = nuv_decode_create();
    }
    ~Slots() {
        for (int slot : m_slots)
            nuv_decode_delete(slot);
    }
    int* get() { return m_slots; }

private:
    int m_slots[16];
};

QMap<std::string, int> Channels() {
    QMap<std::string, int> channels;
    channels[Source(0).ToString(1)] = 0;
    channels[Source(1).ToString(1)] = 1;
    return channels;
}

class PlaybackQueue : public testing::Test {
protected:
    PlaybackQueue() {
        queue.setCodecIndex(decoderSlots.get());
        queue.setCodecType(3);
        queue.setChannelInfo(Channels());
        queue.setDeviceIndex(4);
        queue.setTimeZone(9, 0);
        queue.setSink(&sink);
    }

    // Picture `index` of the clip from a source, stamped `time`; type 0 for a key frame when asked.
    void Offer(int source, int index, long long time, bool keyAsUnknown = false) {
        Vesk::ComMsgStream* frame = NewClipFrame(Clip()[index], source, time);
        if (keyAsUnknown && Clip()[index].key)
            frame->StreamData->FrameType = Vesk::StreamFrameTypeUnknown;
        queue.addFrame(frame);
    }
    void OfferType(unsigned short type, int source = 0, long long time = kBaseTime) {
        VideoFrameFields wanted;
        wanted.source = Source(source);
        wanted.type = type;
        wanted.time = time;
        wanted.payload = {0x00, 0x00, 0x00, 0x01, 0x41};
        queue.addFrame(NewFrame(wanted));
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i)
            queue.runPass();
    }

    Slots decoderSlots;
    ManualClock clock;
    RecordingSink sink;
    DrivenPlayback queue{&clock};
};

// A queue of its own on the given clock, holding the clip's first two frames of source 0, stamped `gap` apart.
struct LonePair {
    LonePair(FrameQueueClock* clock, int* decoderSlots, long long gap) : queue(clock) {
        queue.setCodecIndex(decoderSlots);
        queue.setCodecType(3);
        queue.setChannelInfo(Channels());
        queue.setSink(&sink);
        for (int i = 0; i < 2; ++i)
            queue.addFrame(NewClipFrame(Clip()[i], 0, kBaseTime + i * gap));
    }
    RecordingSink sink;
    DrivenPlayback queue;
};

} // namespace

TEST_F(PlaybackQueue, AsksToPauseAboveTwoHundredAndToResumeAtNineteen) {
    int pauses = 0, resumes = 0;
    QObject::connect(&queue, &FrameQueueThread::pauseStream, [&] { ++pauses; });
    QObject::connect(&queue, &FrameQueueThread::resumeStream, [&] { ++resumes; });
    // Frames of type 1 are dropped undecoded: one per pass.
    for (int i = 0; i < 201; ++i)
        OfferType(1);
    Passes(1);
    EXPECT_EQ(pauses, 1);
    Passes(200 - 19 - 1);
    EXPECT_EQ(queue.getQueueCount(), 20);
    Passes(1);
    EXPECT_EQ(resumes, 0) << "taken with 20 waiting";
    Passes(1);
    EXPECT_EQ(resumes, 1) << "taken with 19 waiting";
    Passes(1);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(pauses, 1);
    for (int i = 0; i < 200 - 17; ++i)
        OfferType(1);
    Passes(1);
    EXPECT_EQ(pauses, 1) << "200 waiting is not above 200";
    OfferType(1);
    OfferType(1);
    Passes(1);
    EXPECT_EQ(pauses, 2);
    ExpectDrops(queue.drops(), {{FrameDrops::Unsupported, 186}});
}

TEST_F(PlaybackQueue, PacesAChannelAtSpeedsOneTwoAndFour) {
    struct Case {
        const char* name;
        int speed;
        long long gap; // signed: reverse playback counts back
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"speed 2, 80 ms: due when 2 x 41 > 80", 2, 80, {41}},
        {"speed 2, reverse", 2, -80, {41}},
        {"speed 4", 4, 80, {21}},
        {"speed 1, 999 ms is paced", 1, 999, {1000}},
        {"speed 1, 1000 ms is not", 1, 1000, {}},
        {"speed 8 is not paced", 8, 80, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock caseClock;
        LonePair pair(&caseClock, decoderSlots.get(), c.gap);
        pair.queue.setPlaySpeed(c.speed);
        pair.queue.runPass();
        const qint64 firstDone = caseClock.Now();
        pair.queue.runPass();
        EXPECT_EQ(caseClock.Waits(), c.waits);
        EXPECT_TRUE(caseClock.Sleeps().empty()) << "pacing waits, it does not sleep";
        ASSERT_EQ(pair.sink.Pushes().size(), 2u);
        if (!c.waits.empty()) {
            EXPECT_EQ(caseClock.Now() - firstDone, c.waits[0]);
        }
    }
}

TEST_F(PlaybackQueue, TheFirstFrameAfterClearingIsNotHeldBack) {
    Offer(0, 0, kBaseTime);
    Passes(1);
    queue.clearQueue();
    EXPECT_EQ(queue.getQueueCount(), 0);
    // The channel map went with the queue.
    Offer(0, 1, kBaseTime + 40);
    Passes(1);
    EXPECT_EQ(queue.getQueueCount(), 0);
    EXPECT_EQ(sink.Pushes().size(), 1u);
    queue.setChannelInfo(Channels());
    Offer(0, 5, kBaseTime + 40);
    Passes(1);
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(sink.Pushes().size(), 2u);
    ExpectDrops(queue.drops(), {{FrameDrops::UnknownSource, 1}});
}

TEST_F(PlaybackQueue, ATypeZeroFrameDecodesAndRestartsTheClockButIsNotPushed) {
    Offer(0, 0, kBaseTime, true);
    Offer(0, 1, kBaseTime + 40);
    Passes(1);
    EXPECT_TRUE(sink.Pushes().empty());
    clock.Advance(100);
    Passes(1);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 1u) << "the predicted frame decoded against the type-0 picture";
    EXPECT_TRUE(pushes[0].picture == Pictures()[1]);
    EXPECT_TRUE(clock.Waits().empty());
}

TEST_F(PlaybackQueue, PushesOneRecordPerPictureWithTheFrameHead) {
    Offer(1, 0, kBaseTime + 5);
    Offer(1, 1, kBaseTime + 45);
    Passes(2);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 2u);
    ExpectFrameInfo(pushes[0].info, {4, 1, 2, 2, 25, 352, 240, kBaseTime + 5, 9, 0, 0});
    ExpectFrameInfo(pushes[1].info, {4, 1, 3, 2, 25, 352, 240, kBaseTime + 45, 9, 0, 0});
    EXPECT_TRUE(pushes[0].picture == Pictures()[0]);
    EXPECT_TRUE(pushes[1].picture == Pictures()[1]);
}

TEST_F(PlaybackQueue, DropsUnsupportedTypesAndUnknownSources) {
    QMap<std::string, int> channels = Channels();
    channels["not an identifier"] = 2;
    channels[""] = 3;
    queue.setChannelInfo(channels);
    OfferType(1);
    OfferType(4);
    Offer(2, 0, kBaseTime);
    queue.addFrame(new Vesk::ComMsgStream);
    Passes(4);
    EXPECT_EQ(queue.getQueueCount(), 0);
    EXPECT_TRUE(sink.Pushes().empty());
    EXPECT_EQ(queue.getLastFrameTime(), 0) << "dropped frames leave the time alone";
    ExpectDrops(queue.drops(), {{FrameDrops::Unsupported, 2}, {FrameDrops::UnknownSource, 2}});
}

TEST_F(PlaybackQueue, TheLastFrameTimeFollowsEveryProcessedFrame) {
    EXPECT_EQ(queue.getLastFrameTime(), 0);
    // Not decodable, still processed.
    OfferType(3, 0, 11644473600000LL + 5000);
    Passes(1);
    EXPECT_EQ(queue.getLastFrameTime(), 5);
    // A new stream's first frame sets the time, whichever way it lies.
    queue.clearQueue();
    queue.setChannelInfo(Channels());
    OfferType(3, 1, 11644473600000LL - 5000);
    Passes(1);
    EXPECT_EQ(queue.getLastFrameTime(), 0) << "before 1970";
    ExpectDrops(queue.drops(), {{FrameDrops::DecodeFailed, 2}});
    queue.setPlayTimeRange(100, 200);
    EXPECT_EQ(queue.playStartTime(), 100);
    EXPECT_EQ(queue.playEndTime(), 200);
}

// With channels paced apart, their frames finish out of order: the time is the newest in the direction of play, and
// a new stream (after clearQueue) starts it afresh.
TEST_F(PlaybackQueue, TheLastFrameTimeNeverMovesBackAcrossChannels) {
    constexpr long long k1970 = 11644473600000LL;
    struct Step {
        int channel;
        long long seconds;
        long shown; // getLastFrameTime after the frame
    };
    const std::vector<std::vector<Step>> streams = {
        {{0, 500, 500}, {0, 502, 502}, {1, 501, 502}, {1, 503, 503}},                // forward
        {{0, 900, 900}, {0, 897, 897}, {1, 899, 897}, {1, 896, 896}, {0, 894, 894}}, // reverse
        {{1, 700, 700}, {0, 400, 700}, {0, 401, 700}, {1, 702, 702}},                // forward, another start
    };
    for (const auto& stream : streams) {
        queue.clearQueue();
        queue.setChannelInfo(Channels());
        for (const Step& step : stream) {
            // Not decodable, still processed; stamps far enough apart not to be paced.
            OfferType(3, step.channel, k1970 + step.seconds * 1000);
            Passes(1);
            EXPECT_EQ(queue.getLastFrameTime(), step.shown)
                << "after channel " << step.channel << " at " << step.seconds;
        }
    }
}

// A header may claim any size up to 65535 x 65535: a size no recorder sends is dropped as failed to decode before a
// picture buffer is made for it.
TEST_F(PlaybackQueue, APictureSizeNoRecorderSendsIsDroppedBeforeItsBufferIsMade) {
    queue.addFrame(NewClipFrame(Clip()[0], 0, kBaseTime, 65535, 65535));
    Passes(1);
    ExpectDrops(queue.drops(), {{FrameDrops::DecodeFailed, 1}});
    EXPECT_TRUE(sink.Pushes().empty());
    Offer(0, 0, kBaseTime + 40);
    Passes(1);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_TRUE(pushes[0].picture == Pictures()[0]);
    ExpectDrops(queue.drops(), {{FrameDrops::DecodeFailed, 1}});
}

// A worker with nothing to do waits until a frame, a flag or a speed change wakes it, not for a moment at a time.
TEST_F(PlaybackQueue, AnEmptyLookWaitsWithoutALimit) {
    Passes(1);
    EXPECT_EQ(clock.Waits(), std::vector<int>{FrameQueueClock::kNoLimit});
    queue.setStopFlag(true);
    Passes(1);
    EXPECT_EQ(clock.Waits().size(), 1u) << "a stopped queue does not wait";
}

TEST_F(PlaybackQueue, PausingEndsTheStreamForTheSink) {
    queue.tryWait();
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_TRUE(pushes[0].picture.empty());
    ExpectFrameInfo(pushes[0].info, {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0});

    Offer(0, 0, kBaseTime);
    Passes(2);
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{100, 100}));
    EXPECT_EQ(queue.getQueueCount(), 1);
    queue.tryResume();
    Passes(1);
    EXPECT_EQ(sink.Pushes().size(), 2u);

    queue.setSink(nullptr);
    queue.tryWait();
    EXPECT_EQ(sink.Pushes().size(), 2u);
}

namespace {

// Runs `call` on a thread of its own and returns once that thread runs, so that a wait for the call to end gives the
// call itself that time, not the thread's start on a loaded machine.
std::future<void> RunningAsync(std::function<void()> call) {
    std::promise<void> running;
    std::future<void> began = running.get_future();
    auto done = std::async(std::launch::async, [running = std::move(running), call = std::move(call)]() mutable {
        running.set_value();
        call();
    });
    began.wait();
    return done;
}

} // namespace

// A sink that holds its first picture until the test lets it go, then keeps what it got in order.
class HoldingSink : public RecordingSink {
public:
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override {
        if (picture) {
            std::unique_lock<std::mutex> lock(m_holdMutex);
            if (!m_held) {
                m_held = true;
                m_holdChanged.notify_all();
                m_holdChanged.wait(lock, [this] { return m_released; });
            }
        }
        RecordingSink::OnPushStream(frame, picture);
    }
    bool Holding(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        return m_holdChanged.wait_for(lock, limit, [this] { return m_held; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        m_released = true;
        m_holdChanged.notify_all();
    }

private:
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_held = false;
    bool m_released = false;
};

// The end of a stream, asked for while a picture is on its way to the sink, reaches the sink after that picture.
TEST_F(PlaybackQueue, TheEndOfTheStreamNeverOvertakesAPictureOnItsWay) {
    HoldingSink holding;
    queue.setSink(&holding);
    Offer(0, 0, kBaseTime);
    std::thread pass([&] { queue.runPass(); });
    ASSERT_TRUE(holding.Holding(std::chrono::seconds(30)));
    auto ending = RunningAsync([&] { queue.tryWait(); });
    // Give an end that does not wait for the picture the time to overtake it.
    ending.wait_for(std::chrono::milliseconds(500));
    holding.Release();
    pass.join();
    ending.wait();
    auto pushes = holding.Pushes();
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_FALSE(pushes[0].picture.empty());
    EXPECT_EQ(pushes[1].info.status, 3) << "nothing after the end of the stream";
}

// A frame taken for another channel while the queue pauses is not pushed after the end of the stream: it waits at the
// head of its channel for the resume.
TEST_F(PlaybackQueue, AFrameTakenAsTheQueuePausesWaitsForTheResume) {
    HoldingSink holding;
    queue.setSink(&holding);
    Offer(0, 0, kBaseTime);
    Offer(1, 0, kBaseTime);
    std::thread first([&] { queue.runPass(); });
    ASSERT_TRUE(holding.Holding(std::chrono::seconds(30)));
    auto ending = RunningAsync([&] { queue.tryWait(); });
    EXPECT_EQ(ending.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    // The second pass takes channel 1's frame (the queue is empty then) and waits behind the end of the stream.
    std::thread second([&] { queue.runPass(); });
    const bool taken = VeskTest::WaitUntil([&] { return queue.getQueueCount() == 0; }, std::chrono::seconds(30));
    holding.Release();
    first.join();
    ending.wait();
    second.join();
    ASSERT_TRUE(taken) << "the second pass never took channel 1's frame";
    auto pushes = holding.Pushes();
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].info.channel, 0);
    EXPECT_EQ(pushes[1].info.status, 3);
    EXPECT_EQ(queue.getQueueCount(), 1);
    queue.tryResume();
    Passes(1);
    pushes = holding.Pushes();
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(pushes[2].info.channel, 1);
    EXPECT_TRUE(pushes[2].picture == Pictures()[0]);
}

// The sink can be swapped back and freed as soon as setSink returns: a call into it in progress ends first.
TEST_F(PlaybackQueue, SwappingTheSinkWaitsForTheCallInProgress) {
    HoldingSink holding;
    queue.setSink(&holding);
    Offer(0, 0, kBaseTime);
    std::thread pass([&] { queue.runPass(); });
    ASSERT_TRUE(holding.Holding(std::chrono::seconds(30)));
    auto swapping = RunningAsync([&] { queue.setSink(&sink); });
    // Give a swap that does not wait for the call the time to return.
    EXPECT_EQ(swapping.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "setSink returned while the old sink was still being called";
    holding.Release();
    pass.join();
    swapping.wait();
    EXPECT_EQ(queue.sink(), &sink);

    // Everything after the swap goes to the new sink.
    queue.tryWait();
    EXPECT_EQ(holding.Pushes().size(), 1u);
    ASSERT_EQ(sink.Pushes().size(), 1u);
    EXPECT_EQ(sink.Pushes()[0].info.status, 3);
}

// While a frame waits for its time, the queue lock is free and a speed change ends the wait.
TEST_F(PlaybackQueue, WaitingForAFrameHoldsNoLockAndASpeedChangeEndsIt) {
    GatedClock gated;
    LonePair pair(&gated, decoderSlots.get(), 500);
    pair.queue.runPass();
    std::thread pass([&] { pair.queue.runPass(); });
    ASSERT_TRUE(gated.WaitEntered(std::chrono::seconds(30)));

    auto adding = std::async(std::launch::async,
                             [&] { return pair.queue.addFrame(NewClipFrame(Clip()[2], 0, kBaseTime + 1000)); });
    EXPECT_EQ(adding.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(adding.get(), 2);
    pair.queue.setPlaySpeed(8);
    gated.Open();
    pass.join();
    EXPECT_EQ(gated.Waits().size(), 1u) << "one wait, no spinning";
    EXPECT_EQ(pair.sink.Pushes().size(), 2u);
    EXPECT_EQ(pair.queue.getQueueCount(), 1);
}

TEST_F(PlaybackQueue, ClearingDuringTheWaitDropsTheWaitingFrame) {
    GatedClock gated;
    LonePair pair(&gated, decoderSlots.get(), 500);
    pair.queue.runPass();
    std::thread pass([&] { pair.queue.runPass(); });
    ASSERT_TRUE(gated.WaitEntered(std::chrono::seconds(30)));
    pair.queue.tryWait();
    pair.queue.clearQueue();
    gated.Open();
    pass.join();
    auto pushes = pair.sink.Pushes();
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[1].info.status, 3) << "nothing after the end of the stream";
    EXPECT_EQ(pair.queue.getQueueCount(), 0);
    ExpectDrops(pair.queue.drops(), {{FrameDrops::Cleared, 1}});
}

TEST(PlaybackQueueThread, PlaysAClipOnItsOwnThreadAndStops) {
    Slots decoderSlots;
    RecordingSink sink;
    FrameQueueThread queue;
    queue.setCodecIndex(decoderSlots.get());
    queue.setCodecType(3);
    queue.setChannelInfo(Channels());
    queue.setPlaySpeed(4);
    queue.setSink(&sink);
    queue.start();
    for (size_t i = 0; i < Clip().size(); ++i)
        queue.addFrame(NewClipFrame(Clip()[i], 0, kBaseTime + static_cast<long long>(i) * 40));
    ASSERT_TRUE(sink.WaitFor(Clip().size(), std::chrono::seconds(60)));
    queue.tryWait();
    queue.clearQueue();
    queue.setStopFlag(true);
    queue.tryResume();
    ASSERT_TRUE(queue.wait(60000));
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), Pictures().size() + 1);
    for (size_t i = 0; i < Pictures().size(); ++i)
        EXPECT_TRUE(pushes[i].picture == Pictures()[i]) << "picture " << i;
    EXPECT_EQ(pushes.back().info.status, 3);
}

// Two channels on one worker: while one waits for its picture's time, the other's due pictures go on.
TEST_F(PlaybackQueue, AChannelWaitingForItsTimeHoldsBackNoOther) {
    Offer(0, 0, kBaseTime);
    Offer(1, 0, kBaseTime);
    Offer(0, 1, kBaseTime + 500);
    Offer(1, 1, kBaseTime + 40);
    Offer(1, 2, kBaseTime + 80);
    Passes(5);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 5u);
    const std::pair<int, long long> order[] = {
        {0, kBaseTime}, {1, kBaseTime}, {1, kBaseTime + 40}, {1, kBaseTime + 80}, {0, kBaseTime + 500}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pushes[i].info.channel, order[i].first) << "push " << i;
        EXPECT_EQ(pushes[i].info.timeStamp, order[i].second) << "push " << i;
    }
    EXPECT_EQ(clock.Waits(), (std::vector<int>{41, 41, 419})) << "channel 0 due 501 ms after its first picture";
    EXPECT_TRUE(pushes[4].picture == Pictures()[1]);
}

// Sixteen channels, each starting at another key frame of one clip, decoded by a pool of workers: every channel gets
// the pictures that stock libavcodec makes of its frames on one thread, in order, each channel on one thread.
TEST(PlaybackQueueThread, WorkersDecodeTheChannelsSideBySideAsOneThreadWould) {
    constexpr int kGop = 4, kPerChannel = 12;
    const auto clip = H264Clip::Make(96, 64, kGop * 15 + kPerChannel, kGop);
    const auto pictures = StockDecoder::Decode(clip);
    Slots decoderSlots;
    QMap<std::string, int> channels;
    for (int channel = 0; channel < 16; ++channel)
        channels[Source(channel).ToString(1)] = channel;
    for (int pool : {1, 4, 16}) {
        SCOPED_TRACE(pool);
        std::mutex mutex;
        std::condition_variable changed;
        std::map<int, std::vector<std::pair<long long, StockDecoder::Picture>>> got;
        std::map<int, std::set<std::thread::id>> threads;
        size_t count = 0;
        struct Sink : StreamAdapter {
            std::function<void(stFrameInfo*, unsigned char*)> take;
            void OnPushStream(stFrameInfo* frame, unsigned char* picture) override { take(frame, picture); }
        } recording;
        recording.take = [&](stFrameInfo* frame, unsigned char* picture) {
            std::unique_ptr<stFrameInfo> owned(frame);
            if (!picture)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            got[frame->channel].emplace_back(
                frame->timeStamp, StockDecoder::Picture(picture, picture + frame->width * frame->height * 3 / 2));
            threads[frame->channel].insert(std::this_thread::get_id());
            ++count;
            changed.notify_all();
        };
        FrameQueueThread queue(nullptr, nullptr, pool);
        EXPECT_EQ(queue.workerCount(), pool);
        queue.setCodecIndex(decoderSlots.get());
        queue.setCodecType(3);
        queue.setChannelInfo(channels);
        queue.setPlaySpeed(4);
        queue.setSink(&recording);
        queue.start();
        for (int i = 0; i < kPerChannel; ++i)
            for (int channel = 0; channel < 16; ++channel)
                queue.addFrame(NewClipFrame(clip[channel * kGop + i], channel,
                                            kBaseTime + static_cast<long long>(i) * 40, 96, 64));
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(120), [&] { return count >= 16 * kPerChannel; }));
        }
        queue.setStopFlag(true);
        ASSERT_TRUE(queue.wait(60000));
        std::set<std::thread::id> all;
        for (int channel = 0; channel < 16; ++channel) {
            ASSERT_EQ(got[channel].size(), static_cast<size_t>(kPerChannel)) << "channel " << channel;
            EXPECT_EQ(threads[channel].size(), 1u) << "channel " << channel << " stays with its worker";
            all.insert(threads[channel].begin(), threads[channel].end());
            for (int i = 0; i < kPerChannel; ++i) {
                EXPECT_EQ(got[channel][i].first, kBaseTime + i * 40LL) << "channel " << channel << ", picture " << i;
                EXPECT_TRUE(got[channel][i].second == pictures[channel * kGop + i])
                    << "channel " << channel << ", picture " << i;
            }
        }
        EXPECT_EQ(all.size(), static_cast<size_t>(pool));
        EXPECT_EQ(queue.drops().Total(), 0u);
    }
}
