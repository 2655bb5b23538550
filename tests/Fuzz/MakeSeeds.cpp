// Writes the seed inputs of the fuzz targets into a folder (tests/Fuzz/seeds): answers, pages and streams of the
// simulated recorder as they travel, messages and configuration documents as the engine writes them, frames of a test
// clip, and the inputs of the time-zone engine, the shared-memory ring and the client's decoders and backup writer.
// Run by hand when the formats change: fuzz-seeds <folder> (the folder is emptied first).

#include "Bases/CryptoHashMd5.h"
#include "tests/Fuzz/FuzzHttpCalls.h"
#include "tests/Fuzz/FuzzTargets.h"
#include "tests/Media/H264Clip.h"
#include "tests/Recorder/SimRecorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string g_folder;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string folder = g_folder + "/" + target;
    mkdir(folder.c_str(), 0755);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A connection to the simulator with a five-second limit on every wait.
class Connection {
public:
    explicit Connection(std::uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Connection() {
        if (fd >= 0)
            close(fd);
    }
    bool Send(const std::string& text) {
        return fd >= 0 && send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Bytes until the close, a time-out or limit bytes.
    Bytes ReadUpTo(std::size_t limit) {
        Bytes bytes;
        unsigned char chunk[4096];
        while (fd >= 0 && bytes.size() < limit) {
            const ssize_t n = recv(fd, chunk, std::min(sizeof chunk, limit - bytes.size()), 0);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }
    // One RTSP answer: the head and the body its Content-Length gives.
    Bytes ReadAnswer() {
        Bytes bytes;
        unsigned char c = 0;
        while (fd >= 0 && recv(fd, &c, 1, 0) == 1) {
            bytes.push_back(c);
            const std::string text(bytes.begin(), bytes.end());
            const std::size_t end = text.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            const std::size_t at = text.find("Content-Length: ");
            const std::size_t body = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
            if (bytes.size() >= end + 4 + body)
                break;
        }
        return bytes;
    }

private:
    int fd = -1;
};

std::string Request(const std::string& method, const std::string& uri, const std::string& headers, int cseq) {
    return method + " " + uri + " RTSP/1.0\r\nCSeq: " + std::to_string(cseq) + "\r\n" + headers + "\r\n";
}

// The recorder's clock and the day the seeds search.
constexpr std::int64_t kDayStart = 1394150400; // 2014-03-07 00:00:00 UTC
constexpr int kChannels = 16;
constexpr int kLogEntries = 400;

// A recorder with a full day of recordings on every channel and a long event log of every kind.
void FillRecorder(VeskSim::SimRecorderState& state) {
    state.currentTime = kDayStart + 12 * 3600;
    state.channelCount = kChannels;
    state.cameras.clear();
    for (int i = 0; i < kChannels; ++i)
        state.cameras.push_back({"CAM " + std::to_string(i + 1), i % 5 == 1, i % 3, true, i % 2 == 0, i % 7 == 3});
    for (int channel = 0; channel < kChannels; ++channel) {
        std::string digits;
        for (int slot = 0; slot < 144; ++slot)
            digits += static_cast<char>('0' + (slot + channel) % 5);
        state.timeline[channel][kDayStart] = digits;
    }
    const int kinds[][2] = {{0, 0}, {4, 0}, {8, 2}, {12, 3}, {13, 4}, {14, 1}, {16, 0}, {21, 0}, {28, 9}, {29, 3}};
    for (int i = 0; i < kLogEntries; ++i) {
        const auto& kind = kinds[i % (sizeof kinds / sizeof kinds[0])];
        state.eventLog.push_back({kDayStart + 60 * i, (i * 37) % 1000, kind[0], i % kChannels, kind[1],
                                  i % 3 == 0 ? "admin" : "HDD" + std::to_string(i % 4)});
    }
    state.alarmInputs.resize(kChannels, VeskSim::SimRecorderState::AlarmInput{true, true, "SENSOR", false});
    state.alarmOutputs.assign(kChannels, false);
    state.live.recording = std::string(kChannels, '1');
}

std::string Post(const std::string& payload, const std::string& credentials = "YWRtaW46MTIzNA==") {
    return "POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
           std::to_string(payload.size()) + "\r\nAuthorization: Basic " + credentials + "\r\n\r\n" + payload;
}

std::string Get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic YWRtaW46MTIzNA==\r\n\r\n";
}

Bytes Ask(std::uint16_t port, const std::string& request) {
    Connection http(port);
    http.Send(request);
    return http.ReadUpTo(60000);
}

// One answer carrying the keys of both: the head of the second with its length grown, the first's body, then the
// second's. The target's server answers every request of a call with the same bytes, so a call that asks twice (the
// event log asks for the time zone first) needs what both of its answers say.
Bytes Joined(const Bytes& first, const Bytes& second) {
    const std::string one(first.begin(), first.end());
    const std::string two(second.begin(), second.end());
    const std::size_t oneBody = one.find("\r\n\r\n");
    const std::size_t twoBody = two.find("\r\n\r\n");
    const std::string lengthKey = "Content-Length: ";
    const std::size_t length = two.find(lengthKey);
    if (oneBody == std::string::npos || twoBody == std::string::npos || length == std::string::npos || length > twoBody)
        return second;
    const std::string extra = one.substr(oneBody + 4);
    const std::size_t lengthEnd = two.find("\r\n", length);
    const std::size_t oldLength = std::stoul(two.substr(length + lengthKey.size()));
    const std::string joined = two.substr(0, length + lengthKey.size()) + std::to_string(oldLength + extra.size()) +
                               two.substr(lengthEnd, twoBody + 4 - lengthEnd) + extra + two.substr(twoBody + 4);
    return Bytes(joined.begin(), joined.end());
}

// The same answer framed another way a recorder (or a web server in front of its CGI) may frame it: chunks of 64
// bytes, no length with the close ending it (HTTP/1.0), lines ended by a line feed alone, or behind interim heads.
enum class Framing { Chunked, Unmeasured, LineFeeds, Interim };

Bytes Reframed(const Bytes& answer, Framing framing) {
    const std::string text(answer.begin(), answer.end());
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return answer;
    std::string body = text.substr(headEnd + 4);
    std::string reframed;
    switch (framing) {
    case Framing::Chunked: {
        reframed = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
        constexpr std::size_t kChunk = 64;
        for (std::size_t at = 0; at < body.size(); at += kChunk) {
            const std::string piece = body.substr(at, kChunk);
            char size[16];
            std::snprintf(size, sizeof size, "%zx", piece.size());
            reframed += size + std::string("\r\n") + piece + "\r\n";
        }
        reframed += "0\r\n\r\n";
        break;
    }
    case Framing::Unmeasured:
        reframed = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
        break;
    case Framing::LineFeeds:
        for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at))
            body.erase(at, 1);
        reframed = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        break;
    case Framing::Interim:
        reframed = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-Step: 1\r\n\r\n" + text;
        break;
    }
    return Bytes(reframed.begin(), reframed.end());
}

