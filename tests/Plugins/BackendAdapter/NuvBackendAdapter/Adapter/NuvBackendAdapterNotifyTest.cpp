#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"

#include <map>
#include <string>

using namespace AdapterTest;
using Vesk::ComMsgTriggerVideoInName;
using Vesk::ComMsgTriggerVideoInState;
using Vesk::Guid;
using Vesk::MsgIdTriggerVideoInName;
using Vesk::MsgIdTriggerVideoInState;
using VeskSim::SimRecorderState;

namespace {

constexpr unsigned int kPollMs = 100;
constexpr std::uint32_t kCovert = 4;
// Behind a gap a poll waits out two connect limits of 3.5 s (the camera list, then the RTSP probe).
constexpr std::chrono::seconds kGapPolls{60};
// After a gap the stream's next try comes within its longest pause (8 s), behind a try still waiting for its connect
// (3.5 s) when the gap ended.
constexpr std::chrono::seconds kVideoBack{25};

bool IsTrigger(const Vesk::ComMsgHdr& message) {
    return (message.GetMsgHdr()->MsgId >> 16) == 0x300c;
}

// The adapter with a short camera poll, logged in to a recorder of four cameras; it keeps every trigger post.
class NotifyTest : public AdapterFixture {
protected:
    void SetUp() override {
        AdapterFixture::SetUp();
        adapter->SetCameraPollPeriod(kPollMs);
        observer.keep = IsTrigger;
        ConnectAndLogIn();
    }

    // Lets the poll read the camera list a few more times, so that a second report would have come by now.
    void LetThePollRun(std::size_t times = 3) {
        const std::size_t target = CameraReads() + times;
        ASSERT_TRUE(Eventually([&] { return CameraReads() >= target; }));
        // The store's reports of the last read are queued before the next read starts; one more read flushes them.
        const std::size_t flush = CameraReads() + 1;
        ASSERT_TRUE(Eventually([&] { return CameraReads() >= flush; }));
    }
    std::size_t Triggers() const {
        std::size_t count = 0;
        for (const Event& event : observer.Events())
            count += event.kind == Event::Message && (event.msgId >> 16) == 0x300c;
        return count;
    }
    Guid VideoIn(int channel) const { return adapter->properties.GetVideoInIdByChannel(channel); }
};

} // namespace

TEST_F(NotifyTest, PollTurnsAChangedTitleIntoExactlyOneNotification) {
    // Connecting reports nothing, nor do polls that find the same titles.
    LetThePollRun();
    EXPECT_EQ(0u, Triggers());

    sim.Update([](SimRecorderState& s) { s.cameras[1].title = "GATE"; });
    ASSERT_TRUE(observer.WaitForMessage(MsgIdTriggerVideoInName));
    LetThePollRun();
    const auto posts = observer.Kept<ComMsgTriggerVideoInName>(MsgIdTriggerVideoInName);
    ASSERT_EQ(1u, posts.size());
    ASSERT_NE(nullptr, posts[0]);
    const std::map<Guid, std::string> expected{{VideoIn(1), "GATE"}};
    EXPECT_EQ(expected, posts[0]->Names);
    EXPECT_EQ(1u, Triggers());
    // The notification arrives on the reply thread.
    EXPECT_TRUE(pthread_equal(adapter->ReplyThreadId(), observer.MessagesOf(MsgIdTriggerVideoInName)[0].thread));
    std::string name;
    ASSERT_TRUE(adapter->properties.GetVideoInName(VideoIn(1), name));
    EXPECT_EQ("GATE", name);
}

TEST_F(NotifyTest, PollTurnsACovertCameraIntoExactlyOneStateNotification) {
    sim.Update([](SimRecorderState& s) { s.cameras[3].covert = true; });
    ASSERT_TRUE(observer.WaitForMessage(MsgIdTriggerVideoInState));
    LetThePollRun();
    const auto posts = observer.Kept<ComMsgTriggerVideoInState>(MsgIdTriggerVideoInState);
    ASSERT_EQ(1u, posts.size());
    ASSERT_NE(nullptr, posts[0]);
    const std::map<Guid, unsigned int> expected{{VideoIn(3), kCovert}};
    EXPECT_EQ(expected, posts[0]->States);
    EXPECT_EQ(1u, Triggers());

    // Cleared on the recorder, the state stays covert and nothing more is reported.
    sim.Update([](SimRecorderState& s) { s.cameras[3].covert = false; });
    LetThePollRun();
    std::uint32_t state = 0;
    ASSERT_TRUE(adapter->properties.GetVideoInState(VideoIn(3), state));
    EXPECT_EQ(kCovert, state);
    EXPECT_EQ(1u, Triggers());
}

