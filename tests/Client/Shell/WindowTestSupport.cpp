/*
 * Supports tests that run the whole MainWindow against a simulated recorder. The fixture starts
 * the simulator, writes one group and one device pointing at it into the address book, then builds
 * and shows the window; tear-down requires that no thread outlives the window. Picture checks
 * decode the simulator's clip to learn the range of mean colours over its frames' middles. They
 * then poll a video wall until each camera tile's middle falls within that range, widened by 12.
 * WaitUntil is the polling loop used throughout, and it keeps processing Qt events while a test
 * waits.
 */
#include "tests/Client/Shell/WindowTestSupport.h"

#include "Client/Backend/BackendAdapter.h"
#include "Client/Book/DataBaseManager.h"
#include "Client/Management/DvrListTreeWidget.h"
#include "Client/Shell/DvrListTreeItem.h"
#include "Client/Video/GLWidget.h"
#include "tests/Client/Video/StockDecoder.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"
#include "tests/Recorder/SimClipLibrary.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidgetItem>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <map>
#include <thread>

namespace WindowTest {

namespace {

// The window makes its video walls in the turn after its first paint.
bool WaitForWalls(const MainWindow& window) {
    // Polling is needed because the walls appear only after the event loop has run; WaitUntil's
    // default limit applies.
    return WaitUntil([&] { return window.findChild<GLWidget*>(QStringLiteral("liveView")) != nullptr; });
}

// Qt's event thread and the OpenGL driver's threads start with the first window and its walls and stay for the life
// of the process: one window built, shown and taken down before the tests lets each test count only its own.
class WarmUp : public ::testing::Environment {
public:
    // Each failure returns quietly; the tests that follow repeat these steps and report any
    // failure themselves.
    void SetUp() override {
        ScopedHome home;
        ScopedMemoryStore credentials;
        MainWindow window(nullptr);
        if (!window.Initialize())
            return;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !WaitForWalls(window))
            return;
        window.hide();
        window.Finalize();
    }
};

::testing::Environment* const kWarmUp = ::testing::AddGlobalTestEnvironment(new WarmUp);

} // namespace

// Events are processed for up to 20 ms before each check so the signals and timers the condition
// depends on can fire; because the deadline is tested after the condition, even a zero limit
// checks once.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = DeviceTest::Clock::now() + limit;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        if (DeviceTest::Clock::now() >= deadline)
            return false;
        QThread::msleep(5);
    }
}

// Averages blue, green and red, in that order, over the central half of picture in each direction,
// e.g. a 320×240 picture gives a 160×120 block starting 80, 60 in. The loops use QRect's inclusive
// right and bottom, and an empty block yields zeros instead of dividing by zero.
Means MiddleMeans(const QImage& wall, const QRect& picture) {
    const QRect middle(picture.left() + picture.width() / 4, picture.top() + picture.height() / 4, picture.width() / 2,
                       picture.height() / 2);
    Means sums{0, 0, 0};
    int count = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb pixel = wall.pixel(x, y);
            sums[0] += qBlue(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qRed(pixel);
            ++count;
        }
    for (double& sum : sums)
        sum /= std::max(count, 1);
    return sums;
}

