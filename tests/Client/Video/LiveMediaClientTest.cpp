#include "Client/Video/LiveMediaClient.h"

#include "Client/Video/NuvDecode.h"
#include "Client/Video/NuvParamSets.h"

#include "QueueTestSupport.h"
#include "StockDecoder.h"
#include "tests/Media/H264Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

using namespace QueueTest;
using VeskTest::H264Clip;

namespace {

class DrivenLive : public LiveMediaClient {
public:
    explicit DrivenLive(FrameQueueClock* clock) : LiveMediaClient(clock) {}
    using LiveMediaClient::runPass;
};

const std::vector<H264Clip::Frame>& Clip() {
    static const auto clip = H264Clip::Make(352, 240, 12, 6);
    return clip;
}

const std::vector<StockDecoder::Picture>& Pictures() {
    static const auto pictures = StockDecoder::Decode(Clip());
    return pictures;
}

class LiveQueue : public testing::Test {
protected:
    LiveQueue() {
        nuv_decode_init();
        live.setSourceMap({{Source(0), 0}, {Source(1), 1}});
        live.setCodecType(3);
        live.setDeviceIndex(7);
        live.setTimeZone(21, 1);
        live.setSink(&sink);
    }

    // Picture `index` of the clip from a source, stamped `time`.
    int Offer(int source, int index, long long time) {
        return live.addFrame(NewClipFrame(Clip()[index], source, time));
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i)
            live.runPass();
    }

    ManualClock clock;
    RecordingSink sink;
    DrivenLive live{&clock};
};

// A queue of its own with one channel (source 0), driven by its own clock.
struct LoneChannel {
    LoneChannel() {
        queue.setSourceMap({{Source(0), 0}});
        queue.setCodecType(3);
        queue.setSink(&sink);
    }
    ManualClock clock;
    RecordingSink sink;
    DrivenLive queue{&clock};
};

} // namespace

TEST_F(LiveQueue, EachChannelWaitsForItsFirstKeyFrame) {
    EXPECT_EQ(Offer(0, 1, kBaseTime), 0) << "a predicted frame before any key frame is dropped";
    EXPECT_EQ(Offer(0, 0, kBaseTime), 1);
    EXPECT_EQ(Offer(0, 1, kBaseTime + 40), 2);
    EXPECT_EQ(Offer(1, 1, kBaseTime + 40), 2) << "the other channel has had no key frame";
    EXPECT_EQ(Offer(2, 0, kBaseTime + 40), 2) << "a source missing from the map is dropped";
    auto* bare = new Vesk::ComMsgStream;
    EXPECT_EQ(live.addFrame(bare), 2) << "a message without a frame record is dropped";
    EXPECT_EQ(Offer(1, 0, kBaseTime + 80), 3);
    EXPECT_EQ(Offer(1, 1, kBaseTime + 120), 4);
    ExpectDrops(live.drops(), {{FrameDrops::BeforeKeyFrame, 2}, {FrameDrops::UnknownSource, 2}});
}

// The backlog's age is judged per channel, by the channel's own frames: only the channel that lags is dropped.
TEST_F(LiveQueue, AKeyFrameASecondBehindItsChannelsOldestDropsThatChannelsBacklog) {
    Offer(0, 0, kBaseTime);
    Offer(1, 0, kBaseTime + 10);
    Offer(0, 1, kBaseTime + 40);
    EXPECT_EQ(Offer(0, 6, kBaseTime + 999), 4) << "999 ms: no flush";
    EXPECT_EQ(Offer(1, 6, kBaseTime + 1009), 5) << "999 ms after its own channel's oldest: no flush";
    EXPECT_EQ(Offer(0, 6, kBaseTime + 1000), 3) << "1000 ms: channel 0's three frames go, channel 1's two stay";
    ExpectDrops(live.drops(), {{FrameDrops::Flushed, 3}});
    // The flushed channel goes on with the frames that follow the kept key frame; the other was never gated.
    EXPECT_EQ(Offer(0, 7, kBaseTime + 1040), 4);
    EXPECT_EQ(Offer(1, 7, kBaseTime + 1049), 5);
    ExpectDrops(live.drops(), {{FrameDrops::Flushed, 3}});
}

