#pragma once

// The device plug-in as the window program drives it: loaded from the bundle through the plug-in loader, given an
// observer and a message factory, connected to a simulated recorder on 127.0.0.1 and asked through messages.

#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Frameworks/Common/FrontendAdapter.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Frameworks/Common/FrontendAdapterService.h"
#include "Frameworks/Common/ResourceMgntServer.h"
#include "Frameworks/Common/ResourceServer.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Common/PluginIds.h"
#include "Platform/Common/PluginLoader.h"
#include "tests/Recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AdapterTest {

using DeviceTest::ClipBytes;
using DeviceTest::Clock;
using DeviceTest::kEngineEpochOffsetMs;
using DeviceTest::kFailed;
using DeviceTest::kHost;
using DeviceTest::kInvalidArgument;
using DeviceTest::kNow;
using DeviceTest::kOk;
using DeviceTest::kPassword;
using DeviceTest::kRefused;
using DeviceTest::kUser;
using DeviceTest::ThreadCount;

constexpr std::uint32_t kNotCarriedOut = 127;

// A new random identifier.
inline Vesk::Guid NewId() {
    Vesk::Guid id;
    id.Generate();
    return id;
}

// Generous bounds for answers that come within milliseconds on an idle machine.
constexpr std::chrono::seconds kAnswerWait{10};
constexpr std::chrono::seconds kStreamWait{20};
// How long no stream message may come for a stream to count as held or ended: many frame intervals.
constexpr std::chrono::seconds kStreamQuiet{1};

// The engine time of a frame the simulator sent.
inline long long EngineTime(std::uint32_t seconds, int ticks) {
    return static_cast<long long>(seconds) * 1000 + ticks * 5 + kEngineEpochOffsetMs;
}

// The request id in a frame's trailer (the item of tag 4); -1 when it has none.
inline long long TrailerRequestId(const Vesk::Stream& frame) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&frame) + sizeof(Vesk::Stream) + frame.PayloadLength;
    std::size_t at = 0;
    while (at + 6 <= frame.TrailerLength) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        std::memcpy(&tag, bytes + at, sizeof tag);
        std::memcpy(&length, bytes + at + 2, sizeof length);
        if (length < 6 || at + length > frame.TrailerLength)
            return -1;
        if (tag == 4 && length == 14) {
            unsigned long long id = 0;
            std::memcpy(&id, bytes + at + 6, sizeof id);
            return static_cast<long long>(id);
        }
        at += length;
    }
    return -1;
}

// Keeps every message the adapter hands up and the connection events, in arrival order.
class Observer : public Vesk::FrontendAdapterObserver {
public:
    Vesk::Result OnBackendAdapterConnected(Vesk::FrontendAdapter&, Vesk::Result result) override {
        Note([&] { connected.push_back(result); });
        return 0;
    }
    Vesk::Result OnBackendAdapterAuthentication(Vesk::FrontendAdapter&, Vesk::Result result) override {
        Note([&] { authentications.push_back(result); });
        return 0;
    }
    Vesk::Result OnBackendAdapterDisconnected(Vesk::FrontendAdapter&, Vesk::Result result) override {
        Note([&] { disconnected.push_back(result); });
        return 0;
    }
    Vesk::Result OnBackendAdapterPreMarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    Vesk::Result OnBackendAdapterPreUnmarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    int OnBackendAdapterReplyMsg(Vesk::FrontendAdapter&, Vesk::ComMsgHdr* message) override {
        Note([&] {
            if (dynamic_cast<Vesk::ComMsgStream*>(message)) {
                streams.emplace_back(static_cast<Vesk::ComMsgStream*>(message));
                lastStream = Clock::now();
            } else
                replies.emplace_back(message);
        });
        return 1;
    }

    // Waits for the count-th authentication callback since the start.
    bool WaitForAuthentication(std::size_t count = 1, std::chrono::milliseconds timeout = kAnswerWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return authentications.size() >= count; });
    }

    // The first reply of that identifier, taken out of the list; null when none came in time.
    std::unique_ptr<Vesk::ComMsgHdr> Take(unsigned int id, std::chrono::milliseconds timeout = kAnswerWait) {
        std::unique_lock<std::mutex> lock(mutex);
        std::unique_ptr<Vesk::ComMsgHdr> found;
        changed.wait_for(lock, timeout, [&] {
            for (auto it = replies.begin(); it != replies.end(); ++it) {
                if ((*it)->MsgId == id) {
                    found = std::move(*it);
                    replies.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The first reply of that identifier as its class; a failed expectation when none came or it has another class.
    template <class Msg> std::unique_ptr<Msg> TakeAs(unsigned int id) {
        std::unique_ptr<Vesk::ComMsgHdr> message = Take(id);
        EXPECT_NE(message, nullptr) << std::hex << "no answer 0x" << id;
        auto* typed = dynamic_cast<Msg*>(message.get());
        EXPECT_TRUE(!message || typed) << std::hex << "answer 0x" << id << " of another class";
        if (!typed)
            return nullptr;
        message.release();
        return std::unique_ptr<Msg>(typed);
    }

    // Whether a reply of that identifier is in the list now.
    bool Has(unsigned int id) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& reply : replies)
            if (reply->MsgId == id)
                return true;
        return false;
    }

    // Waits until a stream message from index from on passes test.
    bool WaitForStream(const std::function<bool(const Vesk::ComMsgStream&)>& test, std::size_t from = 0,
                       std::chrono::milliseconds timeout = kStreamWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] {
            for (std::size_t i = from; i < streams.size(); ++i)
                if (test(*streams[i]))
                    return true;
            return false;
        });
    }

    bool WaitForStreamCount(std::size_t count, std::chrono::milliseconds timeout = kStreamWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return streams.size() >= count; });
    }

    // Waits until no stream message has come for quiet since the call or the last one; false when they kept coming
    // until timeout.
    bool WaitForStreamQuiet(std::chrono::milliseconds quiet = kStreamQuiet,
                            std::chrono::milliseconds timeout = kStreamWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return DeviceTest::WaitForQuiet(lock, changed, lastStream, quiet, timeout);
    }

    std::size_t StreamCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return streams.size();
    }

    // Runs look on the stream messages from index from on, under the lock.
    void ReadStreams(const std::function<void(const Vesk::ComMsgStream&)>& look, std::size_t from = 0) {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = from; i < streams.size(); ++i)
            look(*streams[i]);
    }

    // Frees every message kept (while the plug-in that made them is still loaded).
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        replies.clear();
        streams.clear();
    }