TEST_F(NotifyTest, CamerasBeyondTheStoreAreNotReported) {
    sim.Update([](SimRecorderState& s) {
        SimRecorderState::Camera extra;
        extra.title = "EXTRA";
        extra.covert = true;
        s.cameras.push_back(extra);
    });
    LetThePollRun();
    EXPECT_EQ(0u, Triggers());
    EXPECT_EQ(4u, adapter->properties.GetVideoInCount());
}

TEST_F(NotifyTest, PollIdlesWhileDisconnected) {
    ASSERT_EQ(kOk, adapter->Disconnect());
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Disconnected; }));
    // A read under way when the connection ended finishes before the poll looks again; after that look, none follows.
    const std::size_t firstLook = adapter->idlePollLooks + 1;
    ASSERT_TRUE(Eventually([&] { return adapter->idlePollLooks >= firstLook; }));
    const std::size_t reads = CameraReads();
    sim.Update([](SimRecorderState& s) { s.cameras[0].title = "LATER"; });
    const std::size_t laterLooks = adapter->idlePollLooks + 3;
    ASSERT_TRUE(Eventually([&] { return adapter->idlePollLooks >= laterLooks; }));
    EXPECT_EQ(reads, CameraReads());
    EXPECT_EQ(0u, Triggers());
}

// Store changes made directly: each one that a client can receive becomes one post with one entry.
TEST_F(NotifyTest, StoreChangesBecomeOnePostEachWhenTheRegistryHasTheirClass) {
    auto& store = adapter->properties;
    const Guid door = VideoIn(0);
    store.SetVideoInName(door, "DOOR");
    store.SetVideoInName(door, "DOOR");        // unchanged: nothing
    store.SetVideoInType(door, 7);             // types: nothing
    store.SetVideoInState(door, kCovert, 555); // the time is not carried
    store.ClearDevices();                      // devices removed: nothing

    Vesk::NuvH264ResourceProperties::AudioInProperties audio;
    audio.channel = 0;
    audio.name = "MIC";
    const Guid mic = Guid{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    store.SetAudioInProperties(mic, audio); // a new record: its name is reported
    store.SetAudioInState(mic, 3, 0);       // no creator for the audio-input state post
    store.SetVideoInName(VideoIn(1), "MARK");

    ASSERT_TRUE(Eventually([&] { return observer.MessagesOf(MsgIdTriggerVideoInName).size() >= 2; }));
    std::vector<std::uint32_t> ids;
    for (const Event& event : observer.Events())
        if (event.kind == Event::Message)
            ids.push_back(event.msgId);
    const std::vector<std::uint32_t> expected{MsgIdTriggerVideoInName, MsgIdTriggerVideoInState,
                                              Vesk::MsgIdTriggerAudioInName, MsgIdTriggerVideoInName};
    EXPECT_EQ(expected, ids);

    const auto names = observer.Kept<ComMsgTriggerVideoInName>(MsgIdTriggerVideoInName);
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ((std::map<Guid, std::string>{{door, "DOOR"}}), names[0]->Names);
    const auto states = observer.Kept<ComMsgTriggerVideoInState>(MsgIdTriggerVideoInState);
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ((std::map<Guid, unsigned int>{{door, kCovert}}), states[0]->States);
    const auto audioNames = observer.Kept<Vesk::ComMsgTriggerAudioInName>(Vesk::MsgIdTriggerAudioInName);
    ASSERT_EQ(1u, audioNames.size());
    EXPECT_EQ((std::map<Guid, std::string>{{mic, "MIC"}}), audioNames[0]->Names);
}

TEST_F(NotifyTest, KeptPostsOutliveTheAdapterAndTheOthersAreFreedByIt) {
    // Keep only the first name post; the adapter frees the rest as they are delivered.
    int seen = 0;
    observer.keep = [&seen](const Vesk::ComMsgHdr& message) {
        return message.GetMsgHdr()->MsgId == MsgIdTriggerVideoInName && seen++ == 0;
    };
    for (int i = 0; i < 5; ++i)
        adapter->properties.SetVideoInName(VideoIn(0), "NAME " + std::to_string(i));
    ASSERT_TRUE(Eventually([&] { return observer.MessagesOf(MsgIdTriggerVideoInName).size() == 5; }));
    adapter->Destroy();
    adapter.reset();
    const auto kept = observer.Kept<ComMsgTriggerVideoInName>(MsgIdTriggerVideoInName);
    ASSERT_EQ(1u, kept.size());
    ASSERT_NE(nullptr, kept[0]);
    ASSERT_EQ(1u, kept[0]->Names.size());
    EXPECT_EQ("NAME 0", kept[0]->Names.begin()->second);
}

TEST(NuvBackendAdapterNotifyTest, WithoutAFactoryOrObserverNothingIsPostedOrLeaked) {
    TestableAdapter adapter;
    // No factory: the report is dropped at once.
    adapter.SetObserver(nullptr);
    Vesk::NuvH264ResourceProperties::VideoInProperties record;
    record.channel = 0;
    const Guid id = Guid{{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}};
    adapter.properties.SetVideoInProperties(id, record);
    adapter.properties.SetVideoInName(id, "A");
    // With a factory but no client observer, the reply thread frees what it takes.
    Vesk::ComMsgFactory factory;
    std::unique_ptr<Vesk::FrontendAdapterService> service(adapter.NewService());
    ASSERT_EQ(kOk, service->Create(&factory));
    adapter.SetFactory(&factory);
    ASSERT_EQ(kOk, adapter.Start());
    adapter.properties.SetVideoInName(id, "B");
    adapter.properties.SetVideoInName(id, "C");
    adapter.Stop();
}

namespace {

// The adapter with a short camera poll, logged in to a recorder that tells its RTSP port.
class RecorderGoneTest : public AdapterFixture {
protected:
    void SetUp() override {
        AdapterFixture::SetUp();
        sim.Update([&](SimRecorderState& s) { s.network.rtspport = std::to_string(sim.RtspPort()); });
        adapter->SetCameraPollPeriod(kPollMs);
        ConnectAndLogIn();
    }

    std::size_t Disconnections() const {
        std::size_t count = 0;
        for (const Event& event : observer.Events())
            count += event.kind == Event::Disconnected;
        return count;
    }
};

} // namespace

TEST_F(RecorderGoneTest, RecorderThatTakesNoConnectionIsReportedGoneOnceAndConnectsAgainWhenBack) {
    const std::uint16_t httpPort = sim.HttpPort();
    const std::uint16_t rtspPort = sim.RtspPort();
    sim.Stop();
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Disconnected; }));
    EXPECT_FALSE(adapter->IsConnected());
    EXPECT_EQ(kNotConnected, adapter->GetStatus());
    // Reported once, however long the recorder stays away.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * kPollMs));
    EXPECT_EQ(1u, Disconnections());

    ASSERT_TRUE(sim.Start(httpPort, rtspPort));
    ASSERT_EQ(kOk, Connect());
    EXPECT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Connected; }));
    const std::size_t reads = CameraReads() + 3;
    EXPECT_TRUE(Eventually([&] { return CameraReads() >= reads; }));
    EXPECT_TRUE(adapter->IsConnected());
    EXPECT_EQ(1u, Disconnections());
}