// A camera whose stamps run ahead of another's is no backlog.
TEST_F(LiveQueue, ChannelsWhoseStampsRunApartFlushNothing) {
    Offer(0, 0, kBaseTime);
    EXPECT_EQ(Offer(1, 0, kBaseTime + 5000), 2);
    EXPECT_EQ(Offer(0, 6, kBaseTime + 40), 3);
    EXPECT_EQ(Offer(1, 6, kBaseTime + 5040), 4);
    EXPECT_EQ(live.drops().Read(FrameDrops::Flushed), 0u);
}

// A header may claim any size up to 65535 x 65535: a size no recorder sends is dropped as failed to decode before a
// picture buffer is made for it, and the channel goes on with its next frames.
TEST_F(LiveQueue, APictureSizeNoRecorderSendsIsDroppedBeforeItsBufferIsMade) {
    struct Case {
        const char* name;
        int hostType, width, height;
    };
    const Case cases[] = {
        {"the largest the header can claim", 3, 65535, 65535},
        {"wider than any recorder's", 3, 3841, 240},
        {"taller than any recorder's", 3, 352, 2401},
        {"no height", 3, 352, 0},
        {"not in the size table of a linked family", 0, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoneChannel one;
        one.queue.setCodecType(c.hostType);
        one.queue.addFrame(NewClipFrame(Clip()[0], 0, kBaseTime, c.width, c.height));
        one.queue.runPass();
        ExpectDrops(one.queue.drops(), {{FrameDrops::DecodeFailed, 1}});
        EXPECT_TRUE(one.sink.Pushes().empty());
        one.queue.setCodecType(3);
        one.queue.addFrame(NewClipFrame(Clip()[0], 0, kBaseTime + 40));
        one.queue.runPass();
        auto pushes = one.sink.Pushes();
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_TRUE(pushes[0].picture == Pictures()[0]);
        ExpectDrops(one.queue.drops(), {{FrameDrops::DecodeFailed, 1}});
    }
}

TEST(PictureSize, ATableSizeOrForTheUnlinkedFamilyAnySizeUpToTheLargest) {
    struct Case {
        int hostType, width, height;
        bool allowed;
    };
    const Case cases[] = {
        {0, 704, 480, true},    {2, 352, 288, true},    {4, 704, 576, true},   {0, 1920, 1080, false},
        {3, 1920, 1080, true},  {3, 3840, 2160, true},  {3, 3200, 2400, true}, {3, 3840, 2400, true},
        {3, 3842, 2160, false}, {3, 1920, 2402, false}, {3, 0, 480, false},    {3, 65535, 65535, false},
        {1, 704, 480, true},    {1, 1280, 720, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NuvParamSets::SizeAllowed(c.hostType, c.width, c.height), c.allowed)
            << "host " << c.hostType << " " << c.width << " x " << c.height;
}

TEST_F(LiveQueue, PushesOneRecordPerPictureWithTheFrameHead) {
    VideoFrameFields wanted;
    wanted.source = Source(1);
    wanted.type = Vesk::StreamFrameTypeKey;
    wanted.time = kBaseTime + 123;
    wanted.payload = Clip()[0].bytes;
    wanted.fieldFlag = 1;
    wanted.frameRate = 15;
    live.addFrame(NewFrame(wanted));
    Offer(1, 1, kBaseTime + 163);
    Passes(2);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 2u);
    ExpectFrameInfo(pushes[0].info, {7, 1, 2, 2, 15, 352, 240, kBaseTime + 123, 21, 1, 1});
    ExpectFrameInfo(pushes[1].info, {7, 1, 3, 2, 25, 352, 240, kBaseTime + 163, 21, 1, 0});
    EXPECT_TRUE(pushes[0].picture == Pictures()[0]);
    EXPECT_TRUE(pushes[1].picture == Pictures()[1]);
}

TEST_F(LiveQueue, PacesAChannelByItsTimeStamps) {
    struct Case {
        const char* name;
        long long gap;
        qint64 taken; // time between the two pushes before the second is taken
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"40 ms apart, taken 10 ms apart", 40, 10, {30}},
        {"1500 ms apart", 1500, 10, {}},
        {"the clock reads over a second", 40, 1001, {}},
        {"taken later than due", 40, 60, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoneChannel one;
        for (int i = 0; i < 2; ++i)
            one.queue.addFrame(NewClipFrame(Clip()[i], 0, kBaseTime + i * c.gap));
        one.queue.runPass();
        const qint64 firstPushed = one.clock.Now();
        one.clock.Advance(c.taken);
        one.queue.runPass();
        EXPECT_EQ(one.clock.Waits(), c.waits);
        ASSERT_EQ(one.sink.Pushes().size(), 2u);
        if (!c.waits.empty()) {
            EXPECT_EQ(one.clock.Now() - firstPushed, c.gap);
        }
    }
}

// A channel taken late is not held to the full gap afterwards: it catches up. Frames that arrived together are due
// within a frame period of their arrival, so the late channel catches up at once.
TEST_F(LiveQueue, ALateChannelCatchesUpWithItsStamps) {
    LoneChannel one;
    for (int i = 0; i < 4; ++i)
        one.queue.addFrame(NewClipFrame(Clip()[i], 0, kBaseTime + i * 40));
    const qint64 start = one.clock.Now();
    one.queue.runPass();
    one.clock.Advance(70); // the second picture is 30 ms late
    one.queue.runPass();
    one.queue.runPass();
    one.queue.runPass();
    EXPECT_TRUE(one.clock.Waits().empty()) << "the third and fourth were due 40 ms after they arrived";
    ASSERT_EQ(one.sink.Pushes().size(), 4u);
    EXPECT_EQ(one.clock.Now() - start, 70) << "the fourth picture pushed with the late second";
}

TEST_F(LiveQueue, ABacklogOfTwoHundredDrainsUnpaced) {
    const auto clip = H264Clip::Make(64, 48, 203, 300);
    LoneChannel one;
    for (int i = 0; i < 203; ++i)
        one.queue.addFrame(NewClipFrame(clip[i], 0, kBaseTime + i * 40, 64, 48));
    // Taken with 203, 202, 201 and 200 frames queued: no pacing; with 199 the gap is waited for.
    for (int i = 0; i < 5; ++i)
        one.queue.runPass();
    EXPECT_EQ(one.clock.Waits(), (std::vector<int>{40}));
    EXPECT_EQ(one.sink.Pushes().size(), 5u);
}

// A queue that keeps up takes frame after frame without waiting; only an empty look waits, and that until a frame
// comes. After a flush the stamps of the dropped frames are no gap to wait for: the next picture is pushed at once,
// where waiting it out would stall the channel for up to a second and let the next backlog build.
TEST_F(LiveQueue, OnlyAnEmptyLookWaitsAndAFlushRestartsThePacing) {
    Offer(0, 0, kBaseTime);
    Offer(0, 1, kBaseTime + 40);
    Passes(1);
    EXPECT_TRUE(clock.Waits().empty());
    // Channel 0's key frame a second after its queued frame drops that one.
    EXPECT_EQ(Offer(0, 6, kBaseTime + 1040), 1);
    Passes(1);
    EXPECT_TRUE(clock.Waits().empty()) << "held for the flushed second";
    Offer(0, 7, kBaseTime + 1080);
    Passes(2);
    EXPECT_EQ(clock.Waits(), (std::vector<int>{40, FrameQueueClock::kNoLimit})) << "paced again, then an empty look";
    EXPECT_TRUE(clock.Sleeps().empty());
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(pushes[1].info.timeStamp, kBaseTime + 1040);
    EXPECT_TRUE(pushes[1].picture == Pictures()[6]);
    EXPECT_TRUE(pushes[2].picture == Pictures()[7]);
    ExpectDrops(live.drops(), {{FrameDrops::Flushed, 1}});
}

TEST_F(LiveQueue, APictureBufferGrowsWithTheFrames) {
    const auto large = H264Clip::Make(704, 480, 1, 1);
    const auto largePicture = StockDecoder::Decode(large);
    Offer(0, 0, kBaseTime);
    live.addFrame(NewClipFrame(large[0], 0, kBaseTime + 40, 704, 480));
    Offer(0, 0, kBaseTime + 80);
    Passes(3);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_TRUE(pushes[0].picture == Pictures()[0]);
    EXPECT_TRUE(pushes[1].picture == largePicture[0]);
    EXPECT_TRUE(pushes[2].picture == Pictures()[0]);
}

TEST(PictureBuffer, GrowsToTheLargerSizeAndNeverShrinks) {
    PictureBuffer buffer;
    ASSERT_NE(buffer.Fit(352, 240), nullptr);
    EXPECT_EQ(buffer.Width(), 352);
    unsigned char* small = buffer.Data();
    EXPECT_EQ(buffer.Fit(352, 240), small) << "reused";
    ASSERT_NE(buffer.Fit(704, 480), nullptr);
    EXPECT_EQ(buffer.Width(), 704);
    EXPECT_EQ(buffer.Height(), 480);
    unsigned char* large = buffer.Data();
    large[704 * 480 * 4 - 1] = 1; // the whole room is there
    EXPECT_EQ(buffer.Fit(352, 240), large) << "not shrunk";
    EXPECT_EQ(buffer.Width(), 704);
}

TEST_F(LiveQueue, WithoutASinkPicturesAreDecodedAndDropped) {
    live.setSink(nullptr);
    Offer(0, 0, kBaseTime);
    Offer(0, 1, kBaseTime + 40);
    Passes(2);
    live.setSink(&sink);
    Offer(0, 2, kBaseTime + 80);
    Passes(1);
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 1u);
    // The earlier frames were decoded: the third picture comes out right.
    EXPECT_TRUE(pushes[0].picture == Pictures()[2]);
}