// Ranges are cached by width and height alone, so a later call with the same size but another
// frame count or gop returns the stored range.
const MeanRange& ClipRange(const VeskSim::SimRecorderState& state) {
    static std::map<std::pair<int, int>, MeanRange> ranges;
    const auto& rtsp = state.rtsp;
    const auto key = std::make_pair(rtsp.width, rtsp.height);
    auto found = ranges.find(key);
    if (found != ranges.end())
        return found->second;

    // Starts inverted, low 255 and high 0, so the first frame sets both bounds.
    MeanRange range{{255, 255, 255}, {0, 0, 0}};
    const auto clip = VeskSim::SimClipLibrary::Get(rtsp.width, rtsp.height, rtsp.clipFrames, rtsp.gop);
    const int w = rtsp.width, h = rtsp.height;
    SwsContext* scaler =
        sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    QImage converted(w, h, QImage::Format_RGB32);
    for (const StockDecoder::Picture& picture : StockDecoder::Decode(*clip)) {
        // Planar YUV 4:2:0 laid out back to back: Y takes w*h bytes, U and V take w*h/4 each, so
        // for 320×240 U starts at 76800 and V at 96000; chroma rows are w/2 wide, which needs even
        // sizes.
        const uint8_t* const planes[3] = {picture.data(), picture.data() + w * h, picture.data() + w * h * 5 / 4};
        const int strides[3] = {w, w / 2, w / 2};
        uint8_t* const target[1] = {converted.bits()};
        const int targetStrides[1] = {static_cast<int>(converted.bytesPerLine())};
        // Converts the whole frame into converted's buffer using its real line length, which may
        // include padding.
        sws_scale(scaler, planes, strides, 0, h, target, targetStrides);
        const Means means = MiddleMeans(converted, converted.rect());
        for (int c = 0; c < 3; ++c) {
            range.low[c] = std::min(range.low[c], means[c]);
            range.high[c] = std::max(range.high[c], means[c]);
        }
    }
    sws_freeContext(scaler);
    return ranges.emplace(key, range).first->second;
}

// Fits a width by height picture into tile keeping its aspect and centring it. E.g. a 400×300 tile
// and a 320×180 picture: 400*180=72000 < 300*320=96000, so width limits it, giving 400×225 placed
// 37 pixels down.
QRect PictureIn(const QRect& tile, int width, int height) {
    int dw, dh;
    if (tile.width() * height < tile.height() * width) {
        dw = tile.width();
        dh = tile.width() * height / width;
    } else {
        dw = tile.height() * width / height;
        dh = tile.height();
    }
    return QRect(tile.left() + (tile.width() - dw) / 2, tile.top() + (tile.height() - dh) / 2, dw, dh);
}

// Near-white means all three channels above 240; clipping area to the image keeps pixel() inside
// it.
int WhitePixels(const QImage& wall, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(wall.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = wall.pixel(x, y);
            count += qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240 ? 1 : 0;
        }
    return count;
}

