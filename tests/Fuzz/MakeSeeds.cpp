// Writes the seed inputs of the fuzz targets into a folder (tests/Fuzz/seeds): answers and streams of the simulated
// recorder as they travel, messages and a configuration document as the engine writes them, and frames of a test
// clip. Run by hand when the formats change: fuzz-seeds <folder>.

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
#include <fstream>
#include <string>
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

std::string Request(const std::string& method, const std::string& uri, const std::string& headers = {}) {
    // Each answer is parsed by a fresh exchange, whose first CSeq is 10.
    return method + " " + uri + " RTSP/1.0\r\nCSeq: 10\r\n" + headers + "\r\n";
}

void RecorderSeeds() {
    VeskSim::SimRecorder sim;
    sim.Update([](VeskSim::SimRecorderState& state) {
        state.rtsp.digest = false;
        state.rtsp.fps = 2;
        state.rtsp.paced = false;
        state.rtsp.maxPayload = 600;
    });
    if (!sim.Start())
        return;
    for (const char* api : {"get_setup.network.ipsetup", "get_setup.system.manage", "get_setup.system.datetime",
                            "get_setup.camera.camera", "get_setup.event.alarm_input", "get_live.live.status",
                            "search.timeline", "set_live.live.alarm_mask"}) {
        Connection http(sim.HttpPort());
        const std::string payload = std::string("api=") + api;
        http.Send("POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                  std::to_string(payload.size()) + "\r\nAuthorization: Basic YWRtaW46MTIzNA==\r\n\r\n" + payload);
        Write("http_answer", api, http.ReadUpTo(60000));
    }

    // The answers of one exchange, each behind the byte that picks its state, then the stream after the PLAY.
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(sim.RtspPort());
    const std::string plays[] = {
        base + "/live?Live_video_channel_mask=0x00000003&Live_audio_channel_mask=0x00000000&Iframe_only=0&"
               "Stream_index=2/",
        base + "/playback?Pb_video_channel_mask=0x00000001&Pb_audio_channel_mask=0x00000000&Pb_start_time=1394182000&"
               "Pb_end_time=1394182002&Pb_speed=1&Pb_direction=Forward&Iframe_only=0&Stream_index=0/"};
    for (int p = 0; p < 2; ++p) {
        const std::string path = p == 0 ? "/live" : "/playback";
        Connection rtsp(sim.RtspPort());
        const std::string steps[][2] = {
            {"options", Request("OPTIONS", base + path)},
            {"describe", Request("DESCRIBE", base + path, "Accept: application/sdp\r\n")},
            {"get_parameter", Request("GET_PARAMETER", base + path, "time_zone: \r\ndst_onoff: \r\n")},
            {"setup",
             Request("SETUP", base + path + "/trackID=0", "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n")},
            {"play", Request("PLAY", plays[p], "Session: 5A1E0C01\r\nRange: npt=0.000-\r\n")}};
        for (int s = 0; s < 5; ++s) {
            rtsp.Send(steps[s][1]);
            Bytes answer = rtsp.ReadAnswer();
            answer.insert(answer.begin(), static_cast<unsigned char>(s));
            Write("rtsp_answer", path.substr(1) + "_" + steps[s][0], answer);
        }
        // Live without a trailer, playback with one: the first byte picks the kind.
        Bytes stream = rtsp.ReadUpTo(p == 0 ? 20000 : 60000);
        stream.insert(stream.begin(), static_cast<unsigned char>(p == 0 ? 0 : 1));
        Write("interleaved", path.substr(1), stream);
    }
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
    mkdir(g_folder.c_str(), 0755);
    RecorderSeeds();
    for (const VeskFuzz::Seed& seed : VeskFuzz::EngineSeeds())
        Write(seed.target, seed.name, seed.bytes);
    DecoderSeeds();
    return 0;
}
