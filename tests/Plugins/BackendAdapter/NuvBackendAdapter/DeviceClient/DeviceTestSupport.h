#pragma once

// A simulated recorder on 127.0.0.1 for the device client's tests, and the request texts the client must send.

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"
#include "tests/Recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace DeviceTest {

// TCP states as /proc/net/tcp writes them.
constexpr int kTcpEstablished = 0x01;
constexpr int kTcpSynSent = 0x02;
constexpr int kTcpCloseWait = 0x08;

// A socket of this machine as the system's table of IPv4 TCP sockets (/proc/net/tcp) shows it: its ports, its
// peer's address as the table writes it, its TCP state and the bytes it received that its owner has not read yet.
// What a connection's end is doing, seen without a hook in its owner.
struct TcpSocketRow {
    std::uint16_t localPort = 0;
    std::string peerAddress;
    std::uint16_t peerPort = 0;
    int state = 0;
    unsigned long unread = 0;
};

// The rows of the table; false when it cannot be read.
inline bool ReadTcpSockets(std::vector<TcpSocketRow>& rows) {
    std::ifstream table("/proc/net/tcp");
    if (!table)
        return false;
    // "address:port" in hexadecimal; false when the text is not one.
    auto split = [](const std::string& text, std::string& address, std::uint16_t& port) {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos)
            return false;
        address = text.substr(0, colon);
        port = static_cast<std::uint16_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 16));
        return true;
    };
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state, queues, localAddress;
        if (!(fields >> slot >> local >> peer >> state >> queues))
            continue;
        TcpSocketRow row;
        const std::size_t queueColon = queues.find(':');
        if (!split(local, localAddress, row.localPort) || !split(peer, row.peerAddress, row.peerPort) ||
            queueColon == std::string::npos)
            continue;
        row.state = static_cast<int>(std::strtol(state.c_str(), nullptr, 16));
        row.unread = std::strtoul(queues.c_str() + queueColon + 1, nullptr, 16);
        rows.push_back(std::move(row));
    }
    return true;
}

// The sockets of this machine towards 127.0.0.1:port.
inline std::vector<TcpSocketRow> SocketsTo(std::uint16_t port) {
    constexpr char kLoopback[] = "0100007F";
    std::vector<TcpSocketRow> rows, found;
    ReadTcpSockets(rows);
    for (TcpSocketRow& row : rows)
        if (row.peerAddress == kLoopback && row.peerPort == port)
            found.push_back(std::move(row));
    return found;
}

// Waits until some socket towards 127.0.0.1:port is as wanted; false at the timeout.
inline bool WaitForSocketTo(std::uint16_t port, const std::function<bool(const TcpSocketRow&)>& wanted,
                            std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        for (const TcpSocketRow& socket : SocketsTo(port))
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
        port, [](const TcpSocketRow& s) { return s.state == kTcpEstablished && s.unread == 0; }, timeout);
}

// A connect towards the recorder's port that has no answer yet.
inline bool WaitForConnectInProgress(std::uint16_t port, std::chrono::milliseconds timeout) {
    return WaitForSocketTo(
        port, [](const TcpSocketRow& s) { return s.state == kTcpSynSent; }, timeout);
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
