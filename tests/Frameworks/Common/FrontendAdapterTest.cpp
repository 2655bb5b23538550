/*
 * Tests who owns a reply that a front-end adapter hands to its observer, using a loopback adapter
 * in place of a real back end. The fixture joins in a fixed order: it sets the observer, lets the
 * adapter's service register EchoReply in the factory, hands the factory to the adapter, starts
 * the reply thread and connects. SendPacket makes a reply through that factory and queues it, and
 * the reply thread passes each queued reply to HandToObserver. The observer either keeps the reply
 * or lets it go, and g_liveReplies shows whether every reply was deleted.
 */
#include "Frameworks/Common/FrontendAdapter.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Frameworks/Common/FrontendAdapterService.h"

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Common/PluginIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Request and reply ids differ only in the top four bits, which SendPacket swaps: (0x10FF0020 &
// ~0xF0000000) | 0x20000000 gives 0x20FF0020.
constexpr unsigned int MsgIdEchoRequest = 0x10FF0020;
constexpr unsigned int MsgIdEchoReply = 0x20FF0020;
constexpr unsigned int KindMask = 0xF0000000;
constexpr unsigned int KindReply = 0x20000000;
// Bounds every wait, so a reply that never arrives fails the test instead of hanging it.
constexpr auto Limit = std::chrono::seconds(30);

// Atomic because replies are made on the test thread and may be deleted on the reply thread.
std::atomic<int> g_liveReplies{0};

class EchoRequest : public Vesk::ComMsgHdr {
public:
    EchoRequest() : ComMsgHdr(MsgIdEchoRequest) {}
};

// Counts the replies alive, so that a test sees who deleted them.
class EchoReply : public Vesk::ComMsgHdr {
public:
    EchoReply() : ComMsgHdr(MsgIdEchoReply) { ++g_liveReplies; }
    ~EchoReply() override { --g_liveReplies; }
};

// Registers the back end's replies in the client's factory.
class LoopbackService : public Vesk::FrontendAdapterService {
public:
    ~LoopbackService() override { Destroy(); }
    // A null factory fails with 104; otherwise the reply id is registered, so the adapter's
    // CreateMsg for that id yields an EchoReply.
    Vesk::Result Create(Vesk::ComMsgFactory* factory) override {
        if (!factory)
            return 104;
        factory->AddMsgCreator(MsgIdEchoReply, new Vesk::ComMsgTemplateCreator<EchoReply>());
        created = true;
        return 0;
    }
    void Destroy() override { created = false; }
    bool created = false;
};

// A back end in the test: every request is answered, on the adapter's own reply thread, by a new reply made
// through the client's factory and carrying the request's Result.
class LoopbackAdapter : public Vesk::FrontendAdapter {
public:
    explicit LoopbackAdapter(const Vesk::Guid& pluginId) : m_pluginId(pluginId) {}
    // Runs Stop, so the reply thread is joined and any undelivered replies are freed before the
    // members go away.
    ~LoopbackAdapter() override { Destroy(); }

    Vesk::Result Create() override { return 0; }
    void Destroy() override { Stop(); }
    void GetPluginId(Vesk::Guid& id) override { id = m_pluginId; }
    void SetObserver(Vesk::FrontendAdapterObserver* observer) override { m_observer = observer; }
    void SetFactory(Vesk::ComMsgFactory* factory) override { m_factory = factory; }
    unsigned long GetFlags() override { return m_flags; }
    void SetFlags(unsigned long flags) override { m_flags = flags; }
    Vesk::FrontendAdapterService* NewService() override { return new LoopbackService(); }
    // Starts a thread only if none is running; clearing m_stopping lets a Start after Stop run a
    // new loop instead of one that exits at once.
    Vesk::Result Start() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { ReplyLoop(); });
        }
        return 0;
    }
    // The flag is set under the lock so the waiting predicate cannot miss it; the join happens
    // unlocked because ReplyLoop needs the lock to return. A second call finds no thread and an
    // empty queue, so the test's Destroy followed by TearDown's Destroy does no harm.
    void Stop() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // Replies never handed over are the adapter's own.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Vesk::ComMsgHdr* reply : m_replies)
            delete reply;
        m_replies.clear();
    }
    // Fails with 1004 when already connected and with 104 when the service, address or port is
    // missing; on success the observer hears of the connection at once, on the caller's thread.
    Vesk::Result Connect(Vesk::FrontendAdapterService* service, const std::string& address, const std::string& port,
                         const std::string& user, const std::string& password) override {
        if (m_connected)
            return 1004;
        if (!service || address.empty() || port.empty())
            return 104;
        m_address = address;
        m_port = port;
        m_user = user;
        m_password = password;
        m_connected = true;
        if (m_observer)
            m_observer->OnBackendAdapterConnected(*this, 0);
        return 0;
    }
    // 1003 is also the code SendPacket returns while not connected.
    Vesk::Result GetStatus() override { return m_connected ? 1001 : 1003; }
    int IsConnected() override { return m_connected; }
    int IsAuthenticated() override { return 0; }
    Vesk::Result GetAddress(std::string& full) override {
        full = m_address + ":" + m_port;
        return 0;
    }
    Vesk::Result GetAddress(std::string& address, std::string& port) override {
        address = m_address;
        port = m_port;
        return 0;
    }
    int TestAddress(const std::string& address, const std::string& port) override {
        return address == m_address && port == m_port;
    }
    Vesk::Result GetAccount(std::string& user, std::string& password) override {
        user = m_user;
        password = m_password;
        return 0;
    }
    Vesk::Result Disconnect() override {
        m_connected = false;
        return 0;
    }
    Vesk::Result SendPacket(unsigned char*, unsigned long) override { return 126; }
    // Returns as soon as the reply is queued, before the observer sees it, so callers must wait
    // for delivery. It fails with 1003 while disconnected, with 104 for a message that is not a
    // ComMsgHdr or when no factory is set, and with 127 when the factory makes no header-based
    // message for the reply id.
    Vesk::Result SendPacket(const Vesk::ComMsg& message) override {
        if (!m_connected)
            return 1003;
        const auto* request = dynamic_cast<const Vesk::ComMsgHdr*>(&message);
        if (!request || !m_factory)
            return 104;
        auto* reply = dynamic_cast<Vesk::ComMsgHdr*>(m_factory->CreateMsg((request->MsgId & ~KindMask) | KindReply));
        if (!reply)
            return 127;
        // Copying Result is what lets the tests match each reply to the request that caused it.
        reply->Result = request->Result;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_replies.push_back(reply);
        }
        m_wake.notify_all();
        return 0;
    }
    int SendRequestHttp(const std::string&, std::string&) override { return 0; }