void HttpSeeds(VeskSim::SimRecorder& sim) {
    using VeskFuzz::HttpCall;
    const std::string eventLog =
        "/cgi-bin/vandel_fcgi.fcgi?api=search.eventlog&start_time=" + std::to_string(kDayStart) +
        "&start_time_msec=0&end_time=" + std::to_string(kDayStart + 86400) +
        "&end_time_msec=0&alarmvent=1&motionevent=1&recordevent=1&setupevent=1&smartevent=1"
        "&vlossevent=1&systemevent=1&netevent=1&ipcamevent=1&logsort=1";
    const std::string dateTime = Post("api=get_setup.system.datetime");
    const struct {
        HttpCall call;
        const char* name;
        std::string request;
        std::string before;
    } calls[] = {
        {HttpCall::Network, "network", Post("api=get_setup.network.ipsetup"), {}},
        {HttpCall::Cameras, "cameras", Post("api=get_setup.camera.camera"), {}},
        {HttpCall::System, "system", Post("api=get_setup.system.manage"), {}},
        {HttpCall::AlarmInputs, "alarm_inputs", Post("api=get_setup.event.alarm_input"), {}},
        {HttpCall::Time, "time", dateTime, {}},
        {HttpCall::Zone, "zone", dateTime, {}},
        {HttpCall::LiveStatus, "live_status", Post("api=get_live.live.status"), {}},
        {HttpCall::Timeline, "timeline",
         Post("api=search.timeline&start_time=" + std::to_string(kDayStart) +
              "&resolution=600&count=144&split_channel=1&"), {}},
        {HttpCall::EventLog, "event_log", Get(eventLog), dateTime},
        {HttpCall::AlarmOut, "alarm_out", Post("api=set_live.live.alarm_mask&channel=0000000000000101&on=1"), {}},
        {HttpCall::Ptz, "ptz", Post("api=set_live.live.ptz&channel=1&cmd=3&param1=4&param2=5"), {}},
        {HttpCall::PassThrough, "info_script", Get("/info/info.js"), {}},
        // The recorder's challenge of wrong credentials.
        {HttpCall::Network, "refused_credentials", Post("api=get_setup.network.ipsetup", "YWRtaW46d3Jvbmc="), {}},
        {HttpCall::Ptz, "refused_channel", Post("api=set_live.live.ptz&channel=99&cmd=3"), {}},
    };
    for (const auto& call : calls) {
        Bytes seed = {static_cast<unsigned char>(call.call)};
        Bytes answer = Ask(sim.HttpPort(), call.request);
        if (!call.before.empty())
            answer = Joined(Ask(sim.HttpPort(), call.before), answer);
        seed.insert(seed.end(), answer.begin(), answer.end());
        Write("http_answer", call.name, seed);
    }
    // The camera list framed in the other ways the reader takes whole.
    const struct {
        Framing framing;
        const char* name;
    } framings[] = {{Framing::Chunked, "cameras_chunked"},
                    {Framing::Unmeasured, "cameras_unmeasured"},
                    {Framing::LineFeeds, "cameras_line_feeds"},
                    {Framing::Interim, "cameras_interim"}};
    for (const auto& framing : framings) {
        Bytes seed = {static_cast<unsigned char>(HttpCall::Cameras)};
        const Bytes answer = Reframed(Ask(sim.HttpPort(), Post("api=get_setup.camera.camera")), framing.framing);
        seed.insert(seed.end(), answer.begin(), answer.end());
        Write("http_answer", framing.name, seed);
    }
    // The pages the client reads through the plug-in's pass-through: what the recorder sends behind the head.
    const struct {
        unsigned char page;
        const char* name;
        std::string target;
    } pages[] = {{0, "info_script", "/info/info.js"},
                 {1, "date_time", "/cgi-bin/vandel_fcgi.fcgi?api=get_setup.system.datetime"}};
    for (const auto& page : pages) {
        const Bytes answer = Ask(sim.HttpPort(), Get(page.target));
        const std::string text(answer.begin(), answer.end());
        const std::size_t body = text.find("\r\n\r\n");
        Bytes seed = {page.page};
        seed.insert(seed.end(), answer.begin() + static_cast<std::ptrdiff_t>(body == std::string::npos ? 0 : body + 4),
                    answer.end());
        Write("recorder_page", page.name, seed);
    }
}

