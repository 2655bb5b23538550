/*
 * Drives one in-process SimRecorder per test over plain loopback sockets, writing requests byte
 * for byte as the device client does and checking the raw answers, the request log and the state
 * the simulator keeps. The fixture loads TestState before each Start, so every answer below is
 * traced from that state. RawClient sends and reads without any HTTP library, so partial,
 * malformed and stalled exchanges can be driven by hand. Fault tests set a fault on the simulator
 * before the exchange and clear it after. The last test starts the separate sim-recorder program
 * through SimRecorderProcess and polls its event log over HTTP.
 */
#include "tests/Recorder/SimRecorder.h"
#include "tests/Recorder/SimRecorderProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VeskSim;

namespace {

using Clock = std::chrono::steady_clock;

// kNow lies 32400 seconds (nine hours) after kDay; timeline keys and the search ranges below are
// counted from kDay, the event log entries from kNow.
constexpr std::int64_t kNow = 1394182800;    // 2014-03-07 09:00:00 UTC
constexpr std::int64_t kDay = 1394150400;    // 2014-03-07 00:00:00 UTC
constexpr std::size_t kClientBuffer = 51200; // what the device client reads at most

// Standard Base64 with '=' padding: each group of three bytes becomes a 24-bit number cut into
// four 6-bit indices. For "ab": group 0x616200 gives indices 24, 22, 8, so "YWI" and one '=' since
// the third byte is missing.
std::string Base64(const std::string& text) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // The first byte always exists here because the loop runs only while i is inside the text;
        // the shift puts it in bits 16 to 23.
        unsigned group = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size())
            group |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size())
            group |= static_cast<unsigned char>(text[i + 2]);
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        // A missing second or third byte turns its character into padding, so the output length is
        // always a multiple of four.
        out += i + 1 < text.size() ? kAlphabet[group >> 6 & 63] : '=';
        out += i + 2 < text.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

// Requests written as the device client writes them.
std::string Get(const std::string& target, const std::string& user = "admin", const std::string& password = "1234") {
    // The Authorization value is the Base64 of "user:password", as Basic authentication requires;
    // tests pass other users or passwords to get refused.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + Base64(user + ":" + password) +
           "\r\n\r\n";
}

std::string CgiGet(const std::string& payload) {
    return Get("/cgi-bin/vandel_fcgi.fcgi?" + payload);
}

std::string CgiPost(const std::string& payload, const std::string& user = "admin",
                    const std::string& password = "1234") {
    // Content-Length is the byte count of the payload, so the server reads exactly the payload as
    // body.
    return "POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\nContent-Length: " +
           std::to_string(payload.size()) + "\r\nAuthorization: Basic " + Base64(user + ":" + password) + "\r\n\r\n" +
           payload;
}

