// Frames and bytes per second through a stream service's receive path (interleaved RTP from the simulated recorder
// over loopback, cut into frames, converted and handed up as stream frames), against a plain read loop that takes
// the same bytes off the same kind of connection and does nothing with them. Both report the CPU time that the
// receiving thread spent per frame, which is the cost of the path itself: the sender runs on the same machine.

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"
#include "tests/Recorder/SimClipLibrary.h"
#include "tests/Recorder/SimRecorder.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kResolution = 0x04;
constexpr int kClipFrames = 30;
constexpr int kGop = 10;
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kPacketOverhead = 4 + 12;

std::int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

VeskSim::SimRecorderState BenchState(std::size_t maxPayload) {
    VeskSim::SimRecorderState state;
    state.rtsp.digest = false;
    state.rtsp.paced = false;
    state.rtsp.logFrames = false;
    state.rtsp.width = kWidth;
    state.rtsp.height = kHeight;
    state.rtsp.resolution = kResolution;
    state.rtsp.clipFrames = kClipFrames;
    state.rtsp.gop = kGop;
    state.rtsp.maxPayload = maxPayload;
    return state;
}

// The bytes one pass over the clip takes on the connection.
std::int64_t ClipWireBytes(std::size_t maxPayload) {
    auto clip = VeskSim::SimClipLibrary::Get(kWidth, kHeight, kClipFrames, kGop);
    std::int64_t total = 0;
    for (const auto& frame : *clip) {
        std::size_t bytes = kHeaderBytes + frame.bytes.size();
        std::size_t packets = (bytes + maxPayload - 1) / maxPayload;
        total += static_cast<std::int64_t>(bytes + packets * kPacketOverhead);
    }
    return total;
}

// Counts frames, frees them and remembers the receive thread's CPU time at the latest frame.
class CountingObserver : public Vesk::NuvH264DvrStreamServiceObserver {
public:
    void OnStartedStream(Vesk::Result) override {}
    void OnStream(Vesk::Stream* frame, unsigned char, Vesk::Result) override {
        delete[] reinterpret_cast<unsigned char*>(frame);
        cpuNs = ThreadCpuNs();
        std::lock_guard<std::mutex> lock(mutex);
        ++frames;
        if (frames >= target)
            reached.notify_all();
    }
    void OnClientFull(unsigned char, unsigned char, unsigned long long) override {}
    void OnOverwrite(unsigned char, unsigned char, unsigned long long) override {}

    // Waits until count more frames came.
    bool WaitForMore(std::int64_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        target = frames + count;
        return reached.wait_for(lock, std::chrono::seconds(30), [&] { return frames >= target; });
    }

    std::atomic<std::int64_t> cpuNs{0};

private:
    std::mutex mutex;
    std::condition_variable reached;
    std::int64_t frames = 0;
    std::int64_t target = 0;
};

void BM_ReceivePath(benchmark::State& state) {
    const auto maxPayload = static_cast<std::size_t>(state.range(0));
    VeskSim::SimRecorder sim(BenchState(maxPayload));
    if (!sim.Start()) {
        state.SkipWithError("no simulated recorder");
        return;
    }
    Vesk::RtspInfo info;
    info.host = "127.0.0.1";
    info.rtspPort = std::to_string(sim.RtspPort());
    info.webPort = std::to_string(sim.HttpPort());
    info.user = "admin";
    info.password = "1234";
    info.model = 321;
    Vesk::NuvH264ResourceProperties store;
    store.SetRtspInfo(info);
    store.Create(info.model);
    CountingObserver observer;
    auto service = std::make_unique<Vesk::NuvH264DvrStreamService>(store);
    service->SetRtspInfo(info);
    service->SetObserver(&observer);
    if (service->PlayLiveStream(Vesk::MediaKey{1, 0}, 1, 0, 0, Vesk::DvrStreamModeSecond) != 0 ||
        !observer.WaitForMore(kClipFrames)) {
        state.SkipWithError("the stream did not play");
        return;
    }
    const std::int64_t cpuBefore = observer.cpuNs;
    for (auto _ : state) {
        if (!observer.WaitForMore(kClipFrames)) {
            state.SkipWithError("the stream stalled");
            break;
        }
    }
    const std::int64_t frames = state.iterations() * kClipFrames;
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(state.iterations() * ClipWireBytes(maxPayload));
    state.counters["rx_cpu_us_per_frame"] = static_cast<double>(observer.cpuNs - cpuBefore) / 1000.0 / frames;
    service.reset();
}

// A connection that has asked for the live stream by hand; then only reads.
class PlainClient {
public:
    explicit PlainClient(std::uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PlainClient() { close(fd); }

    bool Play() {
        const std::string uri = "rtsp://127.0.0.1/live";
        return ok && Ask("OPTIONS " + uri + " RTSP/1.0\r\nCSeq: 10\r\n\r\n") &&
               Ask("DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 11\r\n\r\n", true) &&
               Ask("SETUP " + uri + "/trackID=0 RTSP/1.0\r\nCSeq: 12\r\n"
                                    "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n") &&
               Ask("PLAY " + uri +
                   "?Live_video_channel_mask=0x00000001&Live_audio_channel_mask=0x00000000&Iframe_only=0"
                   "&Stream_index=2/ RTSP/1.0\r\nCSeq: 13\r\nSession: 5A1E0C01\r\n\r\n") &&
               Drop(12); // the control packet ahead of the frames
    }

    // The plain loop: large receives into one buffer until length bytes came.
    bool Drop(std::int64_t length) {
        while (length > 0) {
            ssize_t n = recv(fd, buffer.data(), std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(length)),
                             0);
            if (n <= 0)
                return false;
            length -= n;
        }
        return true;
    }

private:
    bool Ask(const std::string& request, bool body = false) {
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        std::string head;
        char c = 0;
        while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
            if (recv(fd, &c, 1, 0) != 1)
                return false;
            head += c;
        }
        std::size_t at = head.find("Content-Length: ");
        return !body || (at != std::string::npos && Drop(std::stoll(head.substr(at + 16))));
    }

    int fd = -1;
    bool ok = false;
    std::vector<char> buffer = std::vector<char>(256 * 1024);
};

void BM_PlainRead(benchmark::State& state) {
    const auto maxPayload = static_cast<std::size_t>(state.range(0));
    VeskSim::SimRecorder sim(BenchState(maxPayload));
    if (!sim.Start()) {
        state.SkipWithError("no simulated recorder");
        return;
    }
    const std::int64_t cycle = ClipWireBytes(maxPayload);
    PlainClient client(sim.RtspPort());
    if (!client.Play() || !client.Drop(cycle)) {
        state.SkipWithError("the stream did not play");
        return;
    }
    const std::int64_t cpuBefore = ThreadCpuNs();
    for (auto _ : state) {
        if (!client.Drop(cycle)) {
            state.SkipWithError("the stream stalled");
            break;
        }
    }
    const std::int64_t frames = state.iterations() * kClipFrames;
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(state.iterations() * cycle);
    state.counters["rx_cpu_us_per_frame"] = static_cast<double>(ThreadCpuNs() - cpuBefore) / 1000.0 / frames;
}

// Packets of a common network payload size, and packets that carry whole frames.
BENCHMARK(BM_ReceivePath)->Arg(1400)->Arg(60000)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainRead)->Arg(1400)->Arg(60000)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
