// The live wall end to end: simulated recorders (sim-recorder processes on 127.0.0.1) stream H.264 to back-end
// adapters bound to the real plug-in of the bundle, whose live queues decode into the wall. Needs a display: run it
// by hand under tests/run-with-xvfb, in a Release build.
//
// Cases: "d1" two recorders of 16 cameras at 704 x 480, "hd" one recorder of 16 cameras at 1920 x 1080, both 30
// pictures per second into a 6 x 6 wall of 1920 x 1080. Over a steady window (60 s by default) it reports the
// process's CPU in cores and per thread role, its resident memory (first, last, highest, and one sample a minute),
// pictures painted per second per tile, pictures dropped (arrived in the window but never painted) per stage, and
// for every frame that arrives the time until the end of the paint that shows its picture or a newer one of its tile:
// from its arrival at the adapter and from the socket read of its last bytes. After the window
// it measures the least the same work costs: plain libavcodec decoding and swscale scaling of the same clip at the
// same rates, one thread per stream. Aims: "d1" median under 50 ms, p99 under 100 ms, at least 29.5 paints per
// tile a second, nothing lost before the wall, queue workers within 1.2 x the limit per picture pushed; "hd" at least
// 29 paints per tile a second, nothing lost before the wall, p99 under 150 ms; memory flat (under 2 MiB over 5 minutes
// after a 30 s warm-up: --warmup 30 --seconds 300). Run it on an otherwise idle machine and note the load.
//
// Usage: bench_LiveWall [--case d1|hd] [--seconds N] [--warmup N]   (both cases when no case is given)

#include "Client/Backend/BackendAdapter.h"
#include "Client/Video/FrameDrops.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Client/Video/GLWidget.h"
#include "Client/Video/LiveMediaClient.h"
#include "Client/Video/NuvDecode.h"
#include "DecodeScaleLimit.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "ProcStat.h"
#include "SocketReadStamps.h"
#include "tests/Recorder/SimRecorderProcess.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using BenchProc::StatSeconds;
using BenchProc::XServer;

using Clock = std::chrono::steady_clock;

constexpr int kCameras = 16;
constexpr int kMaxRecorders = 2;
constexpr int kStreamPath = 1; // the stream for a wall of many tiles
constexpr int kRing = 256;     // arrivals kept per channel, far more than a queue holds
constexpr auto kConnectWait = std::chrono::seconds(60);
constexpr int kDrainMs = 1500; // after the window, for pictures that arrived at its end
constexpr int kRate = 30;      // pictures a second of every camera
constexpr int kLimitSeconds = 15;

struct Case {
    const char* name;
    int recorders;
    const char* size;
};
constexpr Case kCases[] = {{"d1", 2, "704x480"}, {"hd", 1, "1920x1080"}};

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double ProcessSeconds(pid_t pid) {
    return StatSeconds("/proc/" + std::to_string(pid) + "/stat");
}

// CPU seconds of each thread of this process, by thread id, with the thread's name.
std::map<long, std::pair<std::string, double>> ThreadSeconds() {
    std::map<long, std::pair<std::string, double>> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const long tid = std::atol(entry->d_name);
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        threads[tid] = {name, StatSeconds(std::string("/proc/self/task/") + entry->d_name + "/stat")};
    }
    closedir(tasks);
    return threads;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Percentile(std::vector<double>& values, double share) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// What the run notes, shared by the plug-in's reply threads, the live queues' threads and the GUI thread.
// Every frame that arrives in the window counts: its latency runs until a paint shows its picture or a newer one of
// its tile (a picture dropped on the way is superseded by the next one shown), so that what the queues or the wall
// throw away counts as the wait the viewer sees. Two clocks start it: the arrival at the adapter (on the plug-in's
// reply thread) and the read of the frame's last bytes off the socket.
class Measurements {
public:
    struct Arrival {
        long long stamp = 0; // the frame's engine time
        long long at = 0;    // steady nanoseconds
        long long read = 0;  // steady nanoseconds of its socket read, 0 when not known
        long long seq = -1;  // its place among its channel's arrivals
    };