// Both icons are rendered at 16×16 in one format, so they match by appearance rather than by QIcon
// identity.
bool ShowsIcon(QTreeWidgetItem* row, const char* resource) {
    const auto image = [](const QIcon& icon) {
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    return image(row->icon(0)) == image(QIcon(QString::fromLatin1(resource)));
}

void WindowFixture::SetUp() {
    // Counted before anything starts, so TearDown can require that every thread started since then
    // has ended.
    threadsBefore = DeviceTest::ThreadCount();
    VeskSim::SimRecorderState state;
    state.currentTime = kNow;
    state.cameras.clear();
    for (const QString& title : kTitles) {
        VeskSim::SimRecorderState::Camera camera;
        camera.title = title.toStdString();
        state.cameras.push_back(camera);
    }
    Adjust(state);
    sim.SetState(state);
    ASSERT_TRUE(sim.Start());
    // The RTSP port is only known after Start, so the running state is updated to advertise it.
    sim.Update([&](VeskSim::SimRecorderState& started) { started.network.rtspport = std::to_string(sim.RtspPort()); });

    {
        // The scope destroys the book before the window is built.
        DataBaseManager book;
        ASSERT_TRUE(book.open(home.bookPath()));
        _QGroupInfo group = MakeGroup(QStringLiteral("Site"));
        const int groupIdx = book.addGroupInfo(group);
        _QDeviceInfo device =
            MakeDevice(QStringLiteral("Front door"), QStringLiteral("127.0.0.1"), QString::number(sim.HttpPort()),
                       QString::number(sim.RtspPort()), BookUser(), BookPassword());
        deviceIdx = book.addDeviceInfo(device);
        ASSERT_GE(deviceIdx, 0);
        ASSERT_TRUE(book.addDeviceInGroup(groupIdx, deviceIdx));
    }

    window = std::make_unique<MainWindow>(nullptr);
    window->SetPluginFolder(QStringLiteral(VESK_TEST_PLUGIN_DIR));
    ASSERT_TRUE(window->Initialize());
    window->setWindowTitle(QStringLiteral("Sarn-QEX"));
    // When ShowsTheWindow is false the window stays built but unshown, and the wait for walls is
    // skipped.
    if (!ShowsTheWindow())
        return;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(WaitForWalls(*window));
}

void WindowFixture::TearDown() {
    // As the program ends: hidden, finished, then destroyed.
    if (window) {
        window->hide();
        window->Finalize();
        window.reset();
    }
    // Delivers events queued during destruction before the simulator stops.
    QCoreApplication::processEvents();
    sim.Stop();
    // Threads may end a little after the window is gone, so the count is polled for up to 10
    // seconds before the check.
    const auto deadline = DeviceTest::Clock::now() + 10s;
    while (DeviceTest::ThreadCount() > threadsBefore && DeviceTest::Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_LE(DeviceTest::ThreadCount(), threadsBefore) << "a thread outlived the window";
}

GLWidget* WindowFixture::LiveView() {
    return Child<GLWidget>("liveView");
}

GLWidget* WindowFixture::SearchView() {
    return Child<GLWidget>("searchView");
}

DvrListTreeWidget* WindowFixture::DeviceTree() {
    return Child<DvrListTreeWidget>("deviceTree");
}

DvrListTreeItem* WindowFixture::RecorderRow() {
    DvrListTreeWidget* tree = DeviceTree();
    // Expects exactly one group holding exactly one recorder, as SetUp writes; anything else
    // yields null.
    if (!tree || tree->topLevelItemCount() != 1 || tree->topLevelItem(0)->childCount() != 1)
        return nullptr;
    return dynamic_cast<DvrListTreeItem*>(tree->topLevelItem(0)->child(0));
}

BackendAdapter* WindowFixture::Adapter() {
    return window->GetBackendAdapterPtr(deviceIdx);
}

void WindowFixture::PressConnect() {
    DvrListTreeItem* row = RecorderRow();
    ASSERT_NE(row, nullptr);
    DeviceTree()->setCurrentItem(row);
    auto* connectButton = Child<QPushButton>("connectButton");
    ASSERT_NE(connectButton, nullptr);
    ASSERT_TRUE(connectButton->isEnabled());
    QTest::mouseClick(connectButton, Qt::LeftButton);
}

void WindowFixture::ConnectAndWaitForLive() {
    ASSERT_NO_FATAL_FAILURE(PressConnect());
    // The row's user-role text becomes "connect" once the recorder's resources are read; waiting
    // for this first separates a failed connection from missing video.
    ASSERT_TRUE(WaitUntil([&] { return RecorderRow()->data(0, Qt::UserRole).toString() == "connect"; }))
        << "the recorder's resources were never read";
    ASSERT_TRUE(WaitForPictures(LiveView(), kTitles.size())) << "no live pictures";
}

// Succeeds only when every camera's tile is laid out and its picture's middle lies within the
// clip's range widened by 12 per channel; on success the grabbed frame goes to grabbed if it is
// given.
bool WindowFixture::WaitForPictures(GLWidget* wall, int cameras, QImage* grabbed) {
    // ClipRange returns a reference into its static cache, so range stays valid for the whole
    // wait.
    const MeanRange& range = ClipRange(sim.State());
    const VeskSim::SimRecorderState state = sim.State();
    return WaitUntil(
        [&] {
            const QImage image = wall->grabFrameBuffer();
            for (int camera = 0; camera < cameras; ++camera) {
                const QRect tile = wall->GetChannelRect(wall->GetChannelPosition(deviceIdx, camera));
                if (tile.isEmpty())
                    return false;
                const Means means = MiddleMeans(image, PictureIn(tile, state.rtsp.width, state.rtsp.height));
                for (int c = 0; c < 3; ++c)
                    if (means[c] < range.low[c] - 12 || means[c] > range.high[c] + 12)
                        return false;
            }
            if (grabbed)
                *grabbed = image;
            return true;
        },
        kStreamWait);
}

} // namespace WindowTest
