#pragma once

// The device adapter against a simulated recorder: an observer that records every callback with its thread, the
// shared factory filled by the adapter service, and an adapter prepared in the window program's order.

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Frameworks/Common/FrontendAdapter.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Frameworks/Common/FrontendAdapterService.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrServiceMgr.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace AdapterTest {

using namespace std::chrono_literals;

// Generous bounds for anything that crosses the adapter's threads on a loaded machine.
constexpr std::chrono::milliseconds kWait{10000};

constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kCannotCreate = 102;
constexpr std::uint32_t kInvalidArgument = 104;
constexpr std::uint32_t kFailed = 105;
constexpr std::uint32_t kRawRefused = 126;
constexpr std::uint32_t kNotCarriedOut = 127;
constexpr std::uint32_t kConnected = 1001;
constexpr std::uint32_t kNotConnected = 1003;
constexpr std::uint32_t kAlreadyConnected = 1004;
constexpr std::uint32_t kLoggedIn = 1201;
constexpr std::uint32_t kAlreadyLoggedIn = 1202;
constexpr std::uint32_t kNotAuthorised = 1203;

// One observer call as it happened.
struct Event {
    enum Kind { Connected, Authentication, Disconnected, Message } kind;
    std::uint32_t result = 0;       // the code of the first three kinds, the header result of a message
    std::uint32_t msgId = 0;        // of a message
    pthread_t thread = pthread_t(); // the calling thread
};

// Records every call; keeps the messages it is told to keep (and frees them itself), lets the adapter free the
// others. A hook may hold the calling thread inside the connected callback.
class RecordingObserver : public Vesk::FrontendAdapterObserver {
public:
    std::function<void()> onConnected;
    // Whether a message is kept; the default keeps none.
    std::function<bool(const Vesk::ComMsgHdr&)> keep;

    Vesk::Result OnBackendAdapterConnected(Vesk::FrontendAdapter&, Vesk::Result result) override {
        if (onConnected)
            onConnected();
        Add(Event{Event::Connected, result, 0, pthread_self()});
        return 0;
    }
    Vesk::Result OnBackendAdapterAuthentication(Vesk::FrontendAdapter&, Vesk::Result result) override {
        Add(Event{Event::Authentication, result, 0, pthread_self()});
        return 0;
    }
    Vesk::Result OnBackendAdapterDisconnected(Vesk::FrontendAdapter&, Vesk::Result result) override {
        Add(Event{Event::Disconnected, result, 0, pthread_self()});
        return 0;
    }
    Vesk::Result OnBackendAdapterPreMarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    Vesk::Result OnBackendAdapterPreUnmarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    int OnBackendAdapterReplyMsg(Vesk::FrontendAdapter&, Vesk::ComMsgHdr* message) override {
        const Vesk::MsgHdr& header = *message->GetMsgHdr();
        const bool kept = keep && keep(*message);
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(Event{Event::Message, header.Result, header.MsgId, pthread_self()});
        if (kept)
            keptMessages.emplace_back(message);
        changed.notify_all();
        return kept ? 1 : 0;
    }

    std::vector<Event> Events() const {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // Waits until at least count events arrived.
    bool WaitForEvents(std::size_t count, std::chrono::milliseconds timeout = kWait) const {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return events.size() >= count; });
    }
    // Waits until an event matches.
    bool WaitFor(const std::function<bool(const Event&)>& match, std::chrono::milliseconds timeout = kWait) const {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] {
            for (const Event& event : events)
                if (match(event))
                    return true;
            return false;
        });
    }
    bool WaitForMessage(std::uint32_t msgId, std::chrono::milliseconds timeout = kWait) const {
        return WaitFor([msgId](const Event& e) { return e.kind == Event::Message && e.msgId == msgId; }, timeout);
    }
    std::vector<Event> MessagesOf(std::uint32_t msgId) const {
        std::vector<Event> found;
        for (const Event& event : Events())
            if (event.kind == Event::Message && event.msgId == msgId)
                found.push_back(event);
        return found;
    }
    // The kept messages of an identifier, in arrival order; they stay the observer's.
    template <class Msg> std::vector<const Msg*> Kept(std::uint32_t msgId) const {
        std::vector<const Msg*> found;
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& message : keptMessages)
            if (message->GetMsgHdr()->MsgId == msgId)
                found.push_back(dynamic_cast<const Msg*>(message.get()));
        return found;
    }

private:
    void Add(const Event& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Event> events;
    std::vector<std::unique_ptr<Vesk::ComMsgHdr>> keptMessages;
};

