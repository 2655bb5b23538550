#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"

#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/LookupGate.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace DeviceTest;
using Vesk::DvrHostResolver;

namespace {

constexpr const char* kOtherName = "other.test";
// Time for callers that should not start a lookup of their own to start one anyway; passing never depends on it.
constexpr std::chrono::milliseconds kSlipIn{500};

std::string Text(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// A resolve on a thread of its own: whether it found an address, and which.
std::future<std::string> ResolveLater(const std::string& host, const std::atomic<bool>* stop = nullptr,
                                      const std::atomic<bool>* otherStop = nullptr) {
    return std::async(std::launch::async, [host, stop, otherStop] {
        in_addr address{};
        return DvrHostResolver::Resolve(host, address, stop, otherStop) ? Text(address) : std::string("none");
    });
}

bool Returned(std::future<std::string>& call) {
    return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A name server that answers at once from a table it may be told to change, and counts the lookups of each name.
class CountingNameServer {
public:
    CountingNameServer() {
        DvrHostResolver::SetLookup([this](const std::string& host, in_addr& address) {
            std::lock_guard<std::mutex> guard(lock);
            ++lookups[host];
            auto it = addresses.find(host);
            return it != addresses.end() && inet_pton(AF_INET, it->second.c_str(), &address) == 1;
        });
    }
    ~CountingNameServer() { DvrHostResolver::SetLookup(nullptr); }
    void Set(const std::string& host, const std::string& address) {
        std::lock_guard<std::mutex> guard(lock);
        addresses[host] = address;
    }
    int Lookups(const std::string& host) {
        std::lock_guard<std::mutex> guard(lock);
        return lookups[host];
    }

private:
    std::mutex lock;
    std::map<std::string, std::string> addresses;
    std::map<std::string, int> lookups;
};

} // namespace

// A name server that does not answer holds one lookup per name, however many callers wait for it; they all get its
// answer when it comes, however long that took.
TEST(DvrHostResolverTest, CallersOfOneNameShareTheLookupInHand) {
    LookupGate gate;
    std::vector<std::future<std::string>> byName;
    std::vector<std::future<std::string>> byOtherName;
    for (int i = 0; i < 4; ++i) {
        byName.push_back(ResolveLater(LookupGate::kName));
        byOtherName.push_back(ResolveLater(kOtherName));
    }
    ASSERT_TRUE(gate.WaitEntered(2));
    std::this_thread::sleep_for(kSlipIn);
    EXPECT_EQ(2, gate.Entered());
    for (auto& call : byName)
        EXPECT_FALSE(Returned(call));

    gate.Release();
    for (auto& call : byName)
        EXPECT_EQ(kHost, call.get());
    for (auto& call : byOtherName)
        EXPECT_EQ("none", call.get());
    EXPECT_EQ(2, gate.Entered());
}

// Either stop flag ends its caller's wait at once; the lookup runs on, and the next caller waits for that one
// instead of starting another.
TEST(DvrHostResolverTest, AStopEndsOnlyTheWaitAndLeavesTheLookupToTheNextCaller) {
    LookupGate gate;
    struct Case {
        const char* name;
        bool first;
        bool other;
    };
    const Case cases[] = {{"first flag", true, false}, {"other flag", false, true}, {"both flags", true, true}};
    for (const Case& c : cases) {
        std::atomic<bool> first{false};
        std::atomic<bool> other{false};
        auto call = ResolveLater(LookupGate::kName, &first, &other);
        ASSERT_TRUE(gate.WaitEntered(1)) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(Returned(call)) << c.name;
        const auto stopped = Clock::now();
        first = c.first;
        other = c.other;
        EXPECT_EQ("none", call.get()) << c.name;
        EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(1)) << c.name;
    }
    EXPECT_EQ(1, gate.Entered());
    EXPECT_EQ(1, gate.Waiting());

    auto next = ResolveLater(LookupGate::kName);
    std::this_thread::sleep_for(kSlipIn);
    EXPECT_EQ(1, gate.Entered());
    gate.Release();
    EXPECT_EQ(kHost, next.get());
    EXPECT_EQ(1, gate.Entered());
}

// Once a lookup has answered nothing is kept: every later call asks the name server again, so a name that moved is
// followed at the next call, and a dotted address never asks.
TEST(DvrHostResolverTest, EveryCallAfterAnAnswerAsksAgain) {
    CountingNameServer server;
    server.Set(LookupGate::kName, "127.0.0.1");
    in_addr address{};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(DvrHostResolver::Resolve(LookupGate::kName, address));
        EXPECT_EQ("127.0.0.1", Text(address));
        EXPECT_FALSE(DvrHostResolver::Resolve(kOtherName, address));
        ASSERT_TRUE(DvrHostResolver::Resolve("127.0.0.2", address));
        EXPECT_EQ("127.0.0.2", Text(address));
    }
    EXPECT_EQ(3, server.Lookups(LookupGate::kName));
    EXPECT_EQ(3, server.Lookups(kOtherName));
    EXPECT_EQ(0, server.Lookups("127.0.0.2"));

    server.Set(LookupGate::kName, "127.0.0.3");
    ASSERT_TRUE(DvrHostResolver::Resolve(LookupGate::kName, address));
    EXPECT_EQ("127.0.0.3", Text(address));
}

// Host texts that are no name are refused without asking anybody.
TEST(DvrHostResolverTest, EmptyOrZeroBearingHostsAreRefused) {
    CountingNameServer server;
    server.Set(LookupGate::kName, "127.0.0.1");
    const std::string zeroBearing = std::string(LookupGate::kName) + '\0' + ".example";
    in_addr address{};
    EXPECT_FALSE(DvrHostResolver::Resolve("", address));
    EXPECT_FALSE(DvrHostResolver::Resolve(zeroBearing, address));
    EXPECT_EQ(0, server.Lookups(""));
    EXPECT_EQ(0, server.Lookups(zeroBearing));
    EXPECT_EQ(0, server.Lookups(LookupGate::kName));
}
