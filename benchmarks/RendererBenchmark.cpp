// The tile renderer under a live wall's load: 16 channels of 704 x 480 pictures, 30 per second each, pushed into a 4 x
// 4 wall of 1280 x 720 with the paint timer running. Needs a display: run it under tests/run-with-xvfb.
//
// BM_Wall reports the CPU time per second of wall time of the whole process (scaling on the producers' threads plus
// painting, the OpenGL driver's threads included) and its parts, the X server's CPU beside it, and the time from
// OnPushStream to the end of the paint that shows the picture (median and 99th percentile). Aims: under a quarter
// of one core; shown within two paint periods (about 60 ms). BM_Push is the cost of taking one picture.
#include "Client/Video/GLWidget.h"
#include "ProcStat.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kChannels = 16;
constexpr int kPicturesPerSecond = 30;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasuredMs = 10000;

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// CPU seconds of the X server that tests/run-with-xvfb started beside this process, or a negative value.
double XServerSeconds() {
    const pid_t server = BenchProc::XServer();
    return server < 0 ? -1 : BenchProc::StatSeconds("/proc/" + std::to_string(server) + "/stat");
}

Bytes Picture(int seed) {
    Bytes bytes(static_cast<size_t>(kWidth) * kHeight * 4);
    unsigned char* luma = bytes.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            luma[y * kWidth + x] = static_cast<unsigned char>(16 + (x + y + seed * 13) % 220);
    std::fill(luma + kWidth * kHeight, luma + kWidth * kHeight * 3 / 2, static_cast<unsigned char>(64 + seed * 8));
    return bytes;
}

stFrameInfo* Record(int device, int channel, long long stamp) {
    auto* record = new stFrameInfo{};
    record->deviceIndex = device;
    record->channel = channel;
    record->frameType = 3;
    record->status = 2;
    record->frameRate = kPicturesPerSecond;
    record->width = kWidth;
    record->height = kHeight;
    record->timeStamp = stamp;
    record->timeZone = -1;
    return record;
}

// Notes when each picture was pushed and, at the end of each paint, how long the pictures it showed waited.
class MeasuredWall : public GLWidget {
public:
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override {
        const Clock::time_point pushed = Clock::now();
        const int tile = frame->deviceIndex * m_channelsPerRecorder + frame->channel;
        GLWidget::OnPushStream(frame, picture);
        QMutexLocker lock(&frameMapLock);
        // Unless a paint took it meanwhile, the tile's pending picture is the one just pushed.
        if (pending[tile])
            m_pushed[tile] = {pending[tile].get(), pushed};
    }

    void SetChannelsPerRecorder(int channels) { m_channelsPerRecorder = channels; }

    void Measure(bool on) {
        m_measuring = on;
        if (on) {
            m_latencies.clear();
            m_paints = 0;
        }
    }
    std::vector<double>& Latencies() { return m_latencies; }
    int Paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override {
        std::vector<Clock::time_point> shown;
        {
            QMutexLocker lock(&frameMapLock);
            for (int tile = 0; tile < kMaxTiles; ++tile)
                if (pending[tile] && m_pushed[tile].picture == pending[tile].get())
                    shown.push_back(m_pushed[tile].at);
        }
        GLWidget::paintEvent(event);
        const Clock::time_point painted = Clock::now();
        if (!m_measuring)
            return;
        ++m_paints;
        for (const Clock::time_point& pushed : shown)
            m_latencies.push_back(std::chrono::duration<double, std::milli>(painted - pushed).count());
    }

private:
    struct Pushed {
        const DecodedStream* picture = nullptr;
        Clock::time_point at;
    };
    std::array<Pushed, kMaxTiles> m_pushed{}; // under the frame-map lock
    int m_channelsPerRecorder = kChannels;
    bool m_measuring = false;
    std::vector<double> m_latencies;
    int m_paints = 0;
};