TEST_F(LiveQueue, PausedItOnlySleepsAndClearingKeepsTheGates) {
    Offer(0, 0, kBaseTime);
    live.tryWait();
    Passes(2);
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{100, 100}));
    EXPECT_TRUE(sink.Pushes().empty());
    live.clearQueue();
    EXPECT_EQ(Offer(0, 1, kBaseTime + 40), 1) << "the channel's key frame was seen before";
    live.tryResume();
    Passes(1);
    EXPECT_EQ(sink.Pushes().size(), 0u) << "the predicted frame has no key picture in this slot yet";
    ExpectDrops(live.drops(), {{FrameDrops::Cleared, 1}, {FrameDrops::DecodeFailed, 1}});
}

TEST(LiveQueueThread, DecodesAndPushesAClipInOrderOnItsOwnThread) {
    nuv_decode_init();
    RecordingSink sink;
    LiveMediaClient live;
    live.setSourceMap({{Source(0), 0}});
    live.setCodecType(3);
    live.setSink(&sink);
    live.start();
    for (size_t i = 0; i < Clip().size(); ++i)
        live.addFrame(NewClipFrame(Clip()[i], 0, kBaseTime + static_cast<long long>(i) * 40));
    ASSERT_TRUE(sink.WaitFor(Clip().size(), std::chrono::seconds(60)));
    live.setStopFlag(true);
    ASSERT_TRUE(live.wait(60000));
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), Pictures().size());
    for (size_t i = 0; i < pushes.size(); ++i) {
        EXPECT_EQ(pushes[i].info.timeStamp, kBaseTime + static_cast<long long>(i) * 40);
        EXPECT_TRUE(pushes[i].picture == Pictures()[i]) << "picture " << i;
    }
}

