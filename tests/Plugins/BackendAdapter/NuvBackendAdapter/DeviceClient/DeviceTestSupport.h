#pragma once

// A simulated recorder on 127.0.0.1 for the device client's tests, and the request texts the client must send.

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"
#include "tests/Recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace DeviceTest {

// TCP states as /proc/net/tcp writes them.
constexpr int kTcpEstablished = 0x01;
constexpr int kTcpSynSent = 0x02;

// A socket of this machine towards 127.0.0.1:port: its TCP state and the bytes it received that its owner has not
// read yet. What the client's side of a connection is doing, seen without a hook in the client.
struct LoopbackSocket {
    int state = 0;
    unsigned long unread = 0;
};

inline std::vector<LoopbackSocket> SocketsTo(std::uint16_t port) {
    constexpr char kLoopback[] = "0100007F";
    std::vector<LoopbackSocket> found;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const std::size_t colon = remote.find(':');
        const std::size_t queueColon = queues.find(':');
        if (colon == std::string::npos || queueColon == std::string::npos || remote.substr(0, colon) != kLoopback ||
            std::stoul(remote.substr(colon + 1), nullptr, 16) != port)
            continue;
        found.push_back({std::stoi(state, nullptr, 16), std::stoul(queues.substr(queueColon + 1), nullptr, 16)});
    }
    return found;
}

// Waits until some socket towards 127.0.0.1:port is as wanted; false at the timeout.
inline bool WaitForSocketTo(std::uint16_t port, const std::function<bool(const LoopbackSocket&)>& wanted,
                            std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        for (const LoopbackSocket& socket : SocketsTo(port))
            if (wanted(socket))
                return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A connection to the recorder that has read everything that came so far.
inline bool WaitForClientToReadAll(std::uint16_t port, std::chrono::milliseconds timeout) {
    return WaitForSocketTo(
        port, [](const LoopbackSocket& s) { return s.state == kTcpEstablished && s.unread == 0; }, timeout);
}

// A connect towards the recorder's port that has no answer yet.
inline bool WaitForConnectInProgress(std::uint16_t port, std::chrono::milliseconds timeout) {
    return WaitForSocketTo(
        port, [](const LoopbackSocket& s) { return s.state == kTcpSynSent; }, timeout);
}

// A running simulated recorder with a fixed clock.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        VeskSim::SimRecorderState state;
        state.currentTime = kNow;
        sim.SetState(state);
        ASSERT_TRUE(sim.Start());
    }

    Vesk::RtspInfo Info(const std::string& user = kUser, const std::string& password = kPassword) const {
        Vesk::RtspInfo info;
        info.host = kHost;
        info.webPort = std::to_string(sim.HttpPort());
        info.user = user;
        info.password = password;
        return info;
    }

    std::string Port() const { return std::to_string(sim.HttpPort()); }

    // The raw bytes of every request the recorder received, in order.
    std::vector<std::string> RawRequests() const {
        std::vector<std::string> raw;
        for (const auto& request : sim.HttpRequests())
            raw.push_back(request.raw);
        return raw;
    }

    VeskSim::SimRecorder sim;
};

} // namespace DeviceTest
