#include "Client/Video/LiveMediaClient.h"

#include "Client/Video/NuvDecode.h"

#include "QueueTestSupport.h"
#include "StockDecoder.h"
#include "tests/Media/H264Clip.h"

#include <gtest/gtest.h>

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
}

TEST_F(LiveQueue, AKeyFrameASecondBehindTheOldestDropsTheBacklog) {
    Offer(0, 0, kBaseTime);
    Offer(1, 0, kBaseTime + 10);
    Offer(0, 1, kBaseTime + 40);
    EXPECT_EQ(Offer(1, 6, kBaseTime + 999), 4) << "999 ms: no flush";
    EXPECT_EQ(Offer(0, 6, kBaseTime + 1000), 1) << "1000 ms: only the new key frame is left";
    // Its own channel goes on with the frames that follow the kept key frame; every other channel waits.
    EXPECT_EQ(Offer(0, 7, kBaseTime + 1040), 2);
    EXPECT_EQ(Offer(1, 7, kBaseTime + 1040), 2);
    EXPECT_EQ(Offer(1, 6, kBaseTime + 1080), 3);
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
        std::vector<int> sleeps;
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
        EXPECT_EQ(one.clock.Sleeps(), c.sleeps);
        ASSERT_EQ(one.sink.Pushes().size(), 2u);
        if (!c.sleeps.empty()) {
            EXPECT_EQ(one.clock.Now() - firstPushed, c.gap);
        }
    }
}

// A channel taken late is not held to the full gap afterwards: it catches up with its stamps.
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
    EXPECT_EQ(one.clock.Sleeps(), (std::vector<int>{10, 40})) << "30 ms made up on the third, then on time";
    ASSERT_EQ(one.sink.Pushes().size(), 4u);
    EXPECT_EQ(one.clock.Now() - start, 120)
        << "the fourth picture pushed at its stamp's offset, 120 ms after the first";
}

TEST_F(LiveQueue, ABacklogOfTwoHundredDrainsUnpaced) {
    const auto clip = H264Clip::Make(64, 48, 203, 300);
    LoneChannel one;
    for (int i = 0; i < 203; ++i)
        one.queue.addFrame(NewClipFrame(clip[i], 0, kBaseTime + i * 40, 64, 48));
    // Taken with 203, 202, 201 and 200 frames queued: no pacing; with 199 the gap is waited for.
    for (int i = 0; i < 5; ++i)
        one.queue.runPass();
    EXPECT_EQ(one.clock.Sleeps(), (std::vector<int>{40}));
    EXPECT_EQ(one.sink.Pushes().size(), 5u);
}

// A queue that keeps up takes frame after frame without sleeping; only an empty look sleeps. After a flush the
// stamps of the dropped frames are no gap to wait for: the next picture is pushed at once, where waiting it out
// would stall every channel for up to a second and let the next backlog build.
TEST_F(LiveQueue, OnlyAnEmptyLookSleepsAndAFlushRestartsThePacing) {
    Offer(0, 0, kBaseTime);
    Offer(1, 0, kBaseTime);
    Passes(1);
    EXPECT_TRUE(clock.Sleeps().empty());
    // Channel 0 showed kBaseTime; its key frame a second after channel 1's queued frame drops that one.
    EXPECT_EQ(Offer(0, 6, kBaseTime + 1000), 1);
    Passes(1);
    EXPECT_TRUE(clock.Sleeps().empty()) << "held for the flushed second";
    Offer(0, 7, kBaseTime + 1040);
    Passes(2);
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{40, 1})) << "paced again, then an empty look";
    auto pushes = sink.Pushes();
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(pushes[1].info.timeStamp, kBaseTime + 1000);
    EXPECT_TRUE(pushes[1].picture == Pictures()[6]);
    EXPECT_TRUE(pushes[2].picture == Pictures()[7]);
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