// --- Pacing rules, with frames arriving while the queue waits -----------------------------------------------------

namespace {

constexpr int kPeriodMs = 40; // the frame period of the clips below
constexpr int kPacingGop = 10;

const std::vector<H264Clip::Frame>& PacingClip() {
    static const auto clip = H264Clip::Make(64, 48, 40, kPacingGop);
    return clip;
}

// One frame of a channel reaching the queue: picture `index` of the clip, stamped index x 40 ms plus `offset`.
struct Arrival {
    qint64 at;
    int channel;
    int index;
    int offset = 0;
};

// A clock on which frames arrive at their times, also while the queue waits or its sink works: a wait ends at the
// next arrival, which the clock hands to the queue with the queue's lock released, as the delivering thread would.
class ArrivalClock : public FrameQueueClock {
public:
    void Script(LiveMediaClient* queue, std::vector<Arrival> arrivals) {
        target = queue;
        pending = std::move(arrivals);
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
    }
    qint64 Now() override { return now; }
    void Sleep(int ms) override { Spend(ms); }
    void Wait(QWaitCondition&, QMutex& mutex, int ms) override {
        mutex.unlock();
        // A wait without a limit ends at the next arrival, or at once when none is left.
        const qint64 end = ms == kNoLimit ? std::numeric_limits<qint64>::max() : now + ms;
        if (next < pending.size() && pending[next].at <= end) {
            now = std::max(now, pending[next].at);
            Deliver();
        } else if (ms != kNoLimit) {
            now = end;
        }
        mutex.lock();
    }
    // Time passing on the queue's thread, with the frames that arrive meanwhile.
    void Spend(qint64 ms) {
        const qint64 end = now + ms;
        while (next < pending.size() && pending[next].at <= end) {
            now = std::max(now, pending[next].at);
            Deliver();
        }
        now = end;
    }
    // Hands the queue every frame that has arrived by now.
    void Deliver() {
        for (; next < pending.size() && pending[next].at <= now; ++next) {
            const Arrival& a = pending[next];
            target->addFrame(
                NewClipFrame(PacingClip()[a.index], a.channel, kBaseTime + a.index * kPeriodMs + a.offset, 64, 48));
        }
    }

private:
    LiveMediaClient* target = nullptr;
    std::vector<Arrival> pending;
    size_t next = 0;
    qint64 now = 0;
};

// Notes when each picture was pushed; a push of a picture named in `slow` takes that long.
class TimingSink : public StreamAdapter {
public:
    struct Push {
        int channel;
        long long stamp;
        qint64 at;
    };
    TimingSink(ArrivalClock& clock) : clock(clock) {}
    void OnPushStream(stFrameInfo* frame, unsigned char*) override {
        pushes.push_back({frame->channel, frame->timeStamp, clock.Now()});
        const int index = static_cast<int>((frame->timeStamp - kBaseTime) / kPeriodMs);
        for (const auto& [channel, picture, ms] : slow)
            if (channel == frame->channel && picture == index)
                clock.Spend(ms);
        delete frame;
    }
    ArrivalClock& clock;
    std::vector<std::tuple<int, int, int>> slow; // channel, index, ms
    std::vector<Push> pushes;
};

} // namespace

