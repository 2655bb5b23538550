// The device list's row of a recorder that misbehaves, as a person sees it: live video that the recorder refuses, a
// recorder that ends and comes back, and a connect asked of a recorder that is connected already.

#include "tests/Client/Shell/WindowTestSupport.h"

#include "Client/Backend/BackendAdapter.h"
#include "Client/Management/DvrListTreeWidget.h"
#include "Client/Shell/DvrListTreeItem.h"
#include "Client/Video/GLWidget.h"

#include <QPushButton>
#include <QTest>

namespace WindowTest {
namespace {

constexpr const char* kConnectedIcon = ":/images/icons/sp_tricon_dvr_e.png";
constexpr const char* kDisconnectedIcon = ":/images/icons/sp_tricon_dvr_d.png";

class Connection : public WindowFixture {
protected:
    bool RowShows(const char* icon, const char* state) {
        return ShowsIcon(RecorderRow(), icon) && RecorderRow()->data(0, Qt::UserRole).toString() == state;
    }
    bool RowShowsDisconnected() {
        return RowShows(kDisconnectedIcon, "disconnect") && !Adapter()->isConnected() &&
               Child<QPushButton>("connectButton")->isEnabled();
    }
};

class RefusedLive : public Connection, public ::testing::WithParamInterface<VeskSim::SimRtspFaultMode> {};

TEST_P(RefusedLive, ShowsTheRecorderDisconnected) {
    VeskSim::SimRtspFault refused;
    refused.mode = GetParam();
    refused.count = -1;
    sim.SetRtspFault(refused);
    ASSERT_NO_FATAL_FAILURE(PressConnect());
    ASSERT_TRUE(WaitUntil([&] { return Adapter() && Adapter()->isConnected(); }));
    EXPECT_TRUE(WaitUntil([&] { return RowShowsDisconnected(); }, kStreamWait)) << "black tiles under a connected row";
    EXPECT_EQ(boxes.boxes.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Describe, RefusedLive,
                         ::testing::Values(VeskSim::SimRtspFaultMode::NotPlay,
                                           VeskSim::SimRtspFaultMode::MaximumClient),
                         [](const auto& info) {
                             return std::string(info.param == VeskSim::SimRtspFaultMode::NotPlay ? "NotPlay505"
                                                                                                 : "MaximumClient506");
                         });

TEST_F(Connection, RecorderThatEndsShowsDisconnectedAndConnectsAgainWhenBack) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndWaitForLive());
    const std::uint16_t httpPort = sim.HttpPort();
    const std::uint16_t rtspPort = sim.RtspPort();
    const auto ended = std::chrono::steady_clock::now();
    sim.Stop();
    ASSERT_TRUE(WaitUntil([&] { return RowShowsDisconnected(); }, kStreamWait)) << "the recorder looks alive";
    // Two camera polls five seconds apart find it gone; the rest is the load of the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - ended, 25s);

    ASSERT_TRUE(sim.Start(httpPort, rtspPort));
    ASSERT_NO_FATAL_FAILURE(ConnectAndWaitForLive());
    EXPECT_TRUE(ShowsIcon(RecorderRow(), kConnectedIcon));
    EXPECT_EQ(boxes.boxes.size(), 0u);
}

TEST_F(Connection, ConnectOfAConnectedRecorderEndsItsWait) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndWaitForLive());
    DeviceTree()->setCurrentItem(RecorderRow());
    window->ReqConnectFromDeviceTree(DeviceTree()->currentIndex());
    ASSERT_TRUE(WaitUntil([&] { return !ShowsIcon(RecorderRow(), kConnectedIcon); })) << "the row did not wait";
    ASSERT_TRUE(WaitUntil([&] { return RowShows(kConnectedIcon, "connect"); })) << "the row waits for good";
    // No longer animated.
    WaitUntil([] { return false; }, 1s);
    EXPECT_TRUE(ShowsIcon(RecorderRow(), kConnectedIcon));
    EXPECT_TRUE(WaitForPictures(LiveView(), kTitles.size()));
    EXPECT_EQ(boxes.boxes.size(), 0u);
}

// The window makes its video walls after its first paint; a recorder connected before that makes them at once and
// plays into them.
class HiddenWindow : public Connection {
protected:
    bool ShowsTheWindow() const override { return false; }
};

TEST_F(HiddenWindow, AConnectionBeforeTheWallsMakesThemAndPlaysLive) {
    EXPECT_EQ(nullptr, window->findChild<GLWidget*>(QStringLiteral("liveView"))) << "walls made before the window";
    DeviceTree()->setCurrentItem(RecorderRow());
    window->ReqConnectFromDeviceTree(DeviceTree()->currentIndex());
    ASSERT_NE(nullptr, window->findChild<GLWidget*>(QStringLiteral("liveView")));
    ASSERT_NE(nullptr, window->findChild<GLWidget*>(QStringLiteral("searchView")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(WaitUntil([&] { return RowShows(kConnectedIcon, "connect"); })) << "the recorder did not connect";
    EXPECT_TRUE(WaitForPictures(LiveView(), kTitles.size()));
    EXPECT_EQ(boxes.boxes.size(), 0u);
}

} // namespace
} // namespace WindowTest