private:
    template <class Change> void Note(Change change) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Vesk::Result> connected;
    std::vector<Vesk::Result> authentications;
    std::vector<Vesk::Result> disconnected;
    std::list<std::unique_ptr<Vesk::ComMsgHdr>> replies;
    std::vector<std::unique_ptr<Vesk::ComMsgStream>> streams;
    Clock::time_point lastStream;
};

// A simulated recorder and the plug-in connected to it and logged in, with the recorder's video inputs from the
// resource reply in channel order. Checks that a test leaves no thread behind.
class AdapterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        threadsBefore = ThreadCount();
        VeskSim::SimRecorderState state;
        state.currentTime = kNow;
        Adjust(state);
        sim.SetState(state);
        ASSERT_TRUE(sim.Start());
        // The recorder tells its RTSP port in its network settings.
        sim.Update(
            [&](VeskSim::SimRecorderState& started) { started.network.rtspport = std::to_string(sim.RtspPort()); });

        loader = std::make_unique<Vesk::PluginLoader>();
        const std::string dir = VESK_TEST_PLUGIN_DIR;
        loader->SetDir(dir.c_str(), dir.size());
        ASSERT_EQ(loader->LoadFromTypeId(Vesk::PluginTypeIdBackendAdapter), 0u);
        Vesk::Plugin* plugin = loader->NewPlugin(Vesk::PluginIdBackendAdapterNuv);
        ASSERT_NE(plugin, nullptr) << "no device plug-in in " << dir;
        adapter.reset(dynamic_cast<Vesk::FrontendAdapter*>(plugin));
        ASSERT_NE(adapter, nullptr);

        // The window program's order.
        adapter->SetObserver(&observer);
        service.reset(adapter->NewService());
        ASSERT_NE(service, nullptr);
        factory = std::make_unique<Vesk::ComMsgFactory>();
        ASSERT_EQ(service->Create(factory.get()), 0u);
        adapter->SetFactory(factory.get());
        ASSERT_EQ(adapter->Create(), 0u);
        ASSERT_EQ(adapter->Start(), 0u);
        ASSERT_EQ(adapter->Connect(service.get(), kHost, std::to_string(sim.HttpPort()), kUser, kPassword), kOk);
        ASSERT_TRUE(observer.WaitForAuthentication());

        Vesk::ComMsgGetResource request;
        ASSERT_EQ(adapter->SendPacket(request), kOk);
        resources = observer.TakeAs<Vesk::ComMsgGetResourceReply>(Vesk::MsgIdGetResourceReply);
        ASSERT_NE(resources, nullptr);
        ASSERT_EQ(resources->Servers.size(), 1u);
        auto* server = static_cast<Vesk::ResourceMgntServer*>(resources->Servers.front()->ServerRecord);
        ASSERT_EQ(server->Devices.size(), 1u);
        for (const Vesk::ResourceVideoIn* videoIn : server->Devices.front()->VideoIns)
            videoIns.push_back(videoIn->Id);
    }

    void TearDown() override {
        if (adapter) {
            adapter->Disconnect();
            adapter->Destroy();
        }
        adapter.reset();
        service.reset();
        resources.reset();
        observer.Clear();
        factory.reset();
        loader.reset();
        sim.Stop();
        // Threads that ended are gone from the list a moment later.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (ThreadCount() > threadsBefore && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_LE(ThreadCount(), threadsBefore) << "a thread outlived the test";
    }

    // The simulator's state before it starts.
    virtual void Adjust(VeskSim::SimRecorderState&) {}

    // Sends a request; a failed expectation when the adapter does not take it.
    void Send(const Vesk::ComMsg& request) { EXPECT_EQ(adapter->SendPacket(request), kOk); }

    // The CGI apis the recorder was asked for, the camera poll's left out.
    std::vector<std::string> ApisAsked() const {
        std::vector<std::string> apis;
        for (const auto& request : sim.HttpRequests()) {
            const auto at = request.raw.find("api=");
            if (at == std::string::npos)
                continue;
            std::string api = request.raw.substr(at + 4, request.raw.find_first_of("& \r\n", at) - at - 4);
            if (api != "get_setup.camera.camera")
                apis.push_back(api);
        }
        return apis;
    }

    std::size_t threadsBefore = 0;
    VeskSim::SimRecorder sim;
    std::unique_ptr<Vesk::PluginLoader> loader;
    Observer observer;
    std::unique_ptr<Vesk::FrontendAdapter> adapter;
    std::unique_ptr<Vesk::FrontendAdapterService> service;
    std::unique_ptr<Vesk::ComMsgFactory> factory;
    std::unique_ptr<Vesk::ComMsgGetResourceReply> resources;
    // The recorder's cameras in channel order.
    std::vector<Vesk::Guid> videoIns;
};

} // namespace AdapterTest