double Percentile(std::vector<double>& values, double share) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// range(0): recorders, one producer thread each (as each recorder's live queue is), sharing the 16 channels.
void BM_Wall(benchmark::State& state) {
    const int recorders = static_cast<int>(state.range(0));
    const int perRecorder = kChannels / recorders;
    std::vector<Bytes> pictures;
    for (int channel = 0; channel < kChannels; ++channel)
        pictures.push_back(Picture(channel));

    MeasuredWall wall;
    wall.SetChannelsPerRecorder(perRecorder);
    wall.resize(1280, 720);
    wall.show();
    if (!QTest::qWaitForWindowExposed(&wall)) {
        state.SkipWithError("no display: run under tests/run-with-xvfb");
        return;
    }
    for (int device = 0; device < recorders; ++device) {
        QStringList titles;
        for (int channel = 0; channel < perRecorder; ++channel)
            titles << QString("Camera %1").arg(device * perRecorder + channel + 1);
        wall.SetCamTitle(device, titles);
        wall.SetDeviceConnectState(device, true);
    }
    wall.SetRenderLayout(4, 4, false);
    wall.SetStartVideo(true);

    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<int> pushes{0};
        std::vector<double> producerSeconds(recorders, 0);
        std::vector<std::thread> producers;
        for (int device = 0; device < recorders; ++device)
            producers.emplace_back([&, device] {
                // The recorder's channels in turn, each 30 times a second.
                const auto step = std::chrono::nanoseconds(1000000000LL / kPicturesPerSecond / perRecorder);
                const double cpuStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
                Clock::time_point next = Clock::now() + step * device / recorders;
                long long stamp = 13000000000000LL;
                for (long k = 0; !stop; ++k) {
                    std::this_thread::sleep_until(next);
                    next += step;
                    const int channel = static_cast<int>(k % perRecorder);
                    stamp += 1000 / kPicturesPerSecond / perRecorder;
                    wall.OnPushStream(Record(device, channel, stamp), pictures[device * perRecorder + channel].data());
                    ++pushes;
                }
                producerSeconds[device] = Seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
            });

        QEventLoop loop;
        QTimer::singleShot(kWarmUpMs, &loop, &QEventLoop::quit);
        loop.exec();

        wall.Measure(true);
        const int pushesBefore = pushes;
        const double wallStart = Seconds(CLOCK_MONOTONIC);
        const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double guiStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
        const double xStart = XServerSeconds();
        QTimer::singleShot(kMeasuredMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = Seconds(CLOCK_MONOTONIC) - wallStart;
        const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        const double gui = Seconds(CLOCK_THREAD_CPUTIME_ID) - guiStart;
        const double x = XServerSeconds() - xStart;
        const int pushed = pushes - pushesBefore;
        wall.Measure(false);

        stop = true;
        for (auto& producer : producers)
            producer.join();
        // The producers ran through warm-up as well: take their share of the measured time only.
        double scaling = 0;
        const double producerSpan = elapsed + kWarmUpMs / 1000.0;
        for (double seconds : producerSeconds)
            scaling += seconds * elapsed / producerSpan;

        std::vector<double>& latencies = wall.Latencies();
        state.counters["cpu_cores"] = cpu / elapsed;
        state.counters["scale_cores"] = scaling / elapsed;
        state.counters["paint_gui_cores"] = gui / elapsed;
        state.counters["gl_other_cores"] = (cpu - scaling - gui) / elapsed;
        state.counters["xserver_cores"] = xStart < 0 ? -1 : x / elapsed;
        state.counters["pushed_per_s"] = pushed / elapsed;
        state.counters["shown_per_s"] = latencies.size() / elapsed;
        state.counters["paints_per_s"] = wall.Paints() / elapsed;
        state.counters["latency_median_ms"] = Percentile(latencies, 0.5);
        state.counters["latency_p99_ms"] = Percentile(latencies, 0.99);
        state.counters["latency_max_ms"] = latencies.empty() ? -1 : latencies.back();
    }
}
BENCHMARK(BM_Wall)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One picture taken into a tile of a 4 x 4 wall of 1280 x 720: scaling to 319 x 178 BGRA, the time text and the
// hand-over to the paint.
void BM_Push(benchmark::State& state) {
    MeasuredWall wall;
    wall.resize(1280, 720);
    wall.SetCamTitle(0, QStringList{"Camera 1"});
    wall.SetRenderLayout(4, 4, false);
    wall.SetStartVideo(true);
    const Bytes picture = Picture(1);
    long long stamp = 13000000000000LL;
    for (auto _ : state)
        wall.OnPushStream(Record(0, 0, stamp += 33), const_cast<unsigned char*>(picture.data()));
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Push)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