class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // The ten-second receive time-out keeps ReceiveAll from hanging when the simulator keeps a
        // connection open; recv then returns -1 and the loop ends.
        SetReceiveTimeout(std::chrono::seconds(10));
    }
    // Closing here is what lets the simulator see the client end, as in the cut request and
    // lifetime tests.
    ~RawClient() { close(fd); }

    bool Connected() const { return connected; }
    void SetReceiveTimeout(std::chrono::milliseconds timeout) {
        // Splits milliseconds into seconds and microseconds: 700 ms gives {0, 700000}, 10000 ms
        // gives {10, 0}.
        timeval tv{static_cast<time_t>(timeout.count() / 1000),
                   static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    bool Send(const std::string& data) {
        // MSG_NOSIGNAL makes a write to a connection the server already closed fail with an error
        // instead of raising SIGPIPE in the test process. A short send counts as failure.
        return send(fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    // One receive call: the bytes, empty at the end of the stream; -1 in result on a time-out or error.
    std::string ReceiveOnce(int& result) {
        char buffer[65536];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        result = static_cast<int>(n);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    // Reads until the peer closes (result 0) or the receive times out or fails (-1); bytes from
    // every call before that are kept.
    std::string ReceiveAll() {
        std::string all;
        int result = 0;
        do
            all += ReceiveOnce(result);
        while (result > 0);
        return all;
    }

private:
    int fd = -1;
    bool connected = false;
};

// EXPECT rather than ASSERT, so a failed connect or send still returns whatever was received and
// the calling test goes on checking.
std::string Exchange(std::uint16_t port, const std::string& request) {
    RawClient client(port);
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(client.Send(request));
    return client.ReceiveAll();
}

// Camera 0's title holds a '%' to check its encoding in answers; camera 1 is covert and in motion,
// which shows up in act_motion and audio1.
SimRecorderState TestState() {
    SimRecorderState state;
    state.currentTime = kNow;
    state.timeZone = 9;
    state.dst = 1;
    state.cameras[0].title = "FRONT 100%";
    state.cameras[0].audio = 1;
    state.cameras[1].covert = true;
    state.cameras[1].motion = true;
    state.cameras[2].ptz = false;
    // 144 slots of one character each, one per ten minutes of the day; only slot 0 of channel 0
    // holds '1'.
    state.timeline[0][kDay] = "1" + std::string(143, '0');
    // Channel 3 holds '6' in slot 100, which covers kDay+60000 to kDay+60600.
    state.timeline[3][kDay] = std::string(100, '0') + "6" + std::string(43, '0');
    using Entry = SimRecorderState::LogEntry;
    // Fields as the event log test reads them back: time, milliseconds, kind, two further numbers
    // and a text; the entry at kNow-50 has kind 10, which the kind filter drops.
    state.eventLog = {Entry{kNow - 100, 5, 15, 1, 1, ""}, Entry{kNow - 50, 0, 10, 0, 0, "admin"},
                      Entry{kNow - 10, 250, 14, 2, 1, "door"}, Entry{kNow, 0, 14, 3, 1, "late"}};
    return state;
}

class SimRecorderTest : public ::testing::Test {
protected:
    // The state is set before Start so the first request already sees it; ASSERT_TRUE aborts the
    // test when the server cannot start.
    void SetUp() override {
        sim.SetState(TestState());
        ASSERT_TRUE(sim.Start());
    }

    SimRecorder sim;
};

// One CGI call: get picks CgiGet over CgiPost; each string in present must occur in the answer and
// each in absent must not.
struct CgiCase {
    const char* name;
    bool get;
    std::string payload;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST_F(SimRecorderTest, CgiCallsAnswerTheirKeysInLines) {
    const std::string day = std::to_string(kDay);
    // With split_channel=1 the answer lists each channel's 144 slots in turn: channel 0's '1' then
    // 143 zeros, channels 1 and 2 as 288 zeros, then channel 3 with '6' in slot 100.
    const std::string timeline144 =
        "RTRes=1" + std::string(143, '0') + std::string(288, '0') + std::string(100, '0') + "6" + std::string(43, '0');
    const std::vector<CgiCase> cases = {
        {"network",
         false,
         "api=get_setup.network.ipsetup",
         {"return_code=0\r\n", "subnetmask=255.255.255.0\r\n", "rtspport=554\r\n", "netserviceport=9010\r\n",
          "dhcp=0\r\n", "maxtx=1024\r\n", "ddns1server=", "ddns2server=", "gateway="},
         {}},
        {"cameras",
         false,
         "api=get_setup.camera.camera",
         {"cam_title0=FRONT 100%25\r\n", "covert0=0\r\n", "audio0=1\r\n", "covert1=1\r\n", "audio1=\r\n",
          "cam_title3=CAM 4\r\n"},
         {"cam_title4="}},
        {"system",
         false,
         "api=get_setup.system.manage",
         {"swver=321.2.05\r\n", "hwver=", "diskcap=2TB/\r\n", "ipaddr=", "macaddr=", "ddnsdomain=",
          "netclntport=9010\r\n", "webservport=" + std::to_string(sim.HttpPort()) + "\r\n", "sysname=Velmora Sim\r\n"},
         {}},
        {"alarm inputs",
         false,
         "api=get_setup.event.alarm_input",
         {"type0=0\r\n", "opration0=1\r\n", "desc0=SENSOR 1\r\n", "desc3=SENSOR 4\r\n"},
         {"desc4="}},
        {"date-time page",
         true,
         "api=get_setup.system.datetime",
         {"curr_gmttime=" + std::to_string(kNow) + "\r\n", "timezone=9\r\n", "dst=1\r\n"},
         {}},
        {"live status",
         false,
         "api=get_live.live.status",
         {"act_alarm=0000\r\n", "act_motion=0100\r\n", "act_vloss=0000\r\n", "act_alarm_out=0000\r\n",
          "login_group=ADMIN\r\n",
          "act_recording=", "record_fps=", "net_client=", "disk_used=", "disk_total=", "disk_full=", "disk_smart=",
          "fs_online=", "dvr_status=", "sysdb_cam_title=", "sysdb_covert=", "sysdb_ptz=", "sysdb_tformat="},
         {}},
        {"day time line",
         false,
         "api=search.timeline&start_time=" + day + "&resolution=600&count=144&split_channel=1&",
         {"tl_count=144\r\n", timeline144 + "\r\n"},
         {}},
        {"calendar of two days",
         false,
         "api=search.timeline&start_time=" + day + "&resolution=86400&count=2&split_channel=1&",
         {"tl_count=2\r\n", "RTRes=10000060\r\n"},
         {}},
        {"slot of a quarter hour",
         false,
         "api=search.timeline&start_time=" + std::to_string(kDay + 59700) + "&resolution=900&count=1&split_channel=1&",
         {"RTRes=0006\r\n"},
         {}},
        {"time line without a resolution",
         false,
         "api=search.timeline&start_time=" + day + "&resolution=0&count=144&split_channel=1&",
         {"return_code=3\r\n"},
         {"tl_count="}},
        {"time line beyond 32 bits",
         false,
         "api=search.timeline&start_time=9223372036854775807&resolution=2147483647&count=144&split_channel=1&",
         {"return_code=3\r\n"},
         {}},
        {"unknown api", false, "api=get_setup.nothing.here", {"return_code=3\r\n"}, {}},
        {"no api", false, "key=value", {"return_code=3\r\n"}, {}},
    };
    // SCOPED_TRACE tags every failure with the case name, since all cases share these
    // expectations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = Exchange(sim.HttpPort(), c.get ? CgiGet(c.payload) : CgiPost(c.payload));
        // Position 0 proves the status line opens the answer rather than appearing somewhere in
        // it.
        EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n"));
        // The body starts with the return code, right after the empty line.
        EXPECT_NE(std::string::npos, answer.find("\r\n\r\nreturn_code="));
        for (const auto& line : c.present)
            EXPECT_NE(std::string::npos, answer.find(line)) << line << " in\n" << answer;
        for (const auto& line : c.absent)
            EXPECT_EQ(std::string::npos, answer.find(line)) << line << " in\n" << answer;
    }
}

TEST_F(SimRecorderTest, EventLogSearchFiltersByKindAndTimeAndSorts) {
    const std::string range = "&start_time=" + std::to_string(kNow - 200) +
                              "&start_time_msec=0&end_time=" + std::to_string(kNow) + "&end_time_msec=0";
    // Alarm and motion on, the seven other kinds off.
    const std::string kinds = "&alarmvent=1&motionevent=1&recordevent=0&setupevent=0&smartevent=0&vlossevent=0"
                              "&systemevent=0&netevent=0&ipcamevent=0";
    std::string newest = Exchange(sim.HttpPort(), CgiGet("api=search.eventlog" + range + kinds + "&logsort=0"));
    EXPECT_NE(std::string::npos, newest.find("result_count=2\r\n")) << newest;
    // Newest first with logsort=0: the kind 14 entry from kNow-10 before the kind 15 one from
    // kNow-100; the log line joins kind, the two numbers and the text with dots, the date line
    // adds milliseconds after a dot. The kind 14 entry at kNow is not counted.
    EXPECT_NE(std::string::npos, newest.find("log0=14.2.1.door\r\ndate0=" + std::to_string(kNow - 10) + ".250\r\n"));
    EXPECT_NE(std::string::npos, newest.find("log1=15.1.1.\r\ndate1=" + std::to_string(kNow - 100) + ".5\r\n"));
    EXPECT_EQ(std::string::npos, newest.find("log2="));

    std::string oldest = Exchange(sim.HttpPort(), CgiGet("api=search.eventlog" + range + kinds + "&logsort=1"));
    EXPECT_NE(std::string::npos, oldest.find("log0=15.1.1.\r\n")) << oldest;
    EXPECT_NE(std::string::npos, oldest.find("log1=14.2.1.door\r\n"));

    // A range of the first second holds no entry, and the answer still carries a zero count right
    // after the return code.
    std::string none = Exchange(sim.HttpPort(), CgiGet("api=search.eventlog&start_time=0&end_time=1" + kinds));
    EXPECT_NE(std::string::npos, none.find("return_code=0\r\nresult_count=0\r\n")) << none;
}

TEST_F(SimRecorderTest, ControlCallsChangeTheStateOrAreRefused) {
    // The window program's PTZ form: a GET of the path without param2.
    std::string ptz =
        Exchange(sim.HttpPort(), Get("/cgi-bin/vandel_fcgi.fcgi?api=set_live.live.ptz&cmd=6&param1=3&channel=1"));
    EXPECT_NE(std::string::npos, ptz.find("\r\n\r\nreturn_code=0\r\n")) << ptz;
    // Camera 2 has ptz false in TestState, so a PTZ command on channel 2 is refused with
    // return_code 1 and not recorded.
    std::string noPtz = Exchange(sim.HttpPort(), CgiPost("api=set_live.live.ptz&channel=2&cmd=15&param1=0&param2=0"));
    EXPECT_NE(std::string::npos, noPtz.find("return_code=1\r\n")) << noPtz;
    std::string badCommand =
        Exchange(sim.HttpPort(), CgiPost("api=set_live.live.ptz&channel=0&cmd=18&param1=0&param2=0"));
    EXPECT_NE(std::string::npos, badCommand.find("return_code=3\r\n")) << badCommand;

    // Sixteen mask characters, read from the right: the last four "0101" give outputs 0 to 3 as
    // on, off, on, off.
    std::string alarm = Exchange(sim.HttpPort(), CgiPost("api=set_live.live.alarm_mask&channel=0000000000000101&on=1"));
    EXPECT_NE(std::string::npos, alarm.find("return_code=0\r\n")) << alarm;
    // A four-character mask is refused with return_code 3 and leaves the outputs unchanged.
    std::string badMask = Exchange(sim.HttpPort(), CgiPost("api=set_live.live.alarm_mask&channel=0101&on=1"));
    EXPECT_NE(std::string::npos, badMask.find("return_code=3\r\n")) << badMask;

    SimRecorderState state = sim.State();
    // Only the GET of channel 1 is recorded; its missing param2 is stored as 0.
    ASSERT_EQ(1u, state.ptzCommands.size());
    EXPECT_EQ(1, state.ptzCommands[0].channel);
    EXPECT_EQ(6, state.ptzCommands[0].cmd);
    EXPECT_EQ(3, state.ptzCommands[0].param1);
    EXPECT_EQ(0, state.ptzCommands[0].param2);
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), state.alarmOutputs);
    std::string live = Exchange(sim.HttpPort(), CgiPost("api=get_live.live.status"));
    // act_alarm_out lists output 0 first, so the mask set above reads 1010.
    EXPECT_NE(std::string::npos, live.find("act_alarm_out=1010\r\n")) << live;
}

TEST_F(SimRecorderTest, InformationScriptEndsEachValueWithQuoteSemicolonAndLineFeed) {
    std::string script = Exchange(sim.HttpPort(), Get("/info/info.js"));
    EXPECT_EQ(0u, script.find("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(std::string::npos, script.find("INFO_MODEL='SIM-DVR-321';\n")) << script;
    EXPECT_NE(std::string::npos, script.find("INFO_TIMEZONE='9';\n"));
    EXPECT_NE(std::string::npos, script.find("INFO_DST='1';\n"));
    // Any other page is answered 404, showing only the script and the CGI are served.
    EXPECT_EQ(0u, Exchange(sim.HttpPort(), Get("/other/page.html")).find("HTTP/1.1 404 Not Found\r\n"));
}

TEST_F(SimRecorderTest, CredentialsAreCheckedOnEveryRequest) {
    // Refused in turn: wrong password, wrong user, no Authorization header, a value that is not
    // Base64, and a password with one character too many.
    const std::vector<std::string> refused = {
        CgiPost("api=get_setup.network.ipsetup", "admin", "wrong"),
        CgiPost("api=get_setup.network.ipsetup", "root", "1234"),
        "POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 29\r\n\r\n"
        "api=get_setup.network.ipsetup",
        "GET /info/info.js HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic not-base64!\r\n\r\n",
        Get("/info/info.js", "admin", "12345"),
    };
    for (const auto& request : refused) {
        std::string answer = Exchange(sim.HttpPort(), request);
        EXPECT_EQ(0u, answer.find("HTTP/1.1 401 Unauthorized\r\n")) << answer;
        // A refused request gets no CGI body or script content at all.
        EXPECT_EQ(std::string::npos, answer.find("return_code=")) << answer;
        EXPECT_EQ(std::string::npos, answer.find("INFO_")) << answer;
    }
    // The credentials text is compared whole, so colons may stand in the user name or the password.
    sim.Update([](SimRecorderState& state) {
        state.user = "a:b";
        state.password = "";
    });
    EXPECT_NE(std::string::npos,
              Exchange(sim.HttpPort(), CgiPost("api=get_setup.network.ipsetup", "a:b", "")).find("return_code=0\r\n"));
    auto log = sim.HttpRequests();
    // Refused requests are logged too, each with authorized false, and the accepted one comes
    // last.
    ASSERT_EQ(refused.size() + 1, log.size());
    EXPECT_FALSE(log.front().authorized);
    EXPECT_TRUE(log.back().authorized);
}

TEST_F(SimRecorderTest, RequestLogKeepsEveryByteOfEveryRequest) {
    const std::string post = CgiPost("api=set_live.live.ptz&channel=0&cmd=2&param1=1&param2=0");
    const std::string get = CgiGet("api=search.eventlog&start_time=1&end_time=2&logsort=1");
    Exchange(sim.HttpPort(), post);
    Exchange(sim.HttpPort(), get);
    // "12x" is not a number, so the head is refused with 400 and the request logged as not
    // complete.
    const std::string malformed = "POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nContent-Length: 12x\r\n\r\n";
    EXPECT_EQ(0u, Exchange(sim.HttpPort(), malformed).find("HTTP/1.1 400 Bad Request\r\n"));
    // Announces more body than it sends, then stops writing: logged as it came, without an answer.
    const std::string cut = "POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nContent-Length: 100\r\n\r\napi=";
    {
        RawClient client(sim.HttpPort());
        ASSERT_TRUE(client.Send(cut));
    }
    // Exchange returns once each answer is read, but the cut request gets no answer, so the test
    // waits for the log to reach four entries before reading it.
    ASSERT_TRUE(sim.WaitForHttpRequests(4, std::chrono::seconds(20)));

    auto log = sim.HttpRequests();
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ(post, log[0].raw);
    EXPECT_TRUE(log[0].complete);
    EXPECT_EQ("POST", log[0].method);
    EXPECT_EQ("/cgi-bin/vandel_fcgi.fcgi", log[0].path);
    EXPECT_EQ("api=set_live.live.ptz&channel=0&cmd=2&param1=1&param2=0", log[0].body);
    EXPECT_EQ("set_live.live.ptz", log[0].Param("api"));
    EXPECT_EQ("2", log[0].Param("cmd"));
    // Header looks names up without regard to case here, and returns null when the header is
    // absent.
    ASSERT_NE(nullptr, log[0].Header("content-type"));
    EXPECT_EQ("application/x-www-form-urlencoded", *log[0].Header("content-type"));
    EXPECT_EQ(get, log[1].raw);
    EXPECT_EQ("GET", log[1].method);
    EXPECT_EQ("1", log[1].Param("logsort"));
    EXPECT_EQ(malformed, log[2].raw);
    EXPECT_FALSE(log[2].complete);
    EXPECT_EQ(cut, log[3].raw);
    EXPECT_FALSE(log[3].complete);
}

TEST_F(SimRecorderTest, OversizedHeadIsRefusedWithoutWaitingForItsEnd) {
    // The head never reaches its blank line; the client only sends, so a server waiting for the
    // end would keep the exchange open until the ten-second receive time-out.
    std::string endless = "GET /info/info.js HTTP/1.1\r\nX-Filler: " + std::string(20000, 'a');
    auto started = Clock::now();
    std::string answer = Exchange(sim.HttpPort(), endless);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 400 Bad Request\r\n")) << answer.substr(0, 100);
    // Four seconds is well under that time-out, so a pass shows the server refused on size alone.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(4));
}

// One fault scenario: the fault to set, an optional state change (null for none) and the check run
// on the raw answer.
struct FaultCase {
    const char* name;
    SimHttpFault fault;
    std::function<void(SimRecorderState&)> change;
    std::function<void(const std::string&)> check;
};

TEST_F(SimRecorderTest, FaultsChangeTheAnswerAsAsked) {
    const std::string request = CgiPost("api=get_setup.network.ipsetup");
    SimHttpFault oversized;
    oversized.mode = SimHttpFaultMode::Oversized;
    SimHttpFault wrongCode;
    wrongCode.mode = SimHttpFaultMode::WrongReturnCode;
    wrongCode.returnCode = "a";
    SimHttpFault closed;
    closed.mode = SimHttpFaultMode::CloseBeforeAnswer;
    SimHttpFault rejected;
    rejected.mode = SimHttpFaultMode::RejectCredentials;
    SimHttpFault custom;
    custom.mode = SimHttpFaultMode::CustomBody;
    custom.body = "return_code=0\r\nrtspport=%35";
    const std::vector<FaultCase> cases = {
        {"close before the answer", closed, nullptr, [](const std::string& answer) { EXPECT_EQ("", answer); }},
        {"oversized", oversized, nullptr,
         [](const std::string& answer) {
             EXPECT_GE(answer.size(), 60000u);
             // The CGI body must begin inside the first kClientBuffer - 1 bytes, and the rtspport
             // line must lie beyond them, where a client reading at most kClientBuffer bytes would
             // not see it.
             EXPECT_LT(answer.find("return_code=0\r\n"), kClientBuffer - 1);
             std::size_t port = answer.find("rtspport=554\r\n");
             EXPECT_NE(std::string::npos, port);
             EXPECT_GT(port, kClientBuffer - 1);
             std::size_t length = answer.find("Content-Length: ");
             std::size_t body = answer.find("\r\n\r\n") + 4;
             // The 16 skipped characters are "Content-Length: "; the declared length must equal
             // the bytes after the blank line, so the padding is real body, not a wrong header.
             EXPECT_EQ(std::to_string(answer.size() - body),
                       answer.substr(length + 16, answer.find('\r', length) - length - 16));
         }},
        {"wrong return code", wrongCode, nullptr,
         [](const std::string& answer) {
             EXPECT_NE(std::string::npos, answer.find("\r\n\r\nreturn_code=a\r\n"));
             EXPECT_EQ(std::string::npos, answer.find("subnetmask="));
         }},
        {"custom body", custom, nullptr,
         [](const std::string& answer) {
             EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n"));
             const std::string tail = "\r\n\r\nreturn_code=0\r\nrtspport=%35";
             ASSERT_GE(answer.size(), tail.size());
             // The custom body goes out verbatim at the end of the answer: "%35" is not decoded.
             EXPECT_EQ(tail, answer.substr(answer.size() - tail.size()));
         }},
        {"wrong password", rejected, nullptr,
         [](const std::string& answer) { EXPECT_EQ(0u, answer.find("HTTP/1.1 401 Unauthorized\r\n")); }},
        {"no rtsp port", SimHttpFault{}, [](SimRecorderState& state) { state.network.rtspPortPresent = false; },
         [](const std::string& answer) {
             EXPECT_EQ(std::string::npos, answer.find("rtspport="));
             EXPECT_NE(std::string::npos, answer.find("netserviceport=9010\r\n"));
         }},
    };
    // Each case starts from a fresh TestState and clears its fault afterwards, so no fault or
    // state change leaks into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetState(TestState());
        // Update runs the change on the stored state, applied before the fault is set and the
        // request sent.
        if (c.change)
            sim.Update(c.change);
        sim.SetHttpFault(c.fault);
        c.check(Exchange(sim.HttpPort(), request));
        sim.ClearHttpFault();
    }
}

// api limits the fault to that CGI call and count 1 to one hit: the other api is answered
// normally, the first manage call gets "0x3", the second is normal again.
TEST_F(SimRecorderTest, FaultHitsOnlyItsApiAndOnlyAsOftenAsAsked) {
    SimHttpFault fault;
    fault.mode = SimHttpFaultMode::WrongReturnCode;
    fault.returnCode = "0x3";
    fault.api = "get_setup.system.manage";
    fault.count = 1;
    sim.SetHttpFault(fault);
    EXPECT_NE(std::string::npos,
              Exchange(sim.HttpPort(), CgiPost("api=get_setup.network.ipsetup")).find("return_code=0\r\n"));
    EXPECT_NE(std::string::npos,
              Exchange(sim.HttpPort(), CgiPost("api=get_setup.system.manage")).find("return_code=0x3\r\n"));
    // "return_code=0\r\nswver=" proves the whole normal body came back, not only a normal code.
    EXPECT_NE(std::string::npos,
              Exchange(sim.HttpPort(), CgiPost("api=get_setup.system.manage")).find("return_code=0\r\nswver="));
}

// The 500 ms pause between head and body lets one receive call return the head alone, ending in
// the blank line, and the next calls the body.
TEST_F(SimRecorderTest, SplitAnswerSendsTheHeadAloneThenTheBody) {
    SimHttpFault fault;
    fault.mode = SimHttpFaultMode::SplitAtBlankLine;
    fault.splitPause = std::chrono::milliseconds(500);
    sim.SetHttpFault(fault);
    RawClient client(sim.HttpPort());
    ASSERT_TRUE(client.Send(CgiPost("api=get_setup.network.ipsetup")));
    int result = 0;
    std::string head = client.ReceiveOnce(result);
    // More than four bytes rules out a read of nothing, a time-out or a blank line only.
    ASSERT_GT(result, 4);
    EXPECT_EQ(0u, head.find("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ("\r\n\r\n", head.substr(head.size() - 4));
    EXPECT_EQ(std::string::npos, head.find("return_code="));
    std::string body = client.ReceiveAll();
    EXPECT_EQ(0u, body.find("return_code=0\r\n")) << body;
}

TEST_F(SimRecorderTest, SilenceKeepsTheConnectionOpenUntilStop) {
    SimHttpFault fault;
    fault.mode = SimHttpFaultMode::Silence;
    sim.SetHttpFault(fault);
    RawClient client(sim.HttpPort());
    ASSERT_TRUE(client.Send(CgiPost("api=get_setup.network.ipsetup")));
    // Waiting for the log proves the request was read before silence is checked; otherwise the
    // test could time out merely because the request had not arrived.
    ASSERT_TRUE(sim.WaitForHttpRequests(1, std::chrono::seconds(20)));
    client.SetReceiveTimeout(std::chrono::milliseconds(700));
    int result = 0;
    // -1 means the 700 ms time-out passed: no answer came and the connection was not closed.
    client.ReceiveOnce(result);
    EXPECT_EQ(-1, result) << "the silent recorder answered or closed";

    auto started = Clock::now();
    // Stop must end the silent connection quickly instead of waiting for the client; afterwards
    // the client reads an orderly end with no bytes.
    sim.Stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    client.SetReceiveTimeout(std::chrono::seconds(10));
    EXPECT_EQ("", client.ReceiveAll());
    // Silence is applied after the whole request is read, so its log entry is complete.
    EXPECT_TRUE(sim.HttpRequests().front().complete);
}

TEST(SimRecorderLifetime, StopAndDestructionEndConnectedClientsPromptly) {
    auto sim = std::make_unique<SimRecorder>();
    ASSERT_TRUE(sim->Start());
    std::uint16_t port = sim->HttpPort();
    // Three clients hold the server in different places: connected with nothing sent, a head cut
    // off, and an answered request whose connection stays open.
    RawClient idle(port);
    RawClient halfRequest(port);
    ASSERT_TRUE(halfRequest.Send("GET /info/info.js HTTP/1.1\r\nHost: 127"));
    RawClient answered(port);
    ASSERT_TRUE(answered.Send(Get("/info/info.js"))); // answered, then waits for this client to close
    int result = 0;
    // Reading the answer proves that connection's request was served before Stop, so Stop has to
    // end a connection that is waiting for its client.
    answered.ReceiveOnce(result);
    ASSERT_GT(result, 0);

    auto started = Clock::now();
    sim->Stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    // The port is free again at once and a stopped recorder starts again.
    ASSERT_TRUE(sim->Start(port));
    RawClient again(port);
    ASSERT_TRUE(again.Send(Get("/info/info.js")));
    started = Clock::now();
    // Destruction while the client "again" is still connected must also end promptly.
    sim.reset();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
}

// The demo's recorder, the sim-recorder program, writes a log entry every five seconds of its clock while it runs,
// motion and sensors switching in turn, so that the DVR Log of a demo fills as one watches.
TEST(SimRecorderProgram, WritesLogEntriesAtASteadyPace) {
    SimRecorderProcess program;
    // Wall-clock seconds, since the program stamps its log entries with its own clock.
    const std::int64_t started = std::time(nullptr);
    // VESK_SIM_RECORDER names the program to run; it is started with the single argument "0".
    ASSERT_TRUE(program.Start(VESK_SIM_RECORDER, {"0"}));
    const std::string kinds = "&alarmvent=1&motionevent=1&recordevent=1&setupevent=1&smartevent=1&vlossevent=1"
                              "&systemevent=1&netevent=1&ipcamevent=1&logsort=1";
    std::vector<std::int64_t> times;
    std::vector<std::string> entries;
    // Three entries are due fifteen seconds after the start; a loaded machine may answer later.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (times.size() < 3 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The end is one second past now, so an entry written this very second falls inside the
        // range.
        const std::string range = "&start_time=" + std::to_string(started) +
                                  "&start_time_msec=0&end_time=" + std::to_string(std::time(nullptr) + 1) +
                                  "&end_time_msec=0";
        const std::string answer =
            Exchange(static_cast<std::uint16_t>(program.HttpPort()), CgiGet("api=search.eventlog" + range + kinds));
        times.clear();
        entries.clear();
        std::istringstream lines(answer);
        // Answer lines end in "\r\n"; getline drops the '\n' and the next step the '\r', so the
        // values parse cleanly.
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Date values carry a ".milliseconds" part; stoll stops at the dot and keeps the whole
            // seconds.
            if (line.rfind("date", 0) == 0 && line.find('=') != std::string::npos)
                times.push_back(std::stoll(line.substr(line.find('=') + 1)));
            else if (line.rfind("log", 0) == 0 && line.find('=') != std::string::npos)
                entries.push_back(line.substr(line.find('=') + 1));
        }
    }
    ASSERT_GE(times.size(), 3u) << "the log does not fill";
    ASSERT_EQ(times.size(), entries.size());
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Each entry follows the previous one by exactly five seconds of the program's clock, and
        // two neighbours never repeat the same event.
        EXPECT_EQ(5, times[i] - times[i - 1]);
        EXPECT_NE(entries[i], entries[i - 1]) << "the same event again";
    }
    // The first entry comes after the start time, so it was written by this run.
    EXPECT_GT(times.front(), started);
}

} // namespace