std::string Md5Hex(const std::string& text) {
    Vesk::CryptoHashMd5::MD5Digest_struct digest;
    Vesk::CryptoHashMd5::MD5Sum(reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<unsigned long>(text.size()), &digest);
    return Vesk::CryptoHashMd5::MD5DigestToBase16(digest);
}

// The credentials line a client gives after the recorder's challenge.
std::string Authorization(const VeskSim::SimRecorderState& state, const std::string& method, const std::string& uri) {
    const std::string ha1 = Md5Hex(state.user + ":" + state.rtsp.realm + ":" + state.password);
    const std::string ha2 = Md5Hex(method + ":" + uri);
    return "Authorization: Digest username=\"" + state.user + "\", realm=\"" + state.rtsp.realm + "\", nonce=\"" +
           state.rtsp.nonce + "\", uri=\"" + uri + "\", response=\"" +
           Md5Hex(ha1 + ":" + state.rtsp.nonce + ":" + ha2) + "\"\r\n";
}

void RtspSeeds(VeskSim::SimRecorder& sim) {
    // The answers of one exchange with the recorder's Digest challenge: each alone behind the byte that picks its
    // state, read by a fresh exchange (CSeq 10); all of them in turn behind the first state's byte; and the stream
    // after the PLAY.
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(sim.RtspPort());
    const VeskSim::SimRecorderState state = sim.State();
    const std::string plays[] = {
        base + "/live?Live_video_channel_mask=0x00000003&Live_audio_channel_mask=0x00000000&Iframe_only=0&"
               "Stream_index=2/",
        base + "/playback?Pb_video_channel_mask=0x00000001&Pb_audio_channel_mask=0x00000000&Pb_start_time=1394182000&"
               "Pb_end_time=1394182002&Pb_speed=1&Pb_direction=Forward&Iframe_only=0&Stream_index=0/"};
    for (int p = 0; p < 2; ++p) {
        const std::string path = p == 0 ? "/live" : "/playback";
        const std::string uri = base + path;
        const unsigned char live = p == 0 ? 0x80 : 0;
        const struct {
            const char* name;
            unsigned char state;
            std::string method;
            std::string uri;
            std::string headers;
        } steps[] = {
            {"options", 0, "OPTIONS", uri, ""},
            {"challenge", 1, "DESCRIBE", uri, "Accept: application/sdp\r\n"},
            {"describe", 1, "DESCRIBE", uri, "Accept: application/sdp\r\n" + Authorization(state, "DESCRIBE", uri)},
            {"get_parameter", 2, "GET_PARAMETER", uri, "time_zone: \r\ndst_onoff: \r\n"},
            {"setup", 3, "SETUP", uri + "/trackID=0",
             "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n" + Authorization(state, "SETUP", uri)},
            {"play", 4, "PLAY", plays[p], "Session: " + state.rtsp.session + "\r\nRange: npt=0.000-\r\n"}};
        Connection single(sim.RtspPort());
        Connection whole(sim.RtspPort());
        Bytes exchange = {live};
        int cseq = 10;
        for (const auto& step : steps) {
            single.Send(Request(step.method, step.uri, step.headers, 10));
            Bytes answer = single.ReadAnswer();
            answer.insert(answer.begin(), static_cast<unsigned char>(step.state | live));
            Write("rtsp_answer", path.substr(1) + "_" + step.name, answer);
            whole.Send(Request(step.method, step.uri, step.headers, cseq++));
            const Bytes next = whole.ReadAnswer();
            exchange.insert(exchange.end(), next.begin(), next.end());
        }
        Write("rtsp_answer", path.substr(1) + "_whole_exchange", exchange);
        // Live without a trailer, playback with one: the first byte picks the kind.
        Bytes stream = single.ReadUpTo(p == 0 ? 20000 : 60000);
        stream.insert(stream.begin(), static_cast<unsigned char>(p == 0 ? 0 : 1));
        Write("interleaved", path.substr(1), stream);
    }
}