TEST_F(RecorderGoneTest, RecorderBehindANetworkGapStaysConnectedAndItsVideoComesBackAfterIt) {
    StartLive();
    ASSERT_TRUE(observer.WaitForMessage(Vesk::MsgIdStream));
    ASSERT_TRUE(sim.SetGap(true));
    // The gap outlasts two whole polls, each of which finds neither port answering (every connect times out).
    const std::size_t looks = adapter->pollLooks + 3;
    ASSERT_TRUE(Eventually([&] { return adapter->pollLooks >= looks; }, kGapPolls));
    EXPECT_TRUE(adapter->IsConnected());
    EXPECT_EQ(0u, Disconnections());

    const std::size_t frames = FramesSeen();
    ASSERT_TRUE(sim.SetGap(false));
    // The live stream plays again by itself, at its next try after the gap.
    EXPECT_TRUE(Eventually([&] { return FramesSeen() > frames + 10; }, kVideoBack));
    EXPECT_TRUE(adapter->IsConnected());
    EXPECT_EQ(0u, Disconnections());
}

TEST_F(RecorderGoneTest, RecorderThatTakesConnectionsIsNotGoneWhateverItAnswers) {
    VeskSim::SimHttpFault closing;
    closing.mode = VeskSim::SimHttpFaultMode::CloseBeforeAnswer;
    closing.api = "get_setup.camera.camera";
    sim.SetHttpFault(closing);
    const std::size_t reads = CameraReads() + 5;
    ASSERT_TRUE(Eventually([&] { return CameraReads() >= reads; }));
    EXPECT_TRUE(adapter->IsConnected());
    EXPECT_EQ(0u, Disconnections());
}