    void Arrived(int device, int channel, long long stamp, long long read) {
        const long long at = Now();
        Channel& ring = m_channels[device][channel];
        {
            std::lock_guard<std::mutex> lock(ring.mutex);
            ring.arrivals[ring.next % kRing] = {stamp, at, read, ring.next};
            ++ring.next;
        }
        if (InWindow(at)) {
            ++m_arrived[device * kCameras + channel];
            if (read > 0)
                ++m_readKnown;
        }
    }
    // The arrival of the picture of that stamp; seq -1 when it is not known.
    Arrival ArrivalOf(int device, int channel, long long stamp) {
        Channel& ring = m_channels[device][channel];
        std::lock_guard<std::mutex> lock(ring.mutex);
        for (long long k = 1; k <= kRing && k <= ring.next; ++k) {
            const Arrival& arrival = ring.arrivals[(ring.next - k) % kRing];
            if (arrival.stamp == stamp)
                return arrival;
        }
        return {};
    }
    void Pushed(long long arrival) {
        if (InWindow(arrival))
            ++m_pushed;
    }
    // A push by a queue worker that ended now.
    void PushEnded() {
        if (InWindow(Now()))
            ++m_pushesInWindow;
    }
    void Painted(long long at) {
        if (InWindow(at))
            ++m_paints;
    }
    // A paint showed the picture of `arrival` in the tile of (device, channel): it and every earlier arrival of the
    // channel still waiting are done. GUI thread.
    void Shown(int device, int channel, const Arrival& arrival, long long painted) {
        if (InWindow(arrival.at)) {
            ++m_shown[device * kCameras + channel];
            m_shownLatencies.push_back((painted - arrival.at) / 1e6);
        }
        Channel& ring = m_channels[device][channel];
        std::lock_guard<std::mutex> lock(ring.mutex);
        long long seq = std::max(ring.done, ring.next - kRing);
        m_overrun += static_cast<long>(seq - ring.done);
        for (; seq <= arrival.seq && seq < ring.next; ++seq) {
            const Arrival& waiting = ring.arrivals[seq % kRing];
            if (!InWindow(waiting.at))
                continue;
            m_latencies.push_back((painted - waiting.at) / 1e6);
            if (waiting.read > 0)
                m_readLatencies.push_back((painted - waiting.read) / 1e6);
        }
        ring.done = std::max(ring.done, seq);
    }
    // Arrivals of the window that no paint has settled yet.
    long Unsettled() {
        long unsettled = 0;
        for (auto& device : m_channels)
            for (Channel& ring : device) {
                std::lock_guard<std::mutex> lock(ring.mutex);
                for (long long seq = std::max(ring.done, ring.next - kRing); seq < ring.next; ++seq)
                    if (InWindow(ring.arrivals[seq % kRing].at))
                        ++unsettled;
            }
        return unsettled;
    }
    // Room for the latencies of a window, taken before the memory samples start so that the benchmark's own
    // bookkeeping does not read as the program's growth. The room is written once: a reserved array this large is
    // mapped untouched, and its pages would become resident one by one as the window fills it (about 0.5 MiB a
    // minute in d1).
    void Reserve(size_t pictures) {
        for (auto* latencies : {&m_shownLatencies, &m_latencies, &m_readLatencies}) {
            latencies->assign(pictures, 0.0);
            latencies->clear();
        }
    }
    void OpenWindow() {
        for (auto& count : m_arrived)
            count = 0;
        for (auto& count : m_shown)
            count = 0;
        m_shownLatencies.clear();
        m_latencies.clear();
        m_readLatencies.clear();
        m_pushed = 0;
        m_pushesInWindow = 0;
        m_paints = 0;
        m_readKnown = 0;
        m_overrun = 0;
        m_windowEnd = std::numeric_limits<long long>::max();
        m_windowStart = Now();
    }
    void CloseWindow() { m_windowEnd = Now(); }
    // When the plug-in read the frame off the socket, 0 when not known. A recorder's stream socket is told by its
    // peer port, learnt from the first frame found under one port only.
    long long ReadOf(int device, int channel, long long stamp) {
        std::lock_guard<std::mutex> lock(m_portMutex);
        if (m_ports[device] != 0)
            return SocketReadStamps::ReadAt(m_ports[device], channel, stamp);
        int ports[4];
        const int count = std::min(SocketReadStamps::Ports(ports, 4), 4);
        int found = 0, hits = 0;
        long long read = 0;
        for (int i = 0; i < count; ++i) {
            if (std::find(m_ports.begin(), m_ports.end(), ports[i]) != m_ports.end())
                continue;
            if (const long long at = SocketReadStamps::ReadAt(ports[i], channel, stamp)) {
                ++hits;
                found = ports[i];
                read = at;
            }
        }
        if (hits != 1)
            return 0;
        m_ports[device] = found;
        return read;
    }
    bool InWindow(long long at) const { return at >= m_windowStart && at < m_windowEnd; }

