#pragma once

// The main window as the program runs it, in the test process: a temporary home whose device book holds one group
// with a simulated recorder on 127.0.0.1, an in-memory credential store, the real device plug-in of the bundle, and
// the window built, shown and at the end taken down as the program's main does. Under a private Xvfb, where the
// video walls paint with OpenGL.

#include "Client/Shell/MainWindow.h"
#include "tests/Client/Book/BookTestSupport.h"
#include "tests/Client/Management/MessageBoxAnswerer.h"
#include "tests/Recorder/SimRecorder.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class BackendAdapter;
class DVRListTitleWidget;
class DvrListTreeItem;
class DvrListTreeWidget;
class GLWidget;
class QTreeWidgetItem;

namespace WindowTest {

using namespace std::chrono_literals;

// Generous bounds on a loaded machine: a connect includes the adapter's one-second wait for the resources.
constexpr std::chrono::seconds kAnswerWait{30};
constexpr std::chrono::seconds kStreamWait{60};
constexpr std::int64_t kNow = 1394182800; // 2014-03-07 09:00:00 UTC, the recorder's clock
const QStringList kTitles = {"FRONT DOOR", "PARKING", "LOBBY", "BACK YARD"};

// Waits, processing events (the adapters' queued signals, timers, paints), until done holds; false when time ran out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kAnswerWait);

// Mean blue, green and red of the middle half (both ways) of a picture on the wall.
using Means = std::array<double, 3>;
Means MiddleMeans(const QImage& wall, const QRect& picture);
// The lowest and highest middle means over every picture of the recorder's clip, decoded by stock libavcodec and
// converted as the renderer converts.
struct MeanRange {
    Means low, high;
};
const MeanRange& ClipRange(const VeskSim::SimRecorderState& state);
// Where a picture of the clip lands in a tile: centred, keeping its aspect.
QRect PictureIn(const QRect& tile, int width, int height);
// Pixels of the area that are white (the renderer's text colour).
int WhitePixels(const QImage& wall, const QRect& area);
// Whether a device-list row shows that image (a resource name) as its icon.
bool ShowsIcon(QTreeWidgetItem* row, const char* resource);

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Changes the recorder's state before it starts.
    virtual void Adjust(VeskSim::SimRecorderState&) {}
    // Whether SetUp shows the window and waits for its video walls; otherwise the window is built and hidden.
    virtual bool ShowsTheWindow() const { return true; }
    // What the device book keeps for the recorder.
    virtual QString BookUser() const { return QStringLiteral("admin"); }
    virtual QString BookPassword() const { return QStringLiteral("1234"); }

    // Makes the recorder's row current and presses the title bar's connect button.
    void PressConnect();
    // PressConnect, then waits until live video of the recorder plays.
    void ConnectAndWaitForLive();
    // Grabs the wall until every camera's tile shows a picture of the clip; false when time ran out.
    bool WaitForPictures(GLWidget* wall, int cameras, QImage* grabbed = nullptr);

    template <typename T> T* Child(const char* name) {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    GLWidget* LiveView();
    GLWidget* SearchView();
    DvrListTreeWidget* DeviceTree();
    DvrListTreeItem* RecorderRow();
    BackendAdapter* Adapter();

    std::size_t threadsBefore = 0;
    ScopedHome home;
    ScopedMemoryStore credentials;
    VeskSim::SimRecorder sim;
    int deviceIdx = -1;
    std::unique_ptr<MainWindow> window;
    MessageBoxAnswerer boxes;
};

} // namespace WindowTest