private:
    // Takes replies from the queue front, so the observer sees them in send order. Stopping is
    // checked before the queue, so replies still queued at stop stay there for Stop to delete.
    void ReplyLoop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_replies.empty(); });
            if (m_stopping)
                return;
            Vesk::ComMsgHdr* reply = m_replies.front();
            m_replies.pop_front();
            // The observer is called without the adapter's lock.
            lock.unlock();
            HandToObserver(m_observer, reply);
            lock.lock();
        }
    }

    Vesk::Guid m_pluginId;
    Vesk::FrontendAdapterObserver* m_observer = nullptr;
    Vesk::ComMsgFactory* m_factory = nullptr;
    unsigned long m_flags = 0;
    std::atomic<bool> m_connected{false};
    std::string m_address, m_port, m_user, m_password;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<Vesk::ComMsgHdr*> m_replies;
    std::thread m_thread;
};

// Keeps the replies it is handed, or lets the adapter delete them, as told.
class ReplyObserver : public Vesk::FrontendAdapterObserver {
public:
    explicit ReplyObserver(bool keep) : m_keep(keep) {}

    Vesk::Result OnBackendAdapterConnected(Vesk::FrontendAdapter&, Vesk::Result result) override {
        connected = result;
        return 0;
    }
    Vesk::Result OnBackendAdapterAuthentication(Vesk::FrontendAdapter&, Vesk::Result) override { return 0; }
    Vesk::Result OnBackendAdapterDisconnected(Vesk::FrontendAdapter&, Vesk::Result) override { return 0; }
    Vesk::Result OnBackendAdapterPreMarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    Vesk::Result OnBackendAdapterPreUnmarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    // Each Result is recorded under the lock that WaitFor waits on. A kept reply goes into a
    // unique_ptr and 1 is returned; the tests expect the adapter to delete a reply when 0 is
    // returned.
    int OnBackendAdapterReplyMsg(Vesk::FrontendAdapter&, Vesk::ComMsgHdr* message) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        resultsSeen.push_back(message->Result);
        if (m_keep)
            kept.emplace_back(message);
        m_arrived.notify_all();
        return m_keep ? 1 : 0;
    }

    // Returns false if fewer than count replies arrive within Limit.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, Limit, [&] { return resultsSeen.size() >= count; });
    }

    // Starts at 1, so a 0 here shows that Connect really reported success.
    Vesk::Result connected = 1;
    std::vector<unsigned int> resultsSeen;
    std::vector<std::unique_ptr<Vesk::ComMsgHdr>> kept;