    int Arrived(int tile) const { return m_arrived[tile]; }
    int Shown(int tile) const { return m_shown[tile]; }
    // GUI thread: the latencies of the pictures shown, of every arrival from its arrival, and from its socket read.
    std::vector<double>& ShownLatencies() { return m_shownLatencies; }
    std::vector<double>& Latencies() { return m_latencies; }
    std::vector<double>& ReadLatencies() { return m_readLatencies; }
    long PushedCount() const { return m_pushed; }
    long PushesInWindow() const { return m_pushesInWindow; }
    long Paints() const { return m_paints; }
    long ReadKnown() const { return m_readKnown; }
    long Overrun() const { return m_overrun; }

private:
    struct Channel {
        std::mutex mutex;
        std::array<Arrival, kRing> arrivals{};
        long long next = 0; // seq of the next arrival
        long long done = 0; // seq of the first arrival no paint has settled
    };
    std::array<std::array<Channel, kCameras>, kMaxRecorders> m_channels;
    std::array<std::atomic<int>, kMaxRecorders * kCameras> m_arrived{};
    std::array<std::atomic<int>, kMaxRecorders * kCameras> m_shown{};
    std::atomic<long long> m_windowStart{std::numeric_limits<long long>::max()};
    std::atomic<long long> m_windowEnd{std::numeric_limits<long long>::max()};
    std::vector<double> m_shownLatencies;
    std::vector<double> m_latencies;
    std::vector<double> m_readLatencies;
    std::atomic<long> m_pushed{0};
    std::atomic<long> m_pushesInWindow{0};
    std::atomic<long> m_paints{0};
    std::atomic<long> m_readKnown{0};
    long m_overrun = 0; // GUI thread: arrivals overwritten in their ring before a paint settled them
    std::mutex m_portMutex;
    std::array<int, kMaxRecorders> m_ports{}; // each recorder's stream socket's peer port, 0 until known
};

// The adapter, noting each video frame's arrival before handing it on.
class MeasuredAdapter : public BackendAdapter {
public:
    MeasuredAdapter(Measurements& measurements) : BackendAdapter(VESK_PLUGIN_DIR "/"), m_measurements(measurements) {}

    // Called on the GUI thread once the resource list is in, before streams start.
    void TakeSources() {
        DeviceInfo info;
        getDeviceInfo(info);
        std::map<Vesk::Guid, int> sources;
        int channel = 0;
        for (const Vesk::ResourceVideoIn& input : info.videoIns)
            sources.emplace(input.Id, channel++);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sources = sources;
    }

    int OnBackendAdapterReplyMsg(Vesk::FrontendAdapter& adapter, Vesk::ComMsgHdr* message) override {
        if (message && message->MsgId == Vesk::MsgIdStream)
            if (auto* frame = dynamic_cast<Vesk::ComMsgStream*>(message))
                if (const Vesk::Stream* record = FrameQueueHelper::Record(frame);
                    record && record->State == Vesk::StreamStateFrame &&
                    record->MediaKind == Vesk::StreamMediaKindVideo) {
                    int channel = -1;
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        auto found = m_sources.find(record->SourceId);
                        if (found != m_sources.end())
                            channel = found->second;
                    }
                    if (channel >= 0 && channel < kCameras)
                        m_measurements.Arrived(deviceIdx, channel, record->Time,
                                               m_measurements.ReadOf(deviceIdx, channel, record->Time));
                }
        return BackendAdapter::OnBackendAdapterReplyMsg(adapter, message);
    }