// What the send thread handed to a handler.
struct StreamCall {
    Vesk::MediaKey key;
    unsigned long long requestId = 0;
    std::set<Vesk::StreamId> video;
    std::set<Vesk::StreamId> audio;
    long long start = 0;
    long long end = 0;
    unsigned char direction = 0;
    unsigned long speed = 0;
    Vesk::DvrStreamMode mode = Vesk::DvrStreamModeNone;
    int iframeOnly = -1;
};
struct PathCall {
    Vesk::DvrStreamMode mode = Vesk::DvrStreamModeNone;
    unsigned char index = 0;
    long long time = 0;
};
// A handler's list of owned records as it saw it: the addresses, and a copy of what each held.
template <class Record> struct ListCall {
    std::vector<const void*> addresses;
    std::vector<Record> copies;
    pthread_t thread = pthread_t();
};
struct GetterCall {
    std::set<Vesk::Guid> ids;
    int all = -1;
    Vesk::Result result = 0; // what the adapter's handler answered
};

// Calls recorded on the send thread, read by the test thread.
template <class Call> class CallLog {
public:
    void Add(const Call& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
        changed.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = kWait) const {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return calls.size() >= count; });
    }
    std::vector<Call> Calls() const {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Call> calls;
};

// The adapter with its threads and queue open to the tests, and a record of the arguments some handlers were given
// (each still runs the adapter's own handler afterwards).
class TestableAdapter : public Vesk::NuvBackendAdapter {
public:
    using NuvBackendAdapter::afterConnectionCheck;
    using NuvBackendAdapter::GuardedStep;
    using NuvBackendAdapter::properties;

    CallLog<GetterCall> videoInNameCalls;
    // Runs inside the video-input name handler, on the send thread, before the adapter's own handler.
    std::function<void()> inVideoInName;
    CallLog<ListCall<Vesk::MsgBodyPtzControl>> ptzCalls;
    CallLog<ListCall<std::string>> setCfgCalls; // the first video input's name of each video-input record
    CallLog<pthread_t> getCfgCalls;
    CallLog<StreamCall> startCalls;
    CallLog<Vesk::Result> startResults; // each start handler's answer, once it returned
    CallLog<StreamCall> stopCalls;
    CallLog<PathCall> livePathCalls;
    CallLog<PathCall> playPathCalls;

    Vesk::Result ReqGetVideoInName(const std::set<Vesk::Guid>& ids, int all) override {
        if (inVideoInName)
            inVideoInName();
        const Vesk::Result result = NuvBackendAdapter::ReqGetVideoInName(ids, all);
        videoInNameCalls.Add(GetterCall{ids, all, result});
        return result;
    }
    // Counts the system information reads begun, on the send thread.
    Vesk::Result ReqGetSystemInfo() override {
        ++systemInfoReads;
        return NuvBackendAdapter::ReqGetSystemInfo();
    }
    Vesk::Result ReqSetPtzControl(std::list<Vesk::MsgBodyPtzControl*> actions) override {
        ListCall<Vesk::MsgBodyPtzControl> call;
        for (const Vesk::MsgBodyPtzControl* record : actions) {
            call.addresses.push_back(record);
            call.copies.push_back(*record);
        }
        ptzCalls.Add(call);
        return NuvBackendAdapter::ReqSetPtzControl(actions);
    }
    Vesk::Result ReqSetCfg(const std::list<Vesk::CfgData*>& records) override {
        ListCall<std::string> call;
        for (const Vesk::CfgData* record : records) {
            call.addresses.push_back(record);
            const auto* videoIns = dynamic_cast<const Vesk::CfgResourceVideoInData*>(record);
            call.copies.push_back(videoIns && !videoIns->VideoIns.empty() ? videoIns->VideoIns.begin()->second.Name
                                                                          : std::string());
        }
        setCfgCalls.Add(call);
        return NuvBackendAdapter::ReqSetCfg(records);
    }
    Vesk::Result ReqGetCfg(const std::set<unsigned long>& categories, int reqMsgContent, int all) override {
        getCfgCalls.Add(pthread_self());
        return NuvBackendAdapter::ReqGetCfg(categories, reqMsgContent, all);
    }
    Vesk::Result ReqStartStreaming(Vesk::MediaKey key, unsigned long long requestId,
                                   const std::set<Vesk::StreamId>& video, const std::set<Vesk::StreamId>& audio,
                                   long long start, long long end, unsigned char direction, unsigned long speed,
                                   Vesk::DvrStreamMode mode, int iframeOnly) override {
        startCalls.Add(StreamCall{key, requestId, video, audio, start, end, direction, speed, mode, iframeOnly});
        const Vesk::Result result = NuvBackendAdapter::ReqStartStreaming(key, requestId, video, audio, start, end,
                                                                         direction, speed, mode, iframeOnly);
        startResults.Add(result);
        return result;
    }
    Vesk::Result ReqStopStreaming(Vesk::MediaKey key, unsigned long long requestId,
                                  const std::set<Vesk::StreamId>& video,
                                  const std::set<Vesk::StreamId>& audio) override {
        StreamCall call;
        call.key = key;
        call.requestId = requestId;
        call.video = video;
        call.audio = audio;
        stopCalls.Add(call);
        return NuvBackendAdapter::ReqStopStreaming(key, requestId, video, audio);
    }
    Vesk::Result ReqSetLiveStreamingPath(Vesk::DvrStreamMode mode, unsigned char index) override {
        livePathCalls.Add(PathCall{mode, index, 0});
        return NuvBackendAdapter::ReqSetLiveStreamingPath(mode, index);
    }
    Vesk::Result ReqSetPlayStreamingPath(Vesk::DvrStreamMode mode, unsigned char index, long long time) override {
        playPathCalls.Add(PathCall{mode, index, time});
        return NuvBackendAdapter::ReqSetPlayStreamingPath(mode, index, time);
    }

