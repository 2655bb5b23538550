#pragma once

// A stand-in for the name server, for the tests of the device client and of the adapter.

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace DeviceTest {

// A name server that answers only when told: it stands in for the system's lookup of names while it lives, holds
// every lookup until Release, then answers kName with 127.0.0.1 and any other name with nothing. Lookups that outlive
// it (the resolver lets them run on) find their state kept and released.
class LookupGate {
public:
    static constexpr const char* kName = "recorder.test";

    LookupGate() : state(std::make_shared<State>()) {
        Vesk::DvrHostResolver::SetLookup([state = state](const std::string& host, in_addr& address) {
            std::unique_lock<std::mutex> guard(state->lock);
            ++state->entered;
            state->changed.notify_all();
            state->changed.wait(guard, [&] { return state->released; });
            return host == kName && inet_pton(AF_INET, kHost, &address) == 1;
        });
    }
    ~LookupGate() {
        Release();
        Vesk::DvrHostResolver::SetLookup(nullptr);
    }
    LookupGate(const LookupGate&) = delete;
    LookupGate& operator=(const LookupGate&) = delete;

    // True once count lookups began.
    bool WaitEntered(int count) {
        std::unique_lock<std::mutex> guard(state->lock);
        return state->changed.wait_for(guard, std::chrono::seconds(10), [&] { return state->entered >= count; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->released = true;
        }
        state->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        int entered = 0;
        bool released = false;
    };
    std::shared_ptr<State> state;
};

} // namespace DeviceTest