TEST(LivePacing, EachChannelKeepsItsOwnScheduleAnchoredToArrival) {
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<std::tuple<int, int, int>> slow;
        // Per pushed picture: channel, index, when pushed.
        std::vector<std::tuple<int, int, qint64>> pushed;
        quint64 flushed;
    };
    std::vector<Case> cases = {
        {"a channel that keeps time is pushed as its frames arrive",
         {{0, 0, 0}, {40, 0, 1}, {80, 0, 2}, {120, 0, 3}},
         {},
         {{0, 0, 0}, {0, 1, 40}, {0, 2, 80}, {0, 3, 120}},
         0},
        {"frames that come together are spread by their stamps, at most a frame period after arrival",
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}},
         {},
         {{0, 0, 0}, {0, 1, 40}, {0, 2, 40}, {0, 3, 40}},
         0},
        {"two channels whose frames interleave: neither waits for the other",
         {{0, 0, 0}, {0, 0, 1}, {10, 1, 0, 10}, {50, 1, 1, 10}, {80, 0, 2}},
         {},
         {{0, 0, 0}, {1, 0, 10}, {0, 1, 40}, {1, 1, 50}, {0, 2, 80}},
         0},
        {"a picture pushed late does not delay the next ones of its channel",
         {{0, 0, 0}, {40, 0, 1}, {80, 0, 2}, {120, 0, 3}},
         {{0, 0, 70}},
         {{0, 0, 0}, {0, 1, 70}, {0, 2, 80}, {0, 3, 120}},
         0},
        {"a frame that arrives late does not delay the next ones of its channel",
         {{0, 0, 0}, {70, 0, 1}, {80, 0, 2}, {120, 0, 3}},
         {},
         {{0, 0, 0}, {0, 1, 70}, {0, 2, 80}, {0, 3, 120}},
         0},
        {"a burst after a stall drains within one flush, and the channel is on time again",
         {}, // filled below
         {},
         {},
         29},
    };
    // Frame 0 on time; frames 1 to 37 held up until 1500 ms, when the key frame 30 drops the 29 before it; the
    // frames after the burst come on time.
    Case& burst = cases.back();
    burst.arrivals.push_back({0, 0, 0});
    burst.pushed.push_back({0, 0, 0});
    for (int i = 1; i <= 37; ++i)
        burst.arrivals.push_back({1500, 0, i});
    for (int i = 30; i <= 37; ++i)
        burst.pushed.push_back({0, i, 1500});
    for (int i = 38; i <= 39; ++i) {
        burst.arrivals.push_back({i * kPeriodMs, 0, i});
        burst.pushed.push_back({0, i, i * kPeriodMs});
    }

    nuv_decode_init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrivalClock clock;
        TimingSink sink(clock);
        sink.slow = c.slow;
        DrivenLive queue(&clock);
        queue.setSourceMap({{Source(0), 0}, {Source(1), 1}});
        queue.setCodecType(3);
        queue.setSink(&sink);
        clock.Script(&queue, c.arrivals);
        // Passes until every picture is out; an empty look waits for the next arrival.
        for (int pass = 0; sink.pushes.size() < c.pushed.size() && pass < 10000; ++pass) {
            clock.Deliver();
            queue.runPass();
        }
        ASSERT_EQ(sink.pushes.size(), c.pushed.size());
        for (size_t i = 0; i < c.pushed.size(); ++i) {
            const auto& [channel, index, at] = c.pushed[i];
            const auto& got = sink.pushes[i];
            const int offset = channel == 1 ? 10 : 0;
            EXPECT_EQ(got.channel, channel) << "push " << i;
            EXPECT_EQ(got.stamp, kBaseTime + index * kPeriodMs + offset) << "push " << i;
            EXPECT_EQ(got.at, at) << "push " << i << ": channel " << channel << ", picture " << index;
        }
        ExpectDrops(queue.drops(), {{FrameDrops::Flushed, c.flushed}});
    }
}