    // Counts the camera poll's looks at the connection, and those that found it down.
    int IsConnected() override {
        const int connected = NuvBackendAdapter::IsConnected();
        if (onCameraPoll) {
            ++pollLooks;
            if (!connected)
                ++idlePollLooks;
        }
        return connected;
    }
    int OnThreadHandlerEntry(Vesk::Thread& thread) override {
        onCameraPoll = &thread == &cameraPollThread;
        return NuvBackendAdapter::OnThreadHandlerEntry(thread);
    }
    std::atomic<std::size_t> idlePollLooks{0};
    std::atomic<std::size_t> pollLooks{0};
    std::atomic<std::size_t> systemInfoReads{0};

    pthread_t ReplyThreadId() const { return replyThread.GetThreadId(); }
    bool AnyQueueThreadRunning() const { return sendThread.IsThreadRunning() || replyThread.IsThreadRunning(); }
    bool CameraPollRunning() const { return cameraPollThread.IsThreadRunning(); }
    // Whether Stop has asked the send thread to end (true also once it ended).
    bool SendThreadAskedToStop() const { return sendThread.IsStopThread(0); }
    bool HasStreamService(const Vesk::MediaKey& key) const { return streamManager->GetStreamService(key) != nullptr; }
    std::size_t QueuedReplies() const {
        Vesk::CsLocker locker(replyLock);
        return replyQueue.size();
    }

private:
    inline static thread_local bool onCameraPoll = false;
};

// Polls a condition until it holds or the time is up.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A simulated recorder and an adapter set up as the window program does it: observer, service, factory filled by
// the service, Create and Start; Connect is the test's.
class AdapterFixture : public DeviceTest::RecorderTest {
protected:
    void SetUp() override {
        DeviceTest::RecorderTest::SetUp();
        adapter = std::make_unique<TestableAdapter>();
        adapter->SetObserver(&observer);
        service.reset(adapter->NewService());
        ASSERT_EQ(kOk, service->Create(&factory));
        adapter->SetFactory(&factory);
        ASSERT_EQ(kOk, adapter->Create());
        ASSERT_EQ(kOk, adapter->Start());
    }
    void TearDown() override {
        if (adapter)
            adapter->Destroy();
        adapter.reset();
        service.reset();
    }

    Vesk::Result Connect(const std::string& password = DeviceTest::kPassword) {
        return adapter->Connect(service.get(), DeviceTest::kHost, Port(), DeviceTest::kUser, password);
    }
    // Connects and waits until the login has been reported.
    void ConnectAndLogIn() {
        ASSERT_EQ(kOk, Connect());
        ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Authentication; }));
    }
    // How often the recorder was asked for its camera list (the camera poll's request).
    std::size_t CameraReads() const {
        std::size_t count = 0;
        for (const auto& request : sim.HttpRequests())
            count += request.Param("api") == "get_setup.camera.camera";
        return count;
    }
    // Asks for live video of the first camera.
    void StartLive() {
        Vesk::ComMsgStartStreaming request;
        request.MediaRoute = Vesk::MediaRouteLive;
        request.FlowId = 0;
        Vesk::StreamId stream;
        stream.AvId = adapter->properties.GetVideoInIdByChannel(0);
        request.VideoStreams = {stream};
        ASSERT_EQ(kOk, adapter->SendPacket(request));
    }
    // Stream messages that reached the observer.
    std::size_t FramesSeen() const { return observer.MessagesOf(Vesk::MsgIdStream).size(); }
    // Sends a default request of the identifier, made by the shared factory.
    Vesk::Result Send(std::uint32_t msgId) {
        std::unique_ptr<Vesk::ComMsg> request(factory.CreateMsg(msgId));
        EXPECT_NE(request, nullptr) << std::hex << msgId;
        return request ? adapter->SendPacket(*request) : kFailed;
    }

    Vesk::ComMsgFactory factory;
    RecordingObserver observer;
    std::unique_ptr<Vesk::FrontendAdapterService> service;
    std::unique_ptr<TestableAdapter> adapter;
};

} // namespace AdapterTest