private:
    Measurements& m_measurements;
    std::mutex m_mutex;
    std::map<Vesk::Guid, int> m_sources;
};

// The wall, noting for each pending picture when its frame arrived and, at the end of each paint, which it showed.
class MeasuredWall : public GLWidget {
public:
    explicit MeasuredWall(Measurements& measurements) : m_measurements(measurements) {}

    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override {
        const int device = frame->deviceIndex, channel = frame->channel;
        const bool measured = device >= 0 && device < kMaxRecorders && channel >= 0 && channel < kCameras;
        const Measurements::Arrival arrival =
            measured ? m_measurements.ArrivalOf(device, channel, frame->timeStamp) : Measurements::Arrival{};
        const int tile = device * kCameras + channel;
        const long long begun = Now();
        const double cpuBegun = Seconds(CLOCK_THREAD_CPUTIME_ID);
        GLWidget::OnPushStream(frame, picture);
        pushNs += Now() - begun;
        pushCpuNs += static_cast<long long>((Seconds(CLOCK_THREAD_CPUTIME_ID) - cpuBegun) * 1e9);
        ++pushes;
        m_measurements.PushEnded();
        if (arrival.seq < 0)
            return;
        m_measurements.Pushed(arrival.at);
        QMutexLocker lock(&frameMapLock);
        // Unless a paint took it meanwhile, the tile's pending picture is the one just pushed.
        if (pending[tile])
            m_pushed[tile] = {pending[tile].get(), device, channel, arrival};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        std::vector<Pushed> shown;
        {
            QMutexLocker lock(&frameMapLock);
            for (int tile = 0; tile < kMaxTiles; ++tile)
                if (pending[tile] && m_pushed[tile].picture == pending[tile].get())
                    shown.push_back(m_pushed[tile]);
        }
        const bool pictures = !gridRepaint && !titleRepaint && !blankRepaint;
        GLWidget::paintEvent(event);
        if (!pictures)
            return;
        const long long painted = Now();
        m_measurements.Painted(painted);
        for (const Pushed& picture : shown)
            m_measurements.Shown(picture.device, picture.channel, picture.arrival, painted);
    }

public:
    // Every push: how many, their time and their CPU time (the difference is waiting for locks or a processor).
    std::atomic<long long> pushes{0};
    std::atomic<long long> pushNs{0};
    std::atomic<long long> pushCpuNs{0};
    // Picture arrays the wall holds between paints (pending and kept spare) and their bytes; one more per tile may be
    // in a worker's hands. GUI thread, between paints.
    std::pair<int, size_t> HeldArrays() {
        QMutexLocker lock(&frameMapLock);
        std::pair<int, size_t> held{0, 0};
        for (int tile = 0; tile < kMaxTiles; ++tile) {
            for (const auto& spare : spares[tile])
                held = {held.first + 1, held.second + spare->capacity};
            if (pending[tile])
                held = {held.first + 1, held.second + pending[tile]->capacity};
        }
        return held;
    }
    // The tile size pictures of this size are scaled to.
    void ScaledSize(int width, int height, int& dw, int& dh) {
        const QRect rect = tileRects[0];
        scaledSize(rect.right() + 1 - rect.left(), rect.bottom() + 1 - rect.top(), width, height, dw, dh);
        dw += dw & 1;
    }

private:
    struct Pushed {
        const DecodedStream* picture = nullptr;
        int device = 0;
        int channel = 0;
        Measurements::Arrival arrival;
    };
    Measurements& m_measurements;
    std::array<Pushed, kMaxTiles> m_pushed{}; // under the frame-map lock
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What the frame road dropped so far, per stage: the live queues' reasons, then the wall's replaced pictures.
struct Drops {
    std::array<quint64, FrameDrops::kReasons> queues{};
    quint64 replaced = 0;
};

template <class Adapters> Drops ReadDrops(const Adapters& adapters, const GLWidget& wall) {
    Drops drops;
    for (const auto& adapter : adapters)
        for (int reason = 0; reason < FrameDrops::kReasons; ++reason)
            drops.queues[reason] += adapter->getLiveQueue()->drops().Read(static_cast<FrameDrops::Reason>(reason));
    drops.replaced = wall.GetReplacedPictures();
    return drops;
}

// Cores per role of the process's threads over the window, by thread name: the live queues' workers, the playback
// queues' (idle here), the GUI thread (with Qt's X event reader), the OpenGL driver's threads, and the rest (the
// plug-in's threads, which go unnamed).
void PrintRoles(const std::map<long, std::pair<std::string, double>>& start,
                const std::map<long, std::pair<std::string, double>>& end, double elapsed) {
    std::map<std::string, std::pair<int, double>> roles;
    const long main = getpid();
    for (const auto& [tid, thread] : end) {
        auto before = start.find(tid);
        const double seconds = thread.second - (before == start.end() ? 0 : before->second.second);
        const std::string& name = thread.first;
        std::string role = "plug-in and others";
        if (name == "LiveQueue")
            role = "queue workers";
        else if (name == "PlaybackQueue")
            role = "playback workers (idle)";
        else if (tid == main || name == "QXcbEventQueue")
            role = "gui";
        else if (name.rfind("llvmpipe", 0) == 0)
            role = "gl driver";
        auto& entry = roles[role];
        ++entry.first;
        entry.second += seconds;
    }
    std::printf("cores_by_role    ");
    for (const auto& [role, entry] : roles)
        std::printf(" %s %.3f (%d threads);", role.c_str(), entry.second / elapsed, entry.first);
    std::printf("\n");
}

bool RunCase(const Case& run, int warmUpSeconds, int windowSeconds) {
    std::printf("== %s: %d recorder(s) x %d cameras at %s, 30 pictures/s, 6 x 6 wall of 1920 x 1080\n", run.name,
                run.recorders, kCameras, run.size);
    std::fflush(stdout);
    Measurements measurements;
    std::vector<std::unique_ptr<VeskSim::SimRecorderProcess>> recorders;
    for (int device = 0; device < run.recorders; ++device) {
        recorders.push_back(std::make_unique<VeskSim::SimRecorderProcess>());
        if (!recorders.back()->Start(VESK_SIM_RECORDER,
                                     {"--cameras", std::to_string(kCameras), "--size", run.size, "0"})) {
            std::fprintf(stderr, "sim-recorder did not start (%s)\n", VESK_SIM_RECORDER);
            return false;
        }
    }

    MeasuredWall wall(measurements);
    wall.SetMode(0);
    wall.resize(1920, 1080);
    wall.show();
    if (!QTest::qWaitForWindowExposed(&wall)) {
        std::fprintf(stderr, "no display: run under tests/run-with-xvfb\n");
        return false;
    }

    std::vector<std::unique_ptr<MeasuredAdapter>> adapters;
    for (int device = 0; device < run.recorders; ++device) {
        auto adapter = std::make_unique<MeasuredAdapter>(measurements);
        adapter->deviceIdx = device;
        adapter->host = "127.0.0.1";
        adapter->httpPort = recorders[device]->HttpPort();
        adapter->userId = "admin";
        adapter->password = "1234";
        adapter->deviceName = QString("Recorder %1").arg(device + 1);
        adapter->getLiveQueue()->setSink(&wall);
        std::atomic<int> connected{-1};
        std::atomic<int> resources{-1};
        QObject::connect(
            adapter.get(), &BackendAdapter::OnConnectResult, &wall, [&](int, int result) { connected = result; },
            Qt::QueuedConnection);
        QObject::connect(
            adapter.get(), &BackendAdapter::OnGetResourceSucess, &wall,
            [&](int, bool success) { resources = success ? 1 : 0; }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(adapter.get(), "ConncectSlot", Qt::QueuedConnection);
        if (!WaitUntil([&] { return connected >= 0 && resources >= 0; }, kConnectWait) || connected != 0 ||
            resources != 1) {
            std::fprintf(stderr, "recorder %d did not connect (%d, %d)\n", device, connected.load(), resources.load());
            return false;
        }
        QObject::disconnect(adapter.get(), nullptr, &wall, nullptr);
        adapter->TakeSources();
        QStringList titles;
        for (int channel = 0; channel < kCameras; ++channel)
            titles << QString("R%1 CAM %2").arg(device + 1).arg(channel + 1);
        wall.SetCamTitle(device, titles);
        wall.SetDeviceConnectState(device, true);
        adapters.push_back(std::move(adapter));
    }
    wall.SetRenderLayout(6, 6, false);
    wall.SetStartVideo(true);
    for (auto& adapter : adapters) {
        QMetaObject::invokeMethod(adapter.get(), "ReqSetVideoChannelMask", Qt::QueuedConnection, Q_ARG(long, 0xFFFF));
        QMetaObject::invokeMethod(adapter.get(), "PlayLive", Qt::QueuedConnection, Q_ARG(long, 0xFFFF),
                                  Q_ARG(int, kStreamPath));
    }
    RunEvents(warmUpSeconds * 1000);

    const pid_t xServer = XServer();
    std::vector<long> resident;
    resident.reserve(static_cast<size_t>(windowSeconds) + 8);
    std::vector<int> held;
    held.reserve(static_cast<size_t>(windowSeconds) + 8);
    // Every picture of the window and a quarter more.
    measurements.Reserve(static_cast<size_t>(run.recorders) * kCameras * kRate * windowSeconds * 5 / 4);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        resident.push_back(ResidentKiB());
        held.push_back(wall.HeldArrays().first);
    });
    sampler.start(1000);
    resident.push_back(ResidentKiB());
    const std::pair<int, size_t> heldStart = wall.HeldArrays();
    held.push_back(heldStart.first);
    const struct mallinfo2 heapStart = mallinfo2();
    double recordersStart = 0;
    for (auto& recorder : recorders)
        recordersStart += ProcessSeconds(recorder->Pid());
    const double xStart = xServer > 0 ? ProcessSeconds(xServer) : -1;
    const auto threadsStart = ThreadSeconds();
    const Drops dropsStart = ReadDrops(adapters, wall);
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double guiStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double wallStart = Seconds(CLOCK_MONOTONIC);
    measurements.OpenWindow();
    RunEvents(windowSeconds * 1000);
    measurements.CloseWindow();
    const double elapsed = Seconds(CLOCK_MONOTONIC) - wallStart;
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    const double gui = Seconds(CLOCK_THREAD_CPUTIME_ID) - guiStart;
    const double x = xServer > 0 ? ProcessSeconds(xServer) - xStart : -1;
    const auto threadsEnd = ThreadSeconds();
    const Drops dropsEnd = ReadDrops(adapters, wall);
    double recordersCpu = -recordersStart;
    for (auto& recorder : recorders)
        recordersCpu += ProcessSeconds(recorder->Pid());
    resident.push_back(ResidentKiB());
    const std::pair<int, size_t> heldEnd = wall.HeldArrays();
    held.push_back(heldEnd.first);
    const struct mallinfo2 heapEnd = mallinfo2();
    sampler.stop();
    RunEvents(kDrainMs);

