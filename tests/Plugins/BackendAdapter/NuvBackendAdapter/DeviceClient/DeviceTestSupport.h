#pragma once

// A simulated recorder on 127.0.0.1 for the device client's tests, and the request texts the client must send.

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"
#include "tests/Recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace DeviceTest {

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