void RecorderSeeds() {
    VeskSim::SimRecorder sim;
    sim.Update([](VeskSim::SimRecorderState& state) {
        FillRecorder(state);
        state.rtsp.digest = true;
        state.rtsp.fps = 2;
        state.rtsp.paced = false;
        state.rtsp.maxPayload = 600;
    });
    if (!sim.Start())
        return;
    HttpSeeds(sim);
    RtspSeeds(sim);
}

void DecoderSeeds() {
    const auto clip = VeskTest::H264Clip::Make(352, 240, 6, 3);
    for (int host = 0; host < 5; ++host) {
        Bytes seed = {0, static_cast<unsigned char>(host)};
        for (const auto& frame : clip) {
            seed.push_back(frame.key ? 1 : 0);
            seed.push_back(static_cast<unsigned char>(frame.bytes.size() >> 8));
            seed.push_back(static_cast<unsigned char>(frame.bytes.size()));
            seed.insert(seed.end(), frame.bytes.begin(), frame.bytes.end());
        }
        Write("decoder", "clip_host" + std::to_string(host), seed);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <folder>\n");
        return 2;
    }
    g_folder = argv[1];
    // Seeds of a format that changed would stay behind.
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    mkdir(g_folder.c_str(), 0755);
    RecorderSeeds();
    for (auto made : {VeskFuzz::EngineSeeds, VeskFuzz::ConfigSeeds, VeskFuzz::TimeZoneSeeds, VeskFuzz::ShmSeeds,
                      VeskFuzz::ClientSeeds, VeskFuzz::AudioSeeds})
        for (const VeskFuzz::Seed& seed : made())
            Write(seed.target, seed.name, seed.bytes);
    DecoderSeeds();
    return 0;
}
