/*
 * Runs NuvH264DvrHttpService against the simulated recorder of RecorderTest and checks three
 * things after each call: what it returns, what GetLastError holds, and which raw requests reached
 * the recorder. Each test first reshapes the simulator, either by editing its state through Change
 * or by replacing its answers with a fault built by Fault, Body or Raw. It then calls the service
 * and compares fields, result codes, elapsed times and logged requests. The Operations table lets
 * one fault be tried against every CGI call. Tests that stop a call run it on a second thread and
 * share an atomic flag with the service through SetCancelFlag; CancelAndJoin then times how
 * quickly the call gives up.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"

#include "DeviceTestSupport.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/LookupGate.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <limits>
#include <list>
#include <string>
#include <thread>
#include <vector>

using namespace DeviceTest;
using namespace Vesk;
using VeskSim::SimHttpFault;
using VeskSim::SimHttpFaultMode;
using VeskSim::SimRecorderState;

namespace {

// 144 slots of 600 s, as the time-line calls here ask for, span exactly 86400 s from this start.
constexpr std::int64_t kDay = 1394150400; // 2014-03-07 00:00:00 UTC

// A camera list's body: return code 0 and count cameras, every line ended by lineEnd.
std::string CameraList(int count, const std::string& lineEnd = "\r\n") {
    std::string body = "return_code=0" + lineEnd;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        body += "cam_title" + n + "=CAM " + n + lineEnd + "covert" + n + "=0" + lineEnd + "audio" + n + "=" + lineEnd;
    }
    return body;
}

// text as chunks of at most size bytes, then the last chunk.
std::string Chunked(const std::string& text, std::size_t size) {
    std::string chunked;
    // Each chunk is its size in lowercase hexadecimal, CR LF, the bytes and CR LF; a zero-size
    // chunk and a blank line end the body. For "abcdefghij" and size 7 the result is
    // "7\r\nabcdefg\r\n3\r\nhij\r\n0\r\n\r\n". An empty text gives only the final chunk.
    for (std::size_t at = 0; at < text.size(); at += size) {
        const std::string piece = text.substr(at, size);
        char length[16];
        // %zx prints the size_t length in hex without leading zeros, so a 10-byte piece is
        // announced as "a".
        std::snprintf(length, sizeof length, "%zx", piece.size());
        chunked += length + std::string("\r\n") + piece + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

// Fixture that adds builders for the simulator's HTTP faults to RecorderTest, plus one service
// instance. Several tests rely on the service keeping its last error between calls, so each
// GetLastError check reads the outcome of the call just before it.
class HttpServiceTest : public RecorderTest {
protected:
    // Edits the simulated recorder's state through sim.Update; every later call sees the edited
    // state.
    void Change(const std::function<void(SimRecorderState&)>& change) { sim.Update(change); }

    // Only the mode is set; the other fault fields keep their defaults until Body or Raw fill the
    // ones their mode uses.
    SimHttpFault Fault(SimHttpFaultMode mode) {
        SimHttpFault fault;
        fault.mode = mode;
        return fault;
    }

    // CustomBody replaces only the body text, whereas Raw supplies the status line and headers
    // too. Tests use it to send key lines the simulator's state cannot produce.
    SimHttpFault Body(const std::string& body) {
        SimHttpFault fault = Fault(SimHttpFaultMode::CustomBody);
        fault.body = body;
        return fault;
    }

    // Every byte of the answer as it stands, sent in pieces of piece bytes (0: at once) with pause after each, then
    // ended as end says.
    SimHttpFault Raw(const std::string& bytes, VeskSim::SimHttpAnswerEnd end = VeskSim::SimHttpAnswerEnd::Close,
                     std::size_t piece = 0, std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
        // With piece 3 and pause 5 ms, a 212-byte answer arrives in 71 writes spaced 5 ms apart.
        // This splits status lines, lengths and chunk sizes across reads.
        SimHttpFault fault = Fault(SimHttpFaultMode::RawAnswer);
        fault.body = bytes;
        fault.rawEnd = end;
        fault.rawPieceBytes = piece;
        fault.rawPiecePause = pause;
        return fault;
    }

    // One service per test; its last error and its cancel flag carry over from one call to the
    // next within a test.
    NuvH264DvrHttpService service;
};

TEST_F(HttpServiceTest, NetworkSettingsAreRead) {
    Change([](SimRecorderState& state) { state.network.rtspport = "8554"; });
    DvrNetworkInfo network;
    ASSERT_TRUE(service.GetNetworkInfo(Info(), network));
    EXPECT_EQ(kOk, service.GetLastError());
    EXPECT_EQ(0, network.dhcp);
    EXPECT_EQ(kHost, network.ipAddress);
    EXPECT_EQ("255.255.255.0", network.subnetmask);
    EXPECT_EQ("127.0.0.1", network.gateway);
    EXPECT_EQ("ddns1.example.net", network.ddns1server);
    EXPECT_EQ("ddns2.example.net", network.ddns2server);
    EXPECT_EQ("8554", network.rtspport);
    EXPECT_EQ("9010", network.netserviceport);
    EXPECT_EQ("1024", network.maxtx);
    // Exactly one POST with this payload reached the recorder, so the read makes no second
    // request.
    EXPECT_EQ(std::vector<std::string>{CgiPost("api=get_setup.network.ipsetup")}, RawRequests());

    struct Case {
        const char* value;
        int dhcp;
    };
    // dhcp reads as 1 only for the exact text "1"; "01", "yes" and "0" all give 0.
    for (const Case& c : {Case{"1", 1}, Case{"01", 0}, Case{"yes", 0}, Case{"0", 0}}) {
        // Each pass replaces the Body fault with a body carrying every key the read needs, plus
        // the dhcp value under test.
        sim.SetHttpFault(Body(std::string("return_code=0\r\nsubnetmask=a\r\ngateway=b\r\nddns1server=\r\n") +
                              "ddns2server=\r\nrtspport=554\r\nnetserviceport=1\r\nmaxtx=2\r\ndhcp=" + c.value +
                              "\r\n"));
        DvrNetworkInfo read;
        ASSERT_TRUE(service.GetNetworkInfo(Info(), read)) << c.value;
        EXPECT_EQ(c.dhcp, read.dhcp) << c.value;
    }
}

TEST_F(HttpServiceTest, MissingNetworkKeyFailsAndKeepsWhatWasRead) {
    Change([](SimRecorderState& state) { state.network.rtspPortPresent = false; });
    DvrNetworkInfo network;
    // With the rtsp port key absent the read fails with kFailed. Fields read before it, such as
    // ddns2server, stay filled, and the missing one stays empty, so a false return must not be
    // taken to mean an untouched record.
    EXPECT_FALSE(service.GetNetworkInfo(Info(), network));
    EXPECT_EQ(kFailed, service.GetLastError());
    EXPECT_EQ("ddns2.example.net", network.ddns2server);
    EXPECT_EQ("", network.rtspport);
}

TEST_F(HttpServiceTest, CameraListIsReadUntilAnEntryIsIncomplete) {
    Change([](SimRecorderState& state) {
        state.cameras[0].title = "FRONT 100%";
        state.cameras[0].audio = 1;
        state.cameras[1].covert = true;
        state.cameras[2].title = "LOBBY %41 xdst=1";
        state.cameras[3].audio = 3;
    });
    std::list<DvrCamera> cameras;
    ASSERT_TRUE(service.GetCameraInfo(Info(), cameras));
    // A list read that succeeds leaves no error behind.
    EXPECT_EQ(kOk, service.GetLastError());
    struct Expected {
        std::string title;
        int covert;
        int audio;
    };
    // audio is stored one lower than the recorder's value: 1 reads as channel 0 and 3 as 2, while
    // cameras without audio read as -1. Titles holding "%" or "%41" come back exactly as the
    // recorder had them.
    const std::vector<Expected> expected = {
        {"FRONT 100%", 0, 0}, {"CAM 2", 1, -1}, {"LOBBY %41 xdst=1", 0, -1}, {"CAM 4", 0, 2}};
    ASSERT_EQ(expected.size(), cameras.size());
    auto camera = cameras.begin();
    for (const auto& e : expected) {
        EXPECT_EQ(e.title, camera->title);
        EXPECT_EQ(e.covert, camera->covert) << e.title;
        EXPECT_EQ(e.audio, camera->audioChannel) << e.title;
        ++camera;
    }
    EXPECT_EQ(std::vector<std::string>{CgiPost("api=get_setup.camera.camera")}, RawRequests());

    // Camera 0 without an audio line, camera 1 without a title.
    sim.SetHttpFault(Body("return_code=0\r\ncam_title0=A\r\ncovert0=1\r\ncovert1=0\r\naudio1=2\r\n"));
    std::list<DvrCamera> partial;
    ASSERT_TRUE(service.GetCameraInfo(Info(), partial));
    EXPECT_EQ(kOk, service.GetLastError());
    // Camera 0 still counts, with audio -1, because its audio line is optional. Camera 1 has no
    // title, so the list ends there with one entry even though covert1 and audio1 follow.
    ASSERT_EQ(1u, partial.size());
    EXPECT_EQ(1, partial.front().covert);
    EXPECT_EQ(-1, partial.front().audioChannel);

    // A recorder without cameras.
    sim.SetHttpFault(Body("return_code=0\r\n"));
    std::list<DvrCamera> none;
    ASSERT_TRUE(service.GetCameraInfo(Info(), none));
    EXPECT_EQ(kOk, service.GetLastError());
    // A body with only the return code gives an empty list, and the read still succeeds with kOk.
    EXPECT_TRUE(none.empty());
}

TEST_F(HttpServiceTest, SystemRecordGivesTheModelAndDiskSizes) {
    DvrSystemInfo system;
    ASSERT_TRUE(service.GetSystemInfo(Info(), system));
    EXPECT_EQ(kOk, service.GetLastError());
    EXPECT_EQ("321.2.05", system.swver);
    // model comes from the leading digits of swver: "321.2.05" gives 321.
    EXPECT_EQ(321, system.model);
    EXPECT_EQ("1.0", system.hwver);
    EXPECT_EQ(std::list<int64_t>{2199023255552LL}, system.diskCapacities);
    EXPECT_EQ("127.0.0.1", system.ipaddr);
    EXPECT_EQ("00:1A:2B:3C:4D:5E", system.macaddr);
    EXPECT_EQ("recorder.example.net", system.ddnsdomain);
    EXPECT_EQ(9010, system.netclntport);
    EXPECT_EQ(sim.HttpPort(), system.webservport);
    EXPECT_EQ("Velmora Sim", system.sysname);
    EXPECT_EQ(std::vector<std::string>{CgiPost("api=get_setup.system.manage")}, RawRequests());

    struct Case {
        std::string swver, diskcap;
        int model;
        std::list<int64_t> disks;
    };
    // diskcap lists sizes separated by "/", each a number with an optional unit in either case.
    // "500gb" is 500 × 2^30 = 536870912000, "2TB" is 2 × 2^40 = 2199023255552, "300MB" is 300 ×
    // 2^20 and a bare "7" is 7 bytes. A trailing "/" adds nothing, an empty entry in the middle
    // ends the list ("1TB//2TB" keeps only 1 TB), and an entry without digits reads as 0. A value
    // too large for int64 is held at its maximum. swver "32a.1" gives model 32, and an empty swver
    // gives 0.
    const Case cases[] = {
        {"2", "500gb/2TB/", 2, {536870912000LL, 2199023255552LL}},
        {"", "300MB", 0, {314572800LL}},
        {"32a.1", "7", 32, {7}},
        {"451", "", 451, {}},
        {"461", "1TB//2TB", 461, {1099511627776LL}},
        {"471", "GB/x", 471, {0, 0}},
        {"472", "99999999999TB", 472, {std::numeric_limits<int64_t>::max()}},
    };
    for (const auto& c : cases) {
        Change([&](SimRecorderState& state) {
            state.system.swver = c.swver;
            state.system.diskcap = c.diskcap;
        });
        DvrSystemInfo read;
        ASSERT_TRUE(service.GetSystemInfo(Info(), read)) << c.diskcap;
        EXPECT_EQ(c.model, read.model) << c.swver;
        EXPECT_EQ(c.disks, read.diskCapacities) << c.diskcap;
    }
}

TEST_F(HttpServiceTest, AlarmInputsTimeAndTheirRequests) {
    Change([](SimRecorderState& state) {
        state.alarmInputs.resize(2);
        state.alarmInputs[1].type = true;
        state.alarmInputs[1].operation = false;
    });
    std::list<DvrAlarmIn> inputs;
    ASSERT_TRUE(service.GetAlarmInInfo(Info(), inputs));
    EXPECT_EQ(kOk, service.GetLastError());
    ASSERT_EQ(2u, inputs.size());
    // The first input keeps the simulator's defaults (type 0, operation 1); the second shows that
    // type true reads as 1 and operation false as 0.
    EXPECT_EQ(0, inputs.front().type);
    EXPECT_EQ(1, inputs.front().operation);
    EXPECT_EQ("SENSOR 1", inputs.front().description);
    EXPECT_EQ(1, inputs.back().type);
    EXPECT_EQ(0, inputs.back().operation);

    long long now = 0;
    ASSERT_TRUE(service.GetCurrentDvrTime(Info(), now));
    EXPECT_EQ(kOk, service.GetLastError());
    // The recorder's seconds are passed through NuvTimeToVeskTime before they are returned.
    EXPECT_EQ(NuvTimeToVeskTime(static_cast<int>(kNow)), now);

    // Two reads give two POSTs, in the order of the calls.
    const std::vector<std::string> expected = {CgiPost("api=get_setup.event.alarm_input"),
                                               CgiPost("api=get_setup.system.datetime")};
    EXPECT_EQ(expected, RawRequests());
}

TEST_F(HttpServiceTest, LiveStatusCombinesTheChannelTexts) {
    Change([](SimRecorderState& state) {
        state.cameras[1].motion = true;
        state.cameras[2].videoLoss = true;
        state.alarmInputs[3].active = true;
        state.alarmOutputs[0] = true;
        state.live.recording = "1A0";
        state.live.diskUsed = "77";
    });
    DvrLiveStatus status{};
    ASSERT_TRUE(service.GetLiveStatus(Info(), &status));
    EXPECT_EQ(kOk, service.GetLastError());
    EXPECT_EQ(4, status.channelCount);
    // Four channels are reported, and each flagged channel shows its own state: the active alarm
    // output on 0, motion on 1, video loss on 2 and the active alarm input on 3.
    EXPECT_EQ(DvrLiveStatus::kAlarmOutActive, status.channelState[0]);
    EXPECT_EQ(DvrLiveStatus::kMotion, status.channelState[1]);
    EXPECT_EQ(DvrLiveStatus::kVideoLoss, status.channelState[2]);
    EXPECT_EQ(DvrLiveStatus::kAlarmInActive, status.channelState[3]);
    // recordingState holds the recording text byte for byte, with a zero byte after the three
    // characters of "1A0".
    EXPECT_EQ(std::string("1A0\0", 4), std::string(status.recordingState, 4));
    EXPECT_EQ(DvrLiveStatus::kAdministrator, status.loginGroup);
    EXPECT_EQ("77", status.diskUsed);
    EXPECT_EQ("0", status.sysdbTformat);
    EXPECT_EQ(std::vector<std::string>{CgiPost("api=get_live.live.status")}, RawRequests());

    struct Case {
        const char* group;
        uint32_t loginGroup;
    };
    // Login group texts map as "2" to 1, "MANAGER" to 2 and "USER" to 3, while "guest" and
    // lowercase "admin" give 0. The uppercase "ADMIN" of the line-feed test below gives
    // kAdministrator, so the match is case-sensitive.
    for (const Case& c : {Case{"2", 1}, Case{"MANAGER", 2}, Case{"USER", 3}, Case{"guest", 0}, Case{"admin", 0}}) {
        Change([&](SimRecorderState& state) { state.live.loginGroup = c.group; });
        DvrLiveStatus read{};
        ASSERT_TRUE(service.GetLiveStatus(Info(), &read)) << c.group;
        EXPECT_EQ(c.loginGroup, read.loginGroup) << c.group;
    }

    // Twenty channels: only sixteen fit the record.
    Change([](SimRecorderState& state) {
        state.channelCount = 20;
        state.live.recording = std::string(5000, 'R');
    });
    DvrLiveStatus wide{};
    ASSERT_TRUE(service.GetLiveStatus(Info(), &wide));
    // Twenty channels are clipped to the record's sixteen, and of the 5000-byte recording text
    // only the first sixteen bytes land in recordingState.
    EXPECT_EQ(16, wide.channelCount);
    EXPECT_EQ(std::string(16, 'R'), std::string(wide.recordingState, 16));
    EXPECT_FALSE(service.GetLiveStatus(Info(), nullptr));
    // A null output record is refused with kInvalidArgument.
    EXPECT_EQ(kInvalidArgument, service.GetLastError());
}

// Every CGI operation with its request, for the tables of failures below.
struct Operation {
    const char* name;
    std::function<bool(NuvH264DvrHttpService&, const RtspInfo&)> call;
};

// Each entry wraps one call with its own local output, so one fault can be tried against every
// call. "time line" asks for 144 slots of 600 s from kDay; the controls switch alarm mask 1 on and
// send a PTZ stop on channel 0.
std::vector<Operation> Operations() {
    return {
        {"network",
         [](auto& s, const auto& i) {
             DvrNetworkInfo n;
             return s.GetNetworkInfo(i, n);
         }},
        {"cameras",
         [](auto& s, const auto& i) {
             std::list<DvrCamera> c;
             return s.GetCameraInfo(i, c);
         }},
        {"system",
         [](auto& s, const auto& i) {
             DvrSystemInfo n;
             return s.GetSystemInfo(i, n);
         }},
        {"alarm inputs",
         [](auto& s, const auto& i) {
             std::list<DvrAlarmIn> a;
             return s.GetAlarmInInfo(i, a);
         }},
        {"time",
         [](auto& s, const auto& i) {
             long long t = 0;
             return s.GetCurrentDvrTime(i, t);
         }},
        {"live status",
         [](auto& s, const auto& i) {
             DvrLiveStatus l{};
             return s.GetLiveStatus(i, &l);
         }},
        {"time line",
         [](auto& s, const auto& i) {
             DvrTimeline t;
             return s.GetTimeline(i, kDay, 600, 144, 1, t);
         }},
        {"alarm out", [](auto& s, const auto& i) { return s.SetAlarmOut(i, 1, 1); }},
        {"ptz", [](auto& s, const auto& i) { return s.SetPtzControl(i, 0, DvrPtzStop, 0, 0); }},
    };
}

TEST_F(HttpServiceTest, WrongPasswordFailsEveryCallWithNotAuthorised) {
    for (const auto& operation : Operations()) {
        sim.ClearHttpRequests();
        // Requests are cleared before each call, so the count below is per call. Each call sends
        // exactly one request and does not retry after the 401.
        EXPECT_FALSE(operation.call(service, Info(kUser, "wrong"))) << operation.name;
        EXPECT_EQ(kNotAuthorised, service.GetLastError()) << operation.name;
        EXPECT_EQ(1u, sim.HttpRequests().size()) << operation.name;
    }
}

TEST_F(HttpServiceTest, ReturnCodesMapToResults) {
    struct Case {
        const char* code;
        bool ok;
        Result result;
    };
    // Return codes are read as whole numbers, decimal or with a 0x prefix, so "0x3" maps as 3. 1
    // is a refusal, 3 a bad argument and 4 a refused login. 2, 5 and any other value map to
    // kFailed, as do empty, non-numeric and prefix-only text. "100000004" gives kFailed, not
    // kNotAuthorised, because the whole value is compared.
    const Case cases[] = {
        {"0", true, kOk},
        {"0x0", true, kOk},
        {"1", false, kRefused},
        {"2", false, kFailed},
        {"3", false, kInvalidArgument},
        {"0x3", false, kInvalidArgument},
        {"4", false, kNotAuthorised},
        {"5", false, kFailed},
        {"a", false, kFailed},
        {"", false, kFailed},
        {"zz", false, kFailed},
        {"0x", false, kFailed},
        {"100000004", false, kFailed},
    };
    for (const auto& c : cases) {
        SimHttpFault fault = Fault(SimHttpFaultMode::WrongReturnCode);
        fault.returnCode = c.code;
        sim.SetHttpFault(fault);
        // The alarm-output call reads no key besides the return code.
        EXPECT_EQ(c.ok, service.SetAlarmOut(Info(), 1, 1)) << c.code;
        EXPECT_EQ(c.result, service.GetLastError()) << c.code;
    }
    // A read whose keys are missing fails even with return code 0.
    for (const auto& operation : Operations()) {
        SimHttpFault fault = Fault(SimHttpFaultMode::WrongReturnCode);
        fault.returnCode = "0";
        sim.SetHttpFault(fault);
        bool ok = operation.call(service, Info());
        // With return code 0 and no other keys, list reads succeed with empty lists and controls
        // succeed, since neither needs another key. The record reads, the time and the time line
        // fail with kFailed.
        bool list = std::string(operation.name) == "cameras" || std::string(operation.name) == "alarm inputs";
        bool control = std::string(operation.name) == "alarm out" || std::string(operation.name) == "ptz";
        EXPECT_EQ(list || control, ok) << operation.name;
        EXPECT_EQ(list || control ? kOk : kFailed, service.GetLastError()) << operation.name;
    }
}

TEST_F(HttpServiceTest, AnswerWhoseBodyComesInALaterSegmentSucceeds) {
    SimHttpFault split = Fault(SimHttpFaultMode::SplitAtBlankLine);
    split.splitPause = std::chrono::milliseconds(500);
    // Head and body arrive 500 ms apart. The read succeeds only if it keeps receiving after the
    // blank line that ends the head.
    sim.SetHttpFault(split);
    DvrNetworkInfo network;
    EXPECT_TRUE(service.GetNetworkInfo(Info(), network));
    EXPECT_EQ(kOk, service.GetLastError());
    EXPECT_EQ("255.255.255.0", network.subnetmask) << "a key of the body";
}

TEST_F(HttpServiceTest, InjectedFaultsFailWithinTheirLimits) {
    struct Case {
        const char* name;
        SimHttpFault fault;
        Result result;
        bool waits; // only the receive limit ends it
    };
    SimHttpFault refused = Fault(SimHttpFaultMode::WrongReturnCode);
    refused.returnCode = "1";
    const Case cases[] = {
        {"silence", Fault(SimHttpFaultMode::Silence), kFailed, true},
        {"closed before the answer", Fault(SimHttpFaultMode::CloseBeforeAnswer), kFailed, false},
        {"oversized", Fault(SimHttpFaultMode::Oversized), kFailed, false},
        {"refused", refused, kRefused, false},
        {"credentials rejected", Fault(SimHttpFaultMode::RejectCredentials), kNotAuthorised, false},
    };
    // Each fault leads to one request and fails below kReceiveLimitBound. Only silence lasts at
    // least kReceiveLimitFloor; the others end as soon as the socket or the answer decides it. A
    // refusal (code 1) and a 401 keep their own results instead of kFailed.
    for (const auto& c : cases) {
        sim.SetHttpFault(c.fault);
        sim.ClearHttpRequests();
        DvrNetworkInfo network;
        auto start = Clock::now();
        EXPECT_FALSE(service.GetNetworkInfo(Info(), network)) << c.name;
        auto elapsed = Clock::now() - start;
        EXPECT_EQ(c.result, service.GetLastError()) << c.name;
        EXPECT_LT(elapsed, kReceiveLimitBound) << c.name;
        if (c.waits) {
            EXPECT_GE(elapsed, kReceiveLimitFloor) << c.name;
        }
        EXPECT_EQ(std::vector<std::string>{CgiPost("api=get_setup.network.ipsetup")}, RawRequests()) << c.name;
    }
}

TEST_F(HttpServiceTest, TimeLineHoldsEverySlotOfEveryChannel) {
    // Channel 0 has slots 60 to 83 marked "1" among its 144; channel 3 has only its last slot
    // marked "2".
    const std::string channel0 = std::string(60, '0') + std::string(24, '1') + std::string(60, '0');
    const std::string channel3 = std::string(143, '0') + "2";
    Change([&](SimRecorderState& state) {
        state.timeline[0][kDay] = channel0;
        state.timeline[3][kDay] = channel3;
    });
    DvrTimeline timeline;
    ASSERT_TRUE(service.GetTimeline(Info(), kDay, 600, 144, 1, timeline));
    EXPECT_EQ(kOk, service.GetLastError());
    EXPECT_EQ(144, timeline.count);
    const std::string empty(144, '0');
    // The slots string joins all four channels in order, 144 characters each, so channel n starts
    // at n × 144. Channels without data are all "0".
    EXPECT_EQ(channel0 + empty + empty + channel3, timeline.slots);
    EXPECT_EQ(std::vector<std::string>{CgiPost(
                  "api=search.timeline&start_time=1394150400&resolution=600&count=144&split_channel=1&")},
              RawRequests());

    // Numbers go out as signed 32-bit decimals; the recorder refuses a negative resolution.
    sim.ClearHttpRequests();
    DvrTimeline refused;
    EXPECT_FALSE(service.GetTimeline(Info(), -5, -600, 144, 1, refused));
    // The recorder's refusal of the negative values reaches the caller as kInvalidArgument.
    EXPECT_EQ(kInvalidArgument, service.GetLastError());
    EXPECT_EQ(std::vector<std::string>{CgiPost(
                  "api=search.timeline&start_time=-5&resolution=-600&count=144&split_channel=1&")},
              RawRequests());
}

TEST_F(HttpServiceTest, TimeLineAnswersThatDoNotCoverWholeChannelsFail) {
    struct Case {
        const char* name;
        std::string body;
        bool ok;
        int count;
        std::size_t channels;
    };
    const std::string head = "return_code=0\r\n";
    // An answer is accepted only when tl_count is positive and RTRes is a nonzero whole multiple
    // of it. 2304 = 16 × 144 gives sixteen channels and 288 gives two, while 287 fails. count
    // keeps the tl_count value read, -1 included, even when the call fails, and stays 0 when the
    // key is missing.
    const Case cases[] = {
        {"sixteen channels", head + "tl_count=144\r\nRTRes=" + std::string(2304, '1') + "\r\n", true, 144, 16},
        {"no slots", head + "tl_count=0\r\nRTRes=\r\n", false, 0, 0},
        {"negative count", head + "tl_count=-1\r\nRTRes=111\r\n", false, -1, 0},
        {"zero count with slots", head + "tl_count=0\r\nRTRes=111\r\n", false, 0, 0},
        {"empty slots", head + "tl_count=144\r\nRTRes=\r\n", false, 144, 0},
        {"a channel cut short", head + "tl_count=144\r\nRTRes=" + std::string(287, '1') + "\r\n", false, 144, 0},
        // The body is whole: its last line is whole too.
        {"slots on an unended last line", head + "tl_count=144\r\nRTRes=" + std::string(288, '1'), true, 144, 2},
        {"no count", head + "RTRes=" + std::string(288, '1') + "\r\n", false, 0, 0},
    };
    for (const auto& c : cases) {
        sim.SetHttpFault(Body(c.body));
        DvrTimeline timeline;
        EXPECT_EQ(c.ok, service.GetTimeline(Info(), kDay, 600, 144, 1, timeline)) << c.name;
        EXPECT_EQ(c.ok ? kOk : kFailed, service.GetLastError()) << c.name;
        EXPECT_EQ(c.count, timeline.count) << c.name;
        if (c.ok) {
            // The channel count is derived as the slot length divided by count: 2304 / 144 = 16.
            EXPECT_EQ(c.channels, timeline.slots.size() / static_cast<std::size_t>(timeline.count)) << c.name;
        }
    }
}

TEST_F(HttpServiceTest, AlarmOutputsAreSwitchedByMask) {
    struct Case {
        long mask;
        int on;
        const char* payload;
        std::vector<bool> outputs;
    };
    // The mask goes out as sixteen binary digits with the lowest bit rightmost: 5 is 101, so
    // outputs 0 and 2 switch on. Bits above the sixteenth are dropped, so 0x1FFFF sends sixteen
    // ones, and a nonzero on of 7 is sent as 1. Outputs keep their state between cases: the second
    // case turns only output 0 off, and the last case's bit 15 lies beyond the four simulated
    // outputs, so none of them changes.
    const Case cases[] = {
        {5, 1, "api=set_live.live.alarm_mask&channel=0000000000000101&on=1", {true, false, true, false}},
        {1, 0, "api=set_live.live.alarm_mask&channel=0000000000000001&on=0", {false, false, true, false}},
        {0x1FFFF, 7, "api=set_live.live.alarm_mask&channel=1111111111111111&on=1", {true, true, true, true}},
        {0x8000, 0, "api=set_live.live.alarm_mask&channel=1000000000000000&on=0", {true, true, true, true}},
    };
    for (const auto& c : cases) {
        sim.ClearHttpRequests();
        EXPECT_TRUE(service.SetAlarmOut(Info(), c.mask, c.on)) << c.payload;
        EXPECT_EQ(kOk, service.GetLastError());
        EXPECT_EQ(std::vector<std::string>{CgiPost(c.payload)}, RawRequests());
        EXPECT_EQ(c.outputs, sim.State().alarmOutputs) << c.payload;
    }
    sim.ClearHttpRequests();
    // SetAlarmIn reports success without sending any request.
    EXPECT_TRUE(service.SetAlarmIn(Info(), 3));
    EXPECT_TRUE(sim.HttpRequests().empty());
}

TEST_F(HttpServiceTest, PtzCommandsCarryTheRecorderCodes) {
    sim.ClearHttpRequests();
    ASSERT_TRUE(service.SetPtzControl(Info(), 2, DvrPtzPresetSet, 0, 0));
    // DvrPtzPresetSet goes out as command 15, with both parameters in the query.
    EXPECT_EQ(std::vector<std::string>{CgiPost("api=set_live.live.ptz&channel=2&cmd=15&param1=0&param2=0")},
              RawRequests());

    // Every engine code of the map reaches the recorder as its command.
    const int engineCodes[] = {0x100, 0x101, 0x102, 0x104, 0x108, 0x105, 0x109, 0x106, 0x10a,
                               0x301, 0x302, 0x401, 0x402, 0x501, 0x502, 0x600, 0x601, 0x602};
    const int recorderCodes[] = {14, 0, 1, 2, 3, 6, 7, 8, 9, 4, 5, 13, 12, 10, 11, 15, 16, 17};
    Change([](SimRecorderState& state) { state.ptzCommands.clear(); });
    for (int code : engineCodes) {
        DvrPtzCmd cmd = DvrPtzStop;
        int param1 = -1, param2 = -1;
        ASSERT_TRUE(ConvertVeskPtzToNuvDvr(code, cmd, param1, param2));
        EXPECT_TRUE(service.SetPtzControl(Info(), 1, cmd, param1, param2)) << code;
    }
    auto taken = sim.State().ptzCommands;
    ASSERT_EQ(std::size(recorderCodes), taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(1, taken[i].channel);
        EXPECT_EQ(recorderCodes[i], taken[i].cmd);
        // Only the sum of the two parameters is checked, and it must be 0 for every converted
        // command.
        EXPECT_EQ(0, taken[i].param1 + taken[i].param2);
    }

    Change([](SimRecorderState& state) { state.cameras[3].ptz = false; });
    // A camera without PTZ refuses the command (kRefused), whereas channel 9, beyond the four
    // simulated cameras, is a bad argument.
    EXPECT_FALSE(service.SetPtzControl(Info(), 3, DvrPtzPanLeft, 0, 0));
    EXPECT_EQ(kRefused, service.GetLastError());
    EXPECT_FALSE(service.SetPtzControl(Info(), 9, DvrPtzPanLeft, 0, 0));
    EXPECT_EQ(kInvalidArgument, service.GetLastError());
}

TEST_F(HttpServiceTest, GetOfAPathHandsBackTheWholeBufferAndLeavesTheLastError) {
    DvrNetworkInfo network;
    // A failed login first leaves kNotAuthorised as the last error, and the SendRequest calls
    // below must not overwrite it.
    EXPECT_FALSE(service.GetNetworkInfo(Info(kUser, "wrong"), network));
    ASSERT_EQ(kNotAuthorised, service.GetLastError());
    sim.ClearHttpRequests();

    const std::string ptzPath = "/cgi-bin/vandel_fcgi.fcgi?api=set_live.live.ptz&channel=1&cmd=4";
    const std::string paths[] = {"/info/info.js", "/cgi-bin/vandel_fcgi.fcgi?api=get_setup.system.datetime", ptzPath};
    std::vector<std::string> answers;
    for (const auto& path : paths) {
        // SendRequest appends to what answer already holds. "kept:" stays in front, followed by
        // all kAnswerBytes bytes of the receive buffer, zero padding included. The last character
        // is therefore '\0' and the size is 5 + kAnswerBytes, whatever the answer's length.
        std::string answer = "kept:";
        ASSERT_TRUE(service.SendRequest(Info(), path, answer)) << path;
        ASSERT_EQ(5 + NuvH264DvrHttpParser::kAnswerBytes, answer.size()) << path;
        EXPECT_EQ(0u, answer.find("kept:HTTP/1.1 200 OK\r\n")) << path;
        EXPECT_EQ('\0', answer.back());
        answers.push_back(answer);
    }
    EXPECT_EQ(kNotAuthorised, service.GetLastError());
    EXPECT_NE(std::string::npos, answers[0].find("INFO_TIMEZONE='13';\n"));
    EXPECT_NE(std::string::npos, answers[1].find("\r\ncurr_gmttime=1394182800\r\ntimezone=13\r\ndst=0\r\n"));
    ASSERT_EQ(1u, sim.State().ptzCommands.size());
    EXPECT_EQ(4, sim.State().ptzCommands[0].cmd);
    std::vector<std::string> expected;
    // Each path goes out as a plain GET. The PTZ path included, which the recorder carries out as
    // command 4.
    for (const auto& path : paths)
        expected.push_back(Get(path));
    EXPECT_EQ(expected, RawRequests());

    // No status test: a refusal is handed back as it came.
    std::string refused;
    // With wrong credentials SendRequest still returns true and hands back the 401 answer.
    ASSERT_TRUE(service.SendRequest(Info(kUser, "wrong"), "/info/info.js", refused));
    EXPECT_EQ(0u, refused.find("HTTP/1.1 401 Unauthorized\r\n"));
    std::string unsafe = "kept";
    // A path holding CR LF is rejected, and answer keeps its earlier contents.
    EXPECT_FALSE(service.SendRequest(Info(), "/info/info.js\r\nX: 1", unsafe));
    EXPECT_EQ("kept", unsafe);
}

// Sets the stop flag of the call running on caller and waits for it: how long the call took to give up.
std::chrono::steady_clock::duration CancelAndJoin(std::atomic<bool>& cancel, std::thread& caller) {
    // Timing starts when the flag is set, so the result measures only how long the call took to
    // notice the stop and return, not how long it had already waited.
    const auto cancelled = std::chrono::steady_clock::now();
    cancel = true;
    caller.join();
    return std::chrono::steady_clock::now() - cancelled;
}

} // namespace

// A set cancel flag ends a call that waits for the recorder, whatever the recorder does, well before its own limits
// (3.5 s to connect, 15 s for an answer); cleared, the next call goes through.
TEST_F(HttpServiceTest, CancelEndsTheWaitForARecorderThatDoesNotAnswer) {
    enum class Trouble { Silent, Stalled, Gap };
    struct Case {
        const char* name;
        Trouble trouble;
    };
    const Case cases[] = {
        {"takes the request, never answers", Trouble::Silent},
        {"stalled", Trouble::Stalled},
        {"behind a network gap", Trouble::Gap},
    };
    // One flag serves every case. Each case clears it before starting and again before the
    // follow-up read that shows the service still reaches the recorder.
    std::atomic<bool> cancel{false};
    service.SetCancelFlag(&cancel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearHttpRequests();
        cancel = false;
        if (c.trouble == Trouble::Silent)
            sim.SetHttpFault(Fault(SimHttpFaultMode::Silence));
        else if (c.trouble == Trouble::Stalled)
            sim.SetStalled(true);
        else
            ASSERT_TRUE(sim.SetGap(true));

        std::atomic<bool> returned{false};
        // answered starts true, so only a false return from the call passes the check below.
        std::atomic<bool> answered{true};
        const std::size_t readBefore = sim.HttpRequestsRead();
        std::thread caller([&] {
            std::list<DvrCamera> cameras;
            answered = service.GetCameraInfo(Info(), cameras);
            returned = true;
        });
        // The call waits for the answer once the recorder took the request (the silent one logs it, the stalled one
        // only reads it), or for the connect that the gap leaves unanswered.
        if (c.trouble == Trouble::Silent)
            EXPECT_TRUE(sim.WaitForHttpRequests(1, std::chrono::seconds(10)));
        else if (c.trouble == Trouble::Stalled)
            EXPECT_TRUE(sim.WaitForHttpRequestsRead(readBefore + 1, std::chrono::seconds(10)));
        else
            EXPECT_TRUE(WaitForConnectInProgress(sim.HttpPort(), std::chrono::seconds(10)));
        // The call must still be waiting when the stop is set; otherwise the timing would measure
        // nothing.
        EXPECT_FALSE(returned.load());
        EXPECT_LT(CancelAndJoin(cancel, caller), std::chrono::seconds(1));
        EXPECT_FALSE(answered.load());

        // Every trouble is undone, whichever one the case set, before the check that a new call
        // reads a non-empty list. The next case then starts from a clean simulator.
        sim.ClearHttpFault();
        sim.SetStalled(false);
        ASSERT_TRUE(sim.SetGap(false));
        cancel = false;
        std::list<DvrCamera> cameras;
        EXPECT_TRUE(service.GetCameraInfo(Info(), cameras));
        EXPECT_FALSE(cameras.empty());
    }
}

// A stop that ends the wait for a body is the client's doing: the call fails as any failed call does, not as an
// answer the recorder cut short.
TEST_F(HttpServiceTest, AnAnswerLeftHalfwayByAStopIsNoCutAnswer) {
    SimHttpFault split = Fault(SimHttpFaultMode::SplitAtBlankLine);
    // The body is held back 8 s after the head, long enough that only the stop can end the wait
    // within the 1 s bound.
    split.splitPause = std::chrono::seconds(8);
    sim.SetHttpFault(split);
    std::atomic<bool> cancel{false};
    service.SetCancelFlag(&cancel);
    std::atomic<bool> returned{false};
    const std::size_t writesBefore = sim.HttpAnswerWrites();
    std::thread caller([&] {
        DvrNetworkInfo network;
        EXPECT_FALSE(service.GetNetworkInfo(Info(), network));
        returned = true;
    });
    // The head was written and read; the body waits out the pause.
    EXPECT_TRUE(sim.WaitForHttpAnswerWrites(writesBefore + 1, std::chrono::seconds(10)));
    EXPECT_TRUE(WaitForClientToReadAll(sim.HttpPort(), std::chrono::seconds(10)));
    EXPECT_FALSE(returned.load());
    EXPECT_LT(CancelAndJoin(cancel, caller), std::chrono::seconds(1));
    EXPECT_EQ(kFailed, service.GetLastError());
    // The flag is detached before the local atomic it points to goes out of scope.
    service.SetCancelFlag(nullptr);
}

// Every way a recorder's answer may be framed, split and ended, through a real socket: whole answers are taken whole
// (bytes after them are not part of them, interim heads before them are read past), anything that ended short of
// whole or cannot be read as an answer (a status HTTP does not define, a transfer coding other than chunked alone)
// fails with its own code (106) and is never read as a shorter list, and a stop fails the call as a stop (105).
TEST_F(HttpServiceTest, AnswerShapesAreTakenWholeOrRefused) {
    using std::chrono::milliseconds;
    using VeskSim::SimHttpAnswerEnd;
    const std::string body = CameraList(4);
    const std::string length = std::to_string(body.size());
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    // The same 167-byte camera list is framed three ways: with Content-Length, with no length so
    // the closed connection ends it, and chunked in 7-byte pieces.
    const std::string withLength = ok + "Content-Length: " + length + "\r\n\r\n" + body;
    const std::string unmeasured = ok + "\r\n" + body;
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(body, 7);
    // The last camera without its audio line, so that the unended line is one the list needs.
    const std::string unended = CameraList(3) + "cam_title3=CAM 3\r\ncovert3=0";
    const std::string lfOnly = CameraList(4, "\n");
    // withZero adds one zero byte after the last line and counts it in the length; zeroInside puts
    // a zero byte in the middle of a title.
    const std::string withZero = body + std::string(1, '\0');
    const std::string zeroInside = "return_code=0\r\ncam_title0=A" + std::string(1, '\0') + "B\r\ncovert0=0\r\n";
    auto measured = [&](const std::string& text) {
        return ok + "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    };
    auto lengthSaid = [&](const std::string& value) { return ok + "Content-Length: " + value + "\r\n\r\n" + body; };
    // withStatus swaps only the status line: everything after the first CR LF of withLength,
    // headers and body, is kept.
    auto withStatus = [&](const std::string& line) { return line + withLength.substr(withLength.find("\r\n") + 2); };
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-Step: 1\r\n\r\n";
    // Quick cases must end before kReceiveLimitFloor; ReceiveLimit cases end by the wait for
    // further bytes, AnswerLimit cases by the limit on the whole answer, and Stop cases by the
    // cancel flag.
    enum class Ending { Quick, ReceiveLimit, AnswerLimit, Stop };
    struct Case {
        const char* name;
        SimHttpFault fault;
        Result result;
        std::size_t cameras;
        Ending ending;
    };
    // A Content-Length of 0 ends the body before any key, so the read fails for lack of a return
    // code (kFailed) rather than as a cut answer. Bytes after the length on a kept-open connection
    // are ignored, so the fifth camera never appears. Two equal lengths are accepted; lengths that
    // differ, are negative, empty, non-numeric or overflowing all give kIncompleteAnswer.
    const Case cases[] = {
        {"length, closed", Raw(withLength), kOk, 4, Ending::Quick},
        {"length, kept open", Raw(withLength, SimHttpAnswerEnd::KeepOpen), kOk, 4, Ending::Quick},
        {"HTTP/1.0 without a length, closed", Raw("HTTP/1.0 200 OK\r\n\r\n" + body), kOk, 4, Ending::Quick},
        {"HTTP/1.1 without a length, closed", Raw(unmeasured), kOk, 4, Ending::Quick},
        {"odd-case names, blanks around the length",
         Raw("HTTP/1.1 200 OK\r\ncONTENT-type: text/plain\r\ncontent-LENGTH: \t" + length + "  \r\n\r\n" + body), kOk,
         4, Ending::Quick},
        {"the length said twice alike",
         Raw(ok + "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n" + body), kOk, 4,
         Ending::Quick},
        {"chunked, kept open", Raw(chunked, SimHttpAnswerEnd::KeepOpen), kOk, 4, Ending::Quick},
        {"chunked, in 3-byte pieces with pauses", Raw(chunked, SimHttpAnswerEnd::KeepOpen, 3, milliseconds(5)), kOk, 4,
         Ending::Quick},
        {"length, in 3-byte pieces with pauses", Raw(withLength, SimHttpAnswerEnd::Close, 3, milliseconds(5)), kOk, 4,
         Ending::Quick},
        {"last line without CR LF", Raw(measured(unended)), kOk, 4, Ending::Quick},
        {"lines ended by a line feed alone", Raw(measured(lfOnly)), kOk, 4, Ending::Quick},
        {"a C string's zero counted in the length", Raw(measured(withZero)), kOk, 4, Ending::Quick},
        {"keys after the length are not read",
         Raw(withLength + "cam_title4=FORGED\r\ncovert4=1\r\n", SimHttpAnswerEnd::KeepOpen), kOk, 4, Ending::Quick},
        {"interim heads before the answer", Raw(interim + withLength), kOk, 4, Ending::Quick},
        {"an interim head before chunks, all in 1-byte pieces",
         Raw("HTTP/1.1 100 Continue\r\n\r\n" + chunked, SimHttpAnswerEnd::KeepOpen, 1), kOk, 4, Ending::Quick},
        {"a length of 0 with a body behind", Raw(ok + "Content-Length: 0\r\n\r\n" + body), kFailed, 0, Ending::Quick},
        {"no length, reset", Raw(unmeasured, SimHttpAnswerEnd::Reset), kIncompleteAnswer, 0, Ending::Quick},
        {"length, closed after the return code", Raw(withLength.substr(0, withLength.find("cam_title0"))),
         kIncompleteAnswer, 0, Ending::Quick},
        {"length, closed inside a line", Raw(withLength.substr(0, withLength.size() - 4)), kIncompleteAnswer, 0,
         Ending::Quick},
        {"length, reset inside a line", Raw(withLength.substr(0, withLength.size() - 4), SimHttpAnswerEnd::Reset),
         kIncompleteAnswer, 0, Ending::Quick},
        {"chunked, closed before the last chunk", Raw(chunked.substr(0, chunked.size() - 5)), kIncompleteAnswer, 0,
         Ending::Quick},
        {"head without its blank line", Raw(ok + "Content-Length: " + length + "\r\n"), kIncompleteAnswer, 0,
         Ending::Quick},
        {"two lengths that differ", Raw(ok + "Content-Length: " + length + "\r\nContent-Length: 3\r\n\r\n" + body),
         kIncompleteAnswer, 0, Ending::Quick},
        {"negative length", Raw(lengthSaid("-5")), kIncompleteAnswer, 0, Ending::Quick},
        {"length not a number", Raw(lengthSaid(length + "x")), kIncompleteAnswer, 0, Ending::Quick},
        {"empty length", Raw(lengthSaid("")), kIncompleteAnswer, 0, Ending::Quick},
        {"length beyond any number", Raw(lengthSaid("99999999999999999999999999")), kIncompleteAnswer, 0,
         Ending::Quick},
        {"a zero byte inside", Raw(measured(zeroInside)), kIncompleteAnswer, 0, Ending::Quick},
        {"status 000", Raw(withStatus("HTTP/1.1 000 OK\r\n")), kIncompleteAnswer, 0, Ending::Quick},
        {"status 099", Raw(withStatus("HTTP/1.1 099 OK\r\n")), kIncompleteAnswer, 0, Ending::Quick},
        {"status 600", Raw(withStatus("HTTP/1.1 600 OK\r\n")), kIncompleteAnswer, 0, Ending::Quick},
        {"an interim head, then status 021", Raw(interim + withStatus("HTTP/1.1 021 OK\r\n")), kIncompleteAnswer, 0,
         Ending::Quick},
        {"an interim head alone", Raw(interim), kIncompleteAnswer, 0, Ending::Quick},
        {"chunked, gzip", Raw(ok + "Transfer-Encoding: chunked, gzip\r\n\r\n" + Chunked(body, 7)), kIncompleteAnswer, 0,
         Ending::Quick},
        {"gzip", Raw(ok + "Transfer-Encoding: gzip\r\n\r\n" + body), kIncompleteAnswer, 0, Ending::Quick},
        {"no length, then silence", Raw(unmeasured, SimHttpAnswerEnd::KeepOpen), kIncompleteAnswer, 0,
         Ending::ReceiveLimit},
        {"no length, trickling past the answer's limit",
         Raw(unmeasured, SimHttpAnswerEnd::KeepOpen, 4, milliseconds(800)), kIncompleteAnswer, 0, Ending::AnswerLimit},
        {"no length, kept open, then a stop", Raw(unmeasured, SimHttpAnswerEnd::KeepOpen), kFailed, 0, Ending::Stop},
    };
    std::atomic<bool> cancel{false};
    service.SetCancelFlag(&cancel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetHttpFault(c.fault);
        cancel = false;
        std::list<DvrCamera> cameras;
        bool answered = true;
        const std::size_t writesBefore = sim.HttpAnswerWrites();
        const auto start = Clock::now();
        std::thread caller([&] { answered = service.GetCameraInfo(Info(), cameras); });
        if (c.ending == Ending::Stop) {
            // The stop comes once the bytes were read and the call waits for more.
            EXPECT_TRUE(sim.WaitForHttpAnswerWrites(writesBefore + 1, std::chrono::seconds(10)));
            EXPECT_TRUE(WaitForClientToReadAll(sim.HttpPort(), std::chrono::seconds(10)));
            EXPECT_LT(CancelAndJoin(cancel, caller), std::chrono::seconds(1));
        } else {
            caller.join();
        }
        const auto elapsed = Clock::now() - start;
        // Success must match exactly the kOk cases. Failed calls must leave the list empty rather
        // than hand back the cameras read before the cut.
        EXPECT_EQ(c.result == kOk, answered);
        EXPECT_EQ(c.result, service.GetLastError());
        EXPECT_EQ(c.cameras, cameras.size());
        // A successful read must include the fourth camera with covert 0. This holds even in the
        // case where covert3=0 has no line ending.
        if (c.result == kOk && !cameras.empty()) {
            EXPECT_EQ("CAM 3", cameras.back().title);
            EXPECT_EQ(0, cameras.back().covert);
        }
        switch (c.ending) {
        case Ending::Quick:
            EXPECT_LT(elapsed, kReceiveLimitFloor) << "waited for more than the answer";
            break;
        case Ending::ReceiveLimit:
            EXPECT_GE(elapsed, kReceiveLimitFloor);
            EXPECT_LT(elapsed, kReceiveLimitBound);
            break;
        case Ending::AnswerLimit:
            // The trickling case sends the 212-byte unmeasured answer in 4-byte pieces every 800
            // ms, about 42 s in all. The 15 s answer limit, not the sender, ends it.
            EXPECT_GE(elapsed, std::chrono::milliseconds(14900));
            EXPECT_LT(elapsed, std::chrono::seconds(20));
            break;
        case Ending::Stop:
            break;
        }
    }
    service.SetCancelFlag(nullptr);

    // A control whose answer came cut short was not seen to be carried out.
    sim.SetHttpFault(Raw(ok + "Content-Length: 40\r\n\r\nreturn_code=0\r\n"));
    // The 40-byte length promises more than the 15-byte body that arrives before the connection
    // closes.
    EXPECT_FALSE(service.SetAlarmOut(Info(), 1, 1));
    EXPECT_EQ(kIncompleteAnswer, service.GetLastError());
}

// An answer larger than the buffer is read up to the buffer's end: keys before it count, keys behind it are missing,
// and a list read on it fails, wherever the buffer cut it, for its entries behind the cut are unknown.
TEST_F(HttpServiceTest, ListsLargerThanTheBufferFail) {
    // The buffer's last byte holds the zero that ends the text, so only kText bytes of the answer,
    // head included, are kept.
    constexpr std::size_t kText = NuvH264DvrHttpParser::kAnswerBytes - 1;
    const std::string cameras = CameraList(3000);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: ";
    // The answer with a padding line after the return code, so that the buffer ends shift more bytes into the line.
    auto padded = [&](std::size_t pad) {
        // substr(15) drops the list's own 15-byte "return_code=0\r\n", so the return code appears
        // once, before the padding line.
        const std::string text = "return_code=0\r\npad=" + std::string(pad, 'p') + "\r\n" + cameras.substr(15);
        return head + std::to_string(text.size()) + "\r\n\r\n" + text;
    };
    // The padding that makes the buffer end right after a line feed.
    std::size_t atLineEnd = 0;
    // Each extra padding byte shifts every later byte one place on. The loop stops at the first
    // padding whose byte kText - 1 is a line feed; the second pass adds 5 more, to cut five bytes
    // into a line.
    while (padded(atLineEnd)[kText - 1] != '\n')
        ++atLineEnd;
    for (std::size_t pad : {atLineEnd, atLineEnd + 5}) {
        SCOPED_TRACE(pad == atLineEnd ? "cut at a line end" : "cut inside a line");
        sim.SetHttpFault(Raw(padded(pad), VeskSim::SimHttpAnswerEnd::KeepOpen));
        std::list<DvrCamera> read;
        const auto start = Clock::now();
        // Either way the list fails fast with kIncompleteAnswer and fewer than 3000 entries: the
        // full buffer ends the read without waiting on the kept-open connection.
        EXPECT_FALSE(service.GetCameraInfo(Info(), read));
        EXPECT_LT(Clock::now() - start, kReceiveLimitFloor);
        EXPECT_EQ(kIncompleteAnswer, service.GetLastError());
        EXPECT_LT(read.size(), 3000u);
    }

    // A read of keys that all lie before the buffer's end succeeds on such an answer.
    const std::string network = "return_code=0\r\nsubnetmask=a\r\ngateway=b\r\nddns1server=\r\nddns2server=\r\n"
                                "rtspport=554\r\nnetserviceport=1\r\nmaxtx=2\r\ndhcp=1\r\npadding=" +
                                std::string(60000, 'x') + "\r\n";
    // Every key the network read needs precedes the 60000-byte padding line, so the cut falls
    // inside the padding and the read succeeds.
    sim.SetHttpFault(Raw(head + std::to_string(network.size()) + "\r\n\r\n" + network));
    DvrNetworkInfo settings;
    EXPECT_TRUE(service.GetNetworkInfo(Info(), settings));
    EXPECT_EQ("554", settings.rtspport);

    // A key whose line the buffer cut is missing, not a shorter value.
    const std::string cutFlag = "return_code=0\r\nsubnetmask=a\r\ngateway=b\r\nddns1server=\r\nddns2server=\r\n"
                                "rtspport=554\r\nnetserviceport=1\r\nmaxtx=2\r\ndhcp=1" +
                                std::string(60000, '1') + "\r\n";
    // Here the dhcp line itself runs past the cut, so dhcp counts as missing and the read fails,
    // while the earlier rtspport is still filled.
    sim.SetHttpFault(Raw(head + std::to_string(cutFlag.size()) + "\r\n\r\n" + cutFlag));
    DvrNetworkInfo flagCut;
    EXPECT_FALSE(service.GetNetworkInfo(Info(), flagCut));
    EXPECT_EQ(kFailed, service.GetLastError());
    EXPECT_EQ("554", flagCut.rtspport);
}

// Refused credentials are the status 401, whatever the reason says; the same words in a name or a title are a name
// or a title.
TEST_F(HttpServiceTest, RefusedCredentialsAreTheStatusNotTheText) {
    Change([](SimRecorderState& state) {
        // The words appear in a system name and a camera title; both reads succeed and keep them
        // as plain values.
        state.system.sysname = "Gate 401 Unauthorized";
        state.cameras[1].title = "HTTP/1.1 401 Unauthorized";
    });
    DvrSystemInfo system;
    EXPECT_TRUE(service.GetSystemInfo(Info(), system));
    EXPECT_EQ("Gate 401 Unauthorized", system.sysname);
    std::list<DvrCamera> cameras;
    ASSERT_TRUE(service.GetCameraInfo(Info(), cameras));
    ASSERT_EQ(4u, cameras.size());
    EXPECT_EQ("HTTP/1.1 401 Unauthorized", std::next(cameras.begin())->title);

    struct Case {
        const char* name;
        std::string statusLine;
        Result result;
    };
    // With return code 0 in the body, only a 401 status gives kNotAuthorised, whatever its reason
    // text. A 200 whose reason is those words succeeds, and so does a 403.
    const Case cases[] = {
        {"401 with a return code of 0", "HTTP/1.1 401 Unauthorized", kNotAuthorised},
        {"401 with another reason", "HTTP/1.1 401 Go Away", kNotAuthorised},
        {"the words as the reason of a 200", "HTTP/1.1 200 401 Unauthorized", kOk},
        {"403", "HTTP/1.1 403 Forbidden", kOk},
    };
    for (const auto& c : cases) {
        const std::string text = "return_code=0\r\n";
        sim.SetHttpFault(Raw(c.statusLine + "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text));
        EXPECT_EQ(c.result == kOk, service.SetAlarmOut(Info(), 1, 1)) << c.name;
        EXPECT_EQ(c.result, service.GetLastError()) << c.name;
    }
}

// A value is decoded after its line was found: an encoded line break in a title stays in the title and forges no key.
TEST_F(HttpServiceTest, ATitleCannotForgeAnotherKey) {
    // The title holds real CR LF characters. Reading it back whole, with the second camera
    // unchanged, shows the lines were split before any value was decoded.
    Change([](SimRecorderState& state) { state.cameras[0].title = "Door\r\ncam_title1=SPOOF\r\ncovert1=1"; });
    std::list<DvrCamera> cameras;
    ASSERT_TRUE(service.GetCameraInfo(Info(), cameras));
    ASSERT_EQ(4u, cameras.size());
    EXPECT_EQ("Door\r\ncam_title1=SPOOF\r\ncovert1=1", cameras.front().title);
    EXPECT_EQ("CAM 2", std::next(cameras.begin())->title);
    EXPECT_EQ(0, std::next(cameras.begin())->covert);
}

// Lines that end in a line feed alone are lines of their own, for every read.
TEST_F(HttpServiceTest, LinesEndedByALineFeedAloneAreReadAsLines) {
    // The 1000-character maxtx value checks that a long line ended by a line feed alone does not
    // swallow the dhcp line after it.
    sim.SetHttpFault(Body("return_code=0\nsubnetmask=a\ngateway=b\nddns1server=\nddns2server=\nrtspport=554\n"
                          "netserviceport=9010\nmaxtx=" +
                          std::string(1000, 'm') + "\ndhcp=1\n"));
    DvrNetworkInfo network;
    ASSERT_TRUE(service.GetNetworkInfo(Info(), network));
    EXPECT_EQ("554", network.rtspport);
    EXPECT_EQ("9010", network.netserviceport);
    EXPECT_EQ(1, network.dhcp);

    // The live status read on line-feed lines: four act_ strings give four channels, and "ADMIN"
    // as login group gives kAdministrator.
    sim.SetHttpFault(Body("return_code=0\nact_alarm=0000\nact_motion=0100\nact_vloss=0000\nact_alarm_out=0000\n"
                          "login_group=ADMIN\nact_recording=1111\nrecord_fps=\nnet_client=\ndisk_used=\ndisk_total=\n"
                          "disk_full=\ndisk_smart=\nfs_online=\ndvr_status=\nsysdb_cam_title=\nsysdb_covert=\n"
                          "sysdb_ptz=\nsysdb_tformat=0\n"));
    DvrLiveStatus status{};
    ASSERT_TRUE(service.GetLiveStatus(Info(), &status));
    EXPECT_EQ(4, status.channelCount);
    EXPECT_EQ(DvrLiveStatus::kMotion, status.channelState[1]);
    EXPECT_EQ(DvrLiveStatus::kAdministrator, status.loginGroup);
}

// Every number a call reads must be a whole number in its range; anything else fails the call (105) instead of
// reading as 0.
TEST_F(HttpServiceTest, NumbersThatAreNotNumbersFailTheirCall) {
    auto network = [](const std::string& rtsp, const std::string& service) {
        return "return_code=0\r\nsubnetmask=a\r\ngateway=b\r\nddns1server=\r\nddns2server=\r\nrtspport=" + rtsp +
               "\r\nnetserviceport=" + service + "\r\nmaxtx=2\r\ndhcp=0\r\n";
    };
    auto system = [](const std::string& client, const std::string& web) {
        return "return_code=0\r\nswver=321.1\r\nhwver=1\r\ndiskcap=1TB\r\nipaddr=\r\nmacaddr=\r\nddnsdomain=\r\n"
               "netclntport=" +
               client + "\r\nwebservport=" + web + "\r\nsysname=S\r\n";
    };
    auto camera = [](const std::string& audio) {
        return "return_code=0\r\ncam_title0=A\r\ncovert0=0\r\naudio0=" + audio + "\r\n";
    };
    auto time = [](const std::string& seconds) {
        return "return_code=0\r\ncurr_gmttime=" + seconds + "\r\ntimezone=13\r\ndst=0\r\n";
    };
    auto zone = [](const std::string& dst) { return "return_code=0\r\ntimezone=13\r\ndst=" + dst + "\r\n"; };
    auto timeline = [](const std::string& count) {
        return "return_code=0\r\ntl_count=" + count + "\r\nRTRes=" + std::string(144, '1') + "\r\n";
    };
    auto events = [](const std::string& count, const std::string& log, const std::string& date) {
        return "return_code=0\r\ntimezone=13\r\ndst=0\r\nresult_count=" + count + "\r\nlog0=" + log +
               "\r\ndate0=" + date + "\r\n";
    };
    using Call = std::function<bool(NuvH264DvrHttpService&, const RtspInfo&)>;
    const Call networkCall = [](auto& s, const auto& i) {
        DvrNetworkInfo n;
        return s.GetNetworkInfo(i, n);
    };
    const Call systemCall = [](auto& s, const auto& i) {
        DvrSystemInfo n;
        return s.GetSystemInfo(i, n);
    };
    const Call cameraCall = [](auto& s, const auto& i) {
        std::list<DvrCamera> c;
        return s.GetCameraInfo(i, c);
    };
    const Call timeCall = [](auto& s, const auto& i) {
        long long t = 0;
        return s.GetCurrentDvrTime(i, t);
    };
    const Call zoneCall = [](auto& s, const auto& i) {
        DvrTimeZone z{};
        return s.GetDvrTimezone(i, z);
    };
    const Call timelineCall = [](auto& s, const auto& i) {
        DvrTimeline t;
        return s.GetTimeline(i, kDay, 600, 144, 1, t);
    };
    // Asks for events from kDay to one day later. The returned log is released before the result
    // is handed back, whether the call succeeded or failed.
    const Call eventCall = [](auto& s, const auto& i) {
        DvrLog* log = nullptr;
        const bool ok = s.GetEventLog(i, kDay, kDay + 86400, 1, 0x1FF, &log, 100);
        ReleaseDvrLog(log);
        return ok;
    };
    const Call controlCall = [](auto& s, const auto& i) { return s.SetAlarmOut(i, 1, 1); };
    struct Case {
        const char* name;
        Call call;
        std::string body;
        bool ok;
    };
    // Ports must be all digits within 1..65535. The audio channel may be empty, but not negative
    // or non-numeric. The time must be a non-negative whole number within 32 bits, the daylight
    // flag only 0 or 1, and tl_count digits only. In event logs the result count must be
    // non-negative. The dotted parts of log0 that the case names call type, channel and sub-type
    // must be numeric, with the sub-type within 16 bits, and date0 is seconds "." milliseconds, up
    // to 999.
    const Case cases[] = {
        {"rtsp port", networkCall, network("554", "9010"), true},
        {"rtsp port not a number", networkCall, network("rtsp", "9010"), false},
        {"rtsp port empty", networkCall, network("", "9010"), false},
        {"rtsp port 0", networkCall, network("0", "9010"), false},
        {"rtsp port beyond 65535", networkCall, network("65536", "9010"), false},
        {"rtsp port of 1,024 characters", networkCall, network(std::string(1024, '5'), "9010"), false},
        {"service port not a number", networkCall, network("554", "port"), false},
        {"client and web ports", systemCall, system("9010", "80"), true},
        {"client port not a number", systemCall, system("abc", "80"), false},
        {"web port beyond 65535", systemCall, system("9010", "70000"), false},
        {"web port empty", systemCall, system("9010", ""), false},
        {"audio channel", cameraCall, camera("2"), true},
        {"no audio channel", cameraCall, camera(""), true},
        {"audio channel not a number", cameraCall, camera("left"), false},
        {"audio channel negative", cameraCall, camera("-1"), false},
        {"time", timeCall, time("1394182800"), true},
        {"time not a number", timeCall, time("abc"), false},
        {"time empty", timeCall, time(""), false},
        {"time negative", timeCall, time("-5"), false},
        {"time with a fraction", timeCall, time("1394182800.5"), false},
        {"time beyond 32 bits", timeCall, time("99999999999"), false},
        {"daylight flag", zoneCall, zone("1"), true},
        {"daylight flag not a number", zoneCall, zone("abc"), false},
        {"daylight flag 2", zoneCall, zone("2"), false},
        {"daylight flag empty", zoneCall, zone(""), false},
        {"slot count not a number", timelineCall, timeline("abc"), false},
        {"slot count with a tail", timelineCall, timeline("144x"), false},
        {"event log", eventCall, events("1", "12.3.4.admin", "1394182800.5"), true},
        {"result count not a number", eventCall, events("abc", "12.3.4.admin", "1394182800.5"), false},
        {"result count negative", eventCall, events("-1", "12.3.4.admin", "1394182800.5"), false},
        {"log type not a number", eventCall, events("1", "x.3.4.admin", "1394182800.5"), false},
        {"log channel not a number", eventCall, events("1", "12.y.4.admin", "1394182800.5"), false},
        {"log sub-type beyond 16 bits", eventCall, events("1", "12.3.70000.admin", "1394182800.5"), false},
        {"log date not a number", eventCall, events("1", "12.3.4.admin", "abc"), false},
        {"log milliseconds beyond 999", eventCall, events("1", "12.3.4.admin", "1394182800.1000"), false},
        {"return code with a tail", controlCall, "return_code=0zz\r\n", false},
    };
    for (const auto& c : cases) {
        sim.SetHttpFault(Body(c.body));
        EXPECT_EQ(c.ok, c.call(service, Info())) << c.name;
        // Every rejected number maps to kFailed; none is read as a default of 0.
        EXPECT_EQ(c.ok ? kOk : kFailed, service.GetLastError()) << c.name;
    }
}

// A name lookup runs for as long as the name server takes, past the connect's 3.5 s, and a stop ends the wait for it
// at once. The lookup that a stopped call left is the one the next call waits for; its answer leads to the recorder.
TEST_F(HttpServiceTest, ANameLookupRunsUntilTheNameServerAnswersOrAStop) {
    // The gate holds the lookup of LookupGate::kName until Release, and Entered counts the lookups
    // that began.
    LookupGate gate;
    RtspInfo byName = Info();
    byName.host = LookupGate::kName;

    std::atomic<bool> cancel{false};
    service.SetCancelFlag(&cancel);
    bool answered = true;
    std::thread caller([&] {
        std::list<DvrCamera> cameras;
        answered = service.GetCameraInfo(byName, cameras);
    });
    // The stop is set only once the lookup has begun, so it must end a wait inside name
    // resolution.
    EXPECT_TRUE(gate.WaitEntered(1));
    EXPECT_LT(CancelAndJoin(cancel, caller), std::chrono::seconds(1));
    EXPECT_FALSE(answered);
    EXPECT_EQ(kFailed, service.GetLastError());
    service.SetCancelFlag(nullptr);

    auto waiting = std::async(std::launch::async, [&] {
        std::list<DvrCamera> cameras;
        return service.GetCameraInfo(byName, cameras) ? cameras.size() : 0u;
    });
    // With the flag detached, the next call still waits beyond kConnectLimitBound with no request
    // sent, so the connect limit does not cover the lookup.
    EXPECT_EQ(std::future_status::timeout, waiting.wait_for(kConnectLimitBound));
    EXPECT_TRUE(sim.HttpRequests().empty());
    gate.Release();
    // After release, the lookup the stopped call left is the one this call uses. It is still
    // counted once and leads to four cameras and exactly one request.
    EXPECT_EQ(4u, waiting.get());
    EXPECT_EQ(1, gate.Entered());
    EXPECT_EQ(1u, sim.HttpRequests().size());
}

// The connect's 3.5 s count from the address: a slow name server leaves the connect all of its time.
TEST_F(HttpServiceTest, TheConnectLimitCountsFromTheAddress) {
    constexpr std::chrono::seconds kLookup{2};
    // The lookup takes 2 s and the gap then leaves the connect unanswered, so the call should last
    // at least 2 s plus 3.4 s of connect time.
    LookupGate gate(kLookup);
    ASSERT_TRUE(sim.SetGap(true));
    RtspInfo byName = Info();
    byName.host = LookupGate::kName;
    std::list<DvrCamera> cameras;
    const auto start = Clock::now();
    EXPECT_FALSE(service.GetCameraInfo(byName, cameras));
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(sim.SetGap(false));
    // A limit counted from the call's start would end it near 3.5 s, below this floor.
    EXPECT_GE(elapsed, kLookup + std::chrono::milliseconds(3400));
    EXPECT_LT(elapsed, kLookup + kConnectLimitBound);
    EXPECT_EQ(kFailed, service.GetLastError());

    // With the gap closed the same slow lookup leads to the recorder.
    EXPECT_TRUE(service.GetCameraInfo(byName, cameras));
    // Each call makes its own lookup: two calls, two entries.
    EXPECT_EQ(2, gate.Entered());
}