    for (auto& adapter : adapters)
        QMetaObject::invokeMethod(adapter.get(), "StopStreaming", Qt::QueuedConnection);
    wall.SetStartVideo(false);
    RunEvents(kDrainMs);

    // The least the same work costs, measured while the program's streams stand still.
    int width = 0, height = 0;
    std::sscanf(run.size, "%dx%d", &width, &height);
    int scaledWidth = 0, scaledHeight = 0;
    wall.ScaledSize(width, height, scaledWidth, scaledHeight);
    const DecodeScaleLimit::Cores limit = DecodeScaleLimit::Measure(width, height, run.recorders * kCameras, kRate,
                                                                    scaledWidth, scaledHeight, kLimitSeconds);

    const int tiles = run.recorders * kCameras;
    std::vector<double> perTile;
    long arrived = 0, shown = 0;
    for (int tile = 0; tile < tiles; ++tile) {
        arrived += measurements.Arrived(tile);
        shown += measurements.Shown(tile);
        perTile.push_back(measurements.Shown(tile) / elapsed);
    }
    // Each figure: median, p99 and the largest.
    auto figures = [](std::vector<double>& values) {
        const double median = Percentile(values, 0.5), p99 = Percentile(values, 0.99);
        return std::array<double, 3>{median, p99, values.empty() ? -1 : values.back()};
    };
    const std::array<double, 3> everyArrival = figures(measurements.Latencies());
    const std::array<double, 3> fromRead = figures(measurements.ReadLatencies());
    const std::array<double, 3> shownOnly = figures(measurements.ShownLatencies());
    const long unsettled = measurements.Unsettled();
    const double slowestTile = *std::min_element(perTile.begin(), perTile.end());
    const double meanTile = shown / elapsed / tiles;
    const long highest = *std::max_element(resident.begin(), resident.end());
    const long lowest = *std::min_element(resident.begin(), resident.end());

