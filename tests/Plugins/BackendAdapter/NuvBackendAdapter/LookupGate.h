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

// A name server that answers when told. While it lives it stands in for the system's lookup of names. It holds each
// lookup until Release or until answerAfter passed (by default a minute: longer than any test waits for it, and a test
// whose stop fails still ends), and answers at once from Release until Hold; it answers kName with 127.0.0.1 and any
// other name with nothing, and counts the lookups that began and those still waiting. Lookups that outlive it (the
// resolver lets them run on) find their state kept and released.
class LookupGate {
public:
    static constexpr const char* kName = "recorder.test";

    explicit LookupGate(std::chrono::milliseconds answerAfter = std::chrono::minutes(1))
        : state(std::make_shared<State>()) {
        Vesk::DvrHostResolver::SetLookup([state = state, answerAfter](const std::string& host, in_addr& address) {
            std::unique_lock<std::mutex> guard(state->lock);
            ++state->entered;
            ++state->waiting;
            state->changed.notify_all();
            state->changed.wait_for(guard, answerAfter, [&] { return state->released; });
            --state->waiting;
            state->changed.notify_all();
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
    // Lookups begun so far, and those of them not answered yet.
    int Entered() const {
        std::lock_guard<std::mutex> guard(state->lock);
        return state->entered;
    }
    int Waiting() const {
        std::lock_guard<std::mutex> guard(state->lock);
        return state->waiting;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->released = true;
        }
        state->changed.notify_all();
    }
    // After a Release: the lookups from now on are held again. Gives the count of lookups begun before.
    int Hold() {
        std::lock_guard<std::mutex> guard(state->lock);
        state->released = false;
        return state->entered;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        int entered = 0;
        int waiting = 0;
        bool released = false;
    };
    std::shared_ptr<State> state;
};

} // namespace DeviceTest