// --- Parallel decoding ---------------------------------------------------------------------------------------------

namespace {

// Keeps each channel's pictures in push order, with the thread that pushed them.
class ChannelSink : public StreamAdapter {
public:
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override {
        const size_t size = static_cast<size_t>(frame->width) * frame->height * 3 / 2;
        std::lock_guard<std::mutex> lock(mutex);
        Channel& channel = channels[frame->channel];
        channel.stamps.push_back(frame->timeStamp);
        channel.pictures.emplace_back(picture, picture + size);
        channel.threads.insert(std::this_thread::get_id());
        threads.insert(std::this_thread::get_id());
        ++count;
        changed.notify_all();
        delete frame;
    }
    bool WaitFor(size_t pushes) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(120), [&] { return count >= pushes; });
    }
    struct Channel {
        std::vector<long long> stamps;
        std::vector<StockDecoder::Picture> pictures;
        std::set<std::thread::id> threads;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Channel> channels;
    std::set<std::thread::id> threads;
    size_t count = 0;
};

} // namespace

// Sixteen channels, each starting at another key frame of one clip, decoded by a pool of workers: every channel gets
// the pictures that stock libavcodec makes of its frames on one thread, in order, and the channels are spread over
// several threads.
TEST(LiveQueueThread, WorkersDecodeTheChannelsSideBySideAsOneThreadWould) {
    constexpr int kGop = 4, kPerChannel = 12;
    const auto clip = H264Clip::Make(96, 64, kGop * 15 + kPerChannel, kGop);
    const auto pictures = StockDecoder::Decode(clip);
    nuv_decode_init();
    for (int pool : {1, 4, 16}) {
        SCOPED_TRACE(pool);
        ChannelSink sink;
        LiveMediaClient live(nullptr, pool);
        EXPECT_EQ(live.workerCount(), pool);
        std::map<Vesk::Guid, int> sources;
        for (int channel = 0; channel < 16; ++channel)
            sources[Source(channel)] = channel;
        live.setSourceMap(sources);
        live.setCodecType(3);
        live.setSink(&sink);
        live.start();
        for (int i = 0; i < kPerChannel; ++i)
            for (int channel = 0; channel < 16; ++channel)
                live.addFrame(NewClipFrame(clip[channel * kGop + i], channel,
                                           kBaseTime + static_cast<long long>(i) * 40, 96, 64));
        ASSERT_TRUE(sink.WaitFor(16 * kPerChannel));
        live.setStopFlag(true);
        ASSERT_TRUE(live.wait(60000));
        for (int channel = 0; channel < 16; ++channel) {
            const auto& got = sink.channels[channel];
            ASSERT_EQ(got.pictures.size(), static_cast<size_t>(kPerChannel)) << "channel " << channel;
            EXPECT_EQ(got.threads.size(), 1u) << "channel " << channel << " stays with its worker";
            for (int i = 0; i < kPerChannel; ++i) {
                EXPECT_EQ(got.stamps[i], kBaseTime + i * 40LL) << "channel " << channel << ", picture " << i;
                EXPECT_TRUE(got.pictures[i] == pictures[channel * kGop + i])
                    << "channel " << channel << ", picture " << i;
            }
        }
        EXPECT_EQ(sink.threads.size(), static_cast<size_t>(pool));
        EXPECT_EQ(live.drops().Total(), 0u);
    }
}