private:
    bool m_keep;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
};

// Joins a client to the back end in the order the window program uses.
class FrontendAdapterTest : public ::testing::Test {
protected:
    // The observer is set before Connect so that it hears of the connection. The service registers
    // the reply creator before the adapter starts, so the first SendPacket can already build a
    // reply.
    void Join(Vesk::FrontendAdapterObserver* observer) {
        adapter.SetObserver(observer);
        service.reset(adapter.NewService());
        ASSERT_EQ(service->Create(&factory), 0u);
        adapter.SetFactory(&factory);
        adapter.Create();
        adapter.Start();
        ASSERT_EQ(adapter.Connect(service.get(), "127.0.0.1", "9000", "admin", "secret"), 0u);
    }
    // The request lives on the stack and its MsgId is unchanged afterwards, since the reply is a
    // separate object made by the factory.
    void Send(unsigned int result) {
        EchoRequest request;
        request.Result = result;
        ASSERT_EQ(adapter.SendPacket(request), 0u);
        EXPECT_EQ(request.MsgId, MsgIdEchoRequest);
    }
    void TearDown() override {
        adapter.Disconnect();
        adapter.Destroy();
    }

    // Declared before adapter so that it outlives it: the adapter's reply thread is joined before
    // the factory goes away.
    Vesk::ComMsgFactory factory;
    LoopbackAdapter adapter{Vesk::PluginIdBackendAdapterVesk};
    std::unique_ptr<Vesk::FrontendAdapterService> service;
};

// Destroy joins the reply thread first, so the checks below race with nothing. Both replies stay
// alive until kept is cleared, and then the count falls from 2 to 0.
TEST_F(FrontendAdapterTest, ObserverThatKeepsAReplyOwnsItUntilItDeletesIt) {
    ReplyObserver observer(true);
    Join(&observer);
    EXPECT_EQ(observer.connected, 0u);
    Send(5);
    Send(6);
    ASSERT_TRUE(observer.WaitFor(2));
    adapter.Destroy();
    // Still valid after the adapter stopped: the observer owns both.
    ASSERT_EQ(observer.kept.size(), 2u);
    EXPECT_EQ(observer.kept[0]->MsgId, MsgIdEchoReply);
    EXPECT_EQ(observer.kept[0]->Result, 5u);
    EXPECT_EQ(observer.kept[1]->Result, 6u);
    EXPECT_EQ(g_liveReplies, 2);
    observer.kept.clear();
    EXPECT_EQ(g_liveReplies, 0);
}

// Fifty replies test ordering under load: the last Result seen must be 49.
TEST_F(FrontendAdapterTest, ObserverThatLetsAReplyGoSeesItDeletedByTheAdapter) {
    ReplyObserver observer(false);
    Join(&observer);
    for (unsigned int i = 0; i < 50; ++i)
        Send(i);
    ASSERT_TRUE(observer.WaitFor(50));
    adapter.Destroy();
    EXPECT_EQ(observer.resultsSeen.size(), 50u);
    EXPECT_EQ(observer.resultsSeen[49], 49u);
    EXPECT_EQ(g_liveReplies, 0);
}

// No callback arrives to wait on, so the test polls the live count until Limit.
TEST_F(FrontendAdapterTest, WithoutAnObserverRepliesAreDeleted) {
    Join(nullptr);
    Send(1);
    const auto deadline = std::chrono::steady_clock::now() + Limit;
    while (g_liveReplies != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_liveReplies, 0);
}

// Two adapters with different plugin ids must still report the same type id.
TEST_F(FrontendAdapterTest, EveryAdapterIsOfTheBackendAdapterType) {
    LoopbackAdapter other(Vesk::PluginIdBackendAdapterNuv);
    Vesk::Guid type, otherType, id, otherId;
    adapter.GetPluginTypeId(type);
    other.GetPluginTypeId(otherType);
    adapter.GetPluginId(id);
    other.GetPluginId(otherId);
    EXPECT_EQ(type, Vesk::PluginTypeIdBackendAdapter);
    EXPECT_EQ(otherType, Vesk::PluginTypeIdBackendAdapter);
    EXPECT_EQ(type.ToString(1), "592b69f2-6604-e74e-81c8-6f0d1efaa61d");
    EXPECT_NE(id, otherId);
}

} // namespace