    std::printf("window            %.1f s\n", elapsed);
    std::printf("cpu_cores         %.3f   (gui thread %.3f; X server %.3f; recorders %.3f, not counted)\n",
                cpu / elapsed, gui / elapsed, x / elapsed, recordersCpu / elapsed);
    std::printf("rss_mib           first %.1f  last %.1f  lowest %.1f  highest %.1f  growth %.1f\n",
                resident.front() / 1024.0, resident.back() / 1024.0, lowest / 1024.0, highest / 1024.0,
                (resident.back() - resident.front()) / 1024.0);
    std::printf("rss_by_minute    ");
    for (size_t second = 0; second < resident.size(); second += 60)
        std::printf(" %.1f", resident[second] / 1024.0);
    std::printf("\n");
    std::printf("wall_arrays       %d (%.1f MiB) -> %d (%.1f MiB), most %d; by minute", heldStart.first,
                heldStart.second / 1048576.0, heldEnd.first, heldEnd.second / 1048576.0,
                *std::max_element(held.begin(), held.end()));
    for (size_t second = 0; second < held.size(); second += 60)
        std::printf(" %d", held[second]);
    std::printf("\n");
    std::printf("heap_mib          in use %.1f -> %.1f, arenas %.1f -> %.1f, free in arenas %.1f -> %.1f\n",
                (heapStart.uordblks + heapStart.hblkhd) / 1048576.0, (heapEnd.uordblks + heapEnd.hblkhd) / 1048576.0,
                heapStart.arena / 1048576.0, heapEnd.arena / 1048576.0, heapStart.fordblks / 1048576.0,
                heapEnd.fordblks / 1048576.0);
    std::printf("painted_per_tile  mean %.2f/s  slowest tile %.2f/s\n", meanTile, slowestTile);
    std::printf("arrived %ld  painted %ld  dropped %ld (%.2f%%): before the wall %ld, replaced in the wall %ld\n",
                arrived, shown, arrived - shown, arrived ? 100.0 * (arrived - shown) / arrived : 0.0,
                arrived - measurements.PushedCount(), measurements.PushedCount() - shown);
    std::printf("drops_by_stage    not in the source map %llu, before the first key frame %llu, flushed %llu, "
                "cleared %llu, failed to decode %llu, replaced in the wall before its paint %llu\n",
                dropsEnd.queues[FrameDrops::UnknownSource] - dropsStart.queues[FrameDrops::UnknownSource],
                dropsEnd.queues[FrameDrops::BeforeKeyFrame] - dropsStart.queues[FrameDrops::BeforeKeyFrame],
                dropsEnd.queues[FrameDrops::Flushed] - dropsStart.queues[FrameDrops::Flushed],
                dropsEnd.queues[FrameDrops::Cleared] - dropsStart.queues[FrameDrops::Cleared],
                dropsEnd.queues[FrameDrops::DecodeFailed] - dropsStart.queues[FrameDrops::DecodeFailed],
                dropsEnd.replaced - dropsStart.replaced);
    const long long pushes = std::max(1LL, wall.pushes.load());
    std::printf("push_ms           %.3f each, of which cpu %.3f (since the start)\n", wall.pushNs / 1e6 / pushes,
                wall.pushCpuNs / 1e6 / pushes);
    std::printf("wall_paints       %.1f/s\n", measurements.Paints() / elapsed);
    std::printf("arrival_to_paint  median %.1f ms  p99 %.1f ms  max %.1f ms  (every arrival until a paint shows it or "
                "a newer picture of its tile: %zu settled, %ld not settled by the end, %ld lost from the record)\n",
                everyArrival[0], everyArrival[1], everyArrival[2], measurements.Latencies().size(), unsettled,
                measurements.Overrun());
    std::printf("read_to_paint     median %.1f ms  p99 %.1f ms  max %.1f ms  (from the socket read of the frame's last "
                "bytes; %ld of %ld arrivals had their read found)\n",
                fromRead[0], fromRead[1], fromRead[2], measurements.ReadKnown(), arrived);
    std::printf("shown_only        median %.1f ms  p99 %.1f ms  max %.1f ms  (arrival to paint of the pictures shown "
                "only)\n",
                shownOnly[0], shownOnly[1], shownOnly[2]);
    PrintRoles(threadsStart, threadsEnd, elapsed);
    // The busiest threads by name (the live queues, the plug-in's threads, the GUI thread, the GL driver's).
    std::map<std::string, std::pair<int, double>> byName;
    for (const auto& [tid, thread] : threadsEnd) {
        auto before = threadsStart.find(tid);
        auto& entry = byName[thread.first];
        ++entry.first;
        entry.second += thread.second - (before == threadsStart.end() ? 0 : before->second.second);
    }
    std::printf("threads          ");
    for (const auto& [name, entry] : byName)
        if (entry.second / elapsed >= 0.005)
            std::printf(" %s x%d %.3f;", name.c_str(), entry.first, entry.second / elapsed);
    std::printf("\n");
    double workers = 0;
    for (const auto& [name, entry] : byName)
        if (name == "LiveQueue")
            workers += entry.second / elapsed;
    const double limitCores = limit.decode + limit.scale;
    std::printf("limit_cores       %.3f: decode %.3f + scale %.3f (%d streams of %s at %d/s, scaled to %dx%d; %ld "
                "pictures in %d s)\n",
                limitCores, limit.decode, limit.scale, run.recorders * kCameras, run.size, kRate, scaledWidth,
                scaledHeight, limit.pictures, kLimitSeconds);
    std::printf("program_vs_limit  queue workers %.3f = %.2fx the limit; whole process %.3f = %.2fx\n", workers,
                limitCores > 0 ? workers / limitCores : 0.0, cpu / elapsed,
                limitCores > 0 ? cpu / elapsed / limitCores : 0.0);
    // Per picture: frames dropped before decoding cost the workers nothing, so the cores alone flatter them.
    const long pushedInWindow = measurements.PushesInWindow();
    const double workerMsPerPicture = pushedInWindow > 0 ? workers * elapsed * 1000 / pushedInWindow : 0.0;
    const double limitMsPerPicture = limit.pictures > 0 ? limitCores * limit.seconds * 1000 / limit.pictures : 0.0;
    std::printf("per_picture       queue workers %.3f ms cpu per picture pushed (%ld pushed) = %.2fx the limit's %.3f "
                "ms\n",
                workerMsPerPicture, pushedInWindow,
                limitMsPerPicture > 0 ? workerMsPerPicture / limitMsPerPicture : 0.0, limitMsPerPicture);
    std::fflush(stdout);

    // The adapters first (they end their queues), then the recorders, then the wall.
    adapters.clear();
    recorders.clear();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication application(argc, argv);
    nuv_decode_init();
    const char* only = nullptr;
    int seconds = 60, warmUp = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--case") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--warmup") == 0)
            warmUp = std::max(1, std::atoi(argv[i + 1]));
    }
    bool ok = true;
    for (const Case& run : kCases)
        if (!only || std::strcmp(only, run.name) == 0)
            ok = RunCase(run, warmUp, seconds) && ok;
    return ok ? 0 : 1;
}