// --- A lagging channel, idle workers -------------------------------------------------------------------------------

namespace {

// Records every picture; a push of channel 0 stays in the sink, holding that channel's worker, until released.
class HoldingSink : public RecordingSink {
public:
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override {
        if (frame->channel == 0) {
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(60), [this] { return released; });
        }
        RecordingSink::OnPushStream(frame, picture);
    }
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [this] { return held; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::vector<Push> PushesOf(int channel) {
        std::vector<Push> of;
        for (Push& push : Pushes())
            if (push.info.channel == channel)
                of.push_back(std::move(push));
        return of;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

// Counts the queue's waits and waits as the program's clock does.
class CountingClock : public FrameQueueClock {
public:
    qint64 Now() override { return FrameQueueClock::System().Now(); }
    void Sleep(int ms) override { FrameQueueClock::System().Sleep(ms); }
    void Wait(QWaitCondition& condition, QMutex& mutex, int ms) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waits.push_back(ms);
        }
        FrameQueueClock::System().Wait(condition, mutex, ms);
    }
    std::vector<int> Waits() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waits;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_waits;
};

} // namespace

// Channel 0's worker is held in its push while both channels' frames keep coming: channel 1, on the other worker,
// gets every picture meanwhile, and the key frame that finds channel 0 a second behind drops only channel 0's
// backlog. Channel 0 goes on from that key frame once its worker is free. The frames are stamped more than a second
// apart, so no pacing holds them.
TEST(LiveQueueThread, AHeldChannelHoldsBackNoOtherAndResumesAtItsNextKeyFrame) {
    constexpr long long kApart = 1001;
    nuv_decode_init();
    HoldingSink sink;
    LiveMediaClient live(nullptr, 2);
    auto releaseAtEnd = [&sink](void*) { sink.Release(); };
    std::unique_ptr<void, decltype(releaseAtEnd)> release(&sink, releaseAtEnd);
    live.setSourceMap({{Source(0), 0}, {Source(1), 1}});
    live.setCodecType(3);
    live.setSink(&sink);
    live.start();
    auto offer = [&](int channel, int index) {
        live.addFrame(NewClipFrame(Clip()[index], channel, kBaseTime + index * kApart));
    };
    offer(0, 0);
    ASSERT_TRUE(sink.WaitHeld());
    for (int index = 0; index < 6; ++index) {
        if (index > 0)
            offer(0, index);
        offer(1, index);
    }
    ASSERT_TRUE(sink.WaitFor(6, std::chrono::seconds(60))) << "channel 1 goes on while channel 0 is held";
    offer(1, 6);
    offer(0, 6); // a key frame five seconds after channel 0's oldest waiting frame
    ASSERT_TRUE(sink.WaitFor(7, std::chrono::seconds(60)));
    {
        SCOPED_TRACE("channel 0's frames 1 to 5 flushed, and nothing of channel 1");
        ExpectDrops(live.drops(), {{FrameDrops::Flushed, 5}});
    }
    EXPECT_TRUE(sink.PushesOf(0).empty());

    sink.Release();
    offer(0, 7);
    offer(1, 7);
    ASSERT_TRUE(sink.WaitFor(11, std::chrono::seconds(60)));
    live.setStopFlag(true);
    ASSERT_TRUE(live.wait(60000));
    const auto first = sink.PushesOf(1);
    ASSERT_EQ(first.size(), 8u);
    for (int index = 0; index < 8; ++index)
        EXPECT_TRUE(first[index].picture == Pictures()[index]) << "channel 1, picture " << index;
    const auto held = sink.PushesOf(0);
    ASSERT_EQ(held.size(), 3u);
    const int shown[] = {0, 6, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held[i].info.timeStamp, kBaseTime + shown[i] * kApart);
        EXPECT_TRUE(held[i].picture == Pictures()[shown[i]]) << "channel 0, picture " << shown[i];
    }
    ExpectDrops(live.drops(), {{FrameDrops::Flushed, 5}});
}

// A worker with nothing to do waits until a frame comes or the queue stops, not for a moment at a time.
TEST(LiveQueueThread, AnIdleWorkerWaitsForAFrameOrTheStop) {
    nuv_decode_init();
    CountingClock clock;
    RecordingSink sink;
    LiveMediaClient live(&clock, 1);
    live.setSourceMap({{Source(0), 0}});
    live.setCodecType(3);
    live.setSink(&sink);
    live.start();
    // Once the worker has looked and found nothing, a while with nothing coming adds no further look.
    for (int tries = 0; clock.Waits().empty() && tries < 6000; ++tries)
        QThread::msleep(10);
    ASSERT_FALSE(clock.Waits().empty());
    QThread::msleep(200);
    const std::vector<int> idle = clock.Waits();
    EXPECT_EQ(idle, std::vector<int>{FrameQueueClock::kNoLimit});
    live.addFrame(NewClipFrame(Clip()[0], 0, kBaseTime));
    ASSERT_TRUE(sink.WaitFor(1, std::chrono::seconds(60))) << "a frame ends the wait";
    live.setStopFlag(true);
    EXPECT_TRUE(live.wait(60000)) << "the stop ends the wait";
}
