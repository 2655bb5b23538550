// The window against a simulated recorder, as a person uses it: connect the group, watch live video, search the
// day's time line, play back and stop, and the messages of a refused or failed connect.

#include "tests/Client/Shell/WindowTestSupport.h"

#include "Client/Backend/BackendAdapter.h"
#include "Client/Management/DvrListTreeWidget.h"
#include "Client/Panels/DvrLogViewWidget.h"
#include "Client/Panels/PtzControlWidget.h"
#include "Client/Panels/TimeLineWidget.h"
#include "Client/Panels/VideoControlBarWidget.h"
#include "Client/Shell/BackupDialog.h"
#include "Client/Shell/CenterTabWidget.h"
#include "Client/Shell/DvrListTreeItem.h"
#include "Client/Shell/LoginInputDlg.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/GLWidget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace WindowTest {
namespace {

constexpr int kLive = 0;
constexpr int kSearch = 1;
constexpr std::int64_t kToday = kNow - kNow % 86400; // the recorder is in GMT

class EndToEnd : public WindowFixture {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        // Today: continuous recording on the first camera, motion on the second, nothing on the others.
        state.timeline[0][kToday] = std::string(144, '1');
        state.timeline[1][kToday] = std::string(144, '3');
        // Two entries in the window of the first log poll.
        state.eventLog.push_back({kNow - 5, 0, 14, 1, 1, ""});
        state.eventLog.push_back({kNow - 4, 0, 14, 1, 0, ""});
    }

    CenterTabWidget* Tabs() { return window->findChild<CenterTabWidget*>(); }
    VideoControlBarWidget* ControlBar() { return window->findChild<VideoControlBarWidget*>(); }
    bool TabsEnabled(bool enabled) {
        for (int tab = 0; tab < Tabs()->count(); ++tab)
            if (Tabs()->isTabEnabled(tab) != enabled)
                return false;
        return true;
    }
    bool ButtonsEnabled(bool enabled) {
        return Child<QPushButton>("connectButton")->isEnabled() == enabled &&
               Child<QPushButton>("groupManagerButton")->isEnabled() == enabled;
    }
    // The camera's tile on the wall and where its picture lies in it.
    QRect Tile(GLWidget* wall, int camera) { return wall->GetChannelRect(wall->GetChannelPosition(deviceIdx, camera)); }
    QRect Picture(GLWidget* wall, int camera) { return PictureIn(Tile(wall, camera), 352, 240); }
};

TEST_F(EndToEnd, TheWindowStartsWithTheBookInItsDeviceListAndItsTabsDisabled) {
    EXPECT_EQ(window->size(), QSize(1280, 800));
    ASSERT_EQ(Tabs()->count(), 3);
    EXPECT_EQ(Tabs()->tabText(0), QString(14, ' ') + "Live" + QString(13, ' '));
    EXPECT_EQ(Tabs()->tabText(1), QString(13, ' ') + "Search" + QString(13, ' '));
    EXPECT_EQ(Tabs()->tabText(2), QString(14, ' ') + "Setup" + QString(13, ' '));
    EXPECT_EQ(Tabs()->currentIndex(), kLive) << "disabling the tabs moved the selection";
    EXPECT_TRUE(TabsEnabled(false));
    EXPECT_TRUE(ButtonsEnabled(true));

    DvrListTreeWidget* tree = DeviceTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    EXPECT_EQ(group->text(0), "Site");
    EXPECT_EQ(group->data(0, Qt::UserRole).toString(), "group");
    DvrListTreeItem* row = RecorderRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), "Front door");
    EXPECT_EQ(row->data(0, Qt::UserRole).toString(), "disconnect");
    EXPECT_EQ(row->data(2, Qt::UserRole).toInt(), deviceIdx);
    EXPECT_EQ(row->password, "1234") << "the password comes from the credential store";
    EXPECT_TRUE(ShowsIcon(row, ":/images/icons/sp_tricon_dvr_d.png"));
}

TEST_F(EndToEnd, ConnectShowsLiveVideoThenSearchPlaysTheRecorderBack) {
    ASSERT_NO_FATAL_FAILURE(PressConnect());
    EXPECT_TRUE(ButtonsEnabled(false));
    ASSERT_TRUE(WaitUntil([&] { return RecorderRow()->data(0, Qt::UserRole).toString() == "connect"; }));
    ASSERT_TRUE(WaitUntil([&] { return TabsEnabled(true); }));
    EXPECT_TRUE(ShowsIcon(RecorderRow(), ":/images/icons/sp_tricon_dvr_e.png"));
    EXPECT_TRUE(ButtonsEnabled(false)) << "the book stays as it is while a recorder is connected";

    // Live, on the layout of four tiles: each camera's tile shows the clip's pictures under the camera's title.
    ControlBar()->OnClickChangeLayout4Btn();
    GLWidget* live = LiveView();
    EXPECT_EQ(live->getDivision(), 4);
    QImage wall;
    ASSERT_TRUE(WaitForPictures(live, kTitles.size(), &wall)) << "no live pictures";
    EXPECT_EQ(live->GetCamTitleList(deviceIdx), kTitles);
    for (int camera = 0; camera < kTitles.size(); ++camera) {
        const QRect tile = Tile(live, camera), picture = Picture(live, camera);
        ASSERT_GT(picture.left() - tile.left(), 30) << "no margin beside the picture";
        // The title stands in the top left corner; the margin below it is bare.
        const QRect titleArea(tile.left() + 2, tile.top() + 2, picture.left() - tile.left() - 4, 14);
        EXPECT_GT(WhitePixels(wall, titleArea), 10) << "no title over camera " << camera;
        EXPECT_EQ(WhitePixels(wall, titleArea.translated(0, tile.height() / 2 - 7)), 0) << camera;
    }

    // The log poll runs from the first connect and fills the log table.
    auto* logTable = window->findChild<DvrLogViewWidget*>()->findChild<QTableWidget*>();
    ASSERT_TRUE(WaitUntil([&] { return logTable->rowCount() >= 2; }, kStreamWait)) << "no log rows";
    EXPECT_EQ(logTable->item(0, 1)->text(), "Front door");

    // Search: the selected live tile's recorder, a 4 x 4 wall with its cameras, the recorder's day in the calendar
    // and its time line.
    Tabs()->setCurrentIndex(kSearch);
    ASSERT_EQ(Tabs()->currentIndex(), kSearch);
    GLWidget* search = SearchView();
    // The wall shows its grid and titles before any picture.
    EXPECT_TRUE(WaitUntil([&] {
        const QImage blank = search->grabFrameBuffer();
        const QRect tile = Tile(search, 0);
        return WhitePixels(blank, QRect(tile.left() + 2, tile.top() + 2, 60, 14)) > 10;
    })) << "the search wall shows no titles";
    EXPECT_EQ(search->getDivision(), 16);
    EXPECT_EQ(search->GetCamTitleList(deviceIdx), kTitles);
    EXPECT_EQ(window->findChild<QCalendarWidget*>()->selectedDate(), QDate(2014, 3, 7));
    auto* timeLine = window->findChild<TimeLineWidget*>();
    const auto cell = [&](const QImage& image, int channel) {
        const TimeLineWidget::Geometry g = TimeLineWidget::GeometryFor(timeLine->size());
        return image.pixelColor(g.bar.left() + 10 * g.slotWidth + g.slotWidth / 2,
                                g.bar.top() + channel * g.rowHeight + g.rowHeight / 2);
    };
    ASSERT_TRUE(WaitUntil([&] {
        const QImage day = timeLine->grab().toImage();
        const QColor continuous = cell(day, 0), motion = cell(day, 1), none = cell(day, 2);
        return continuous.red() > continuous.blue() + 40 && motion.blue() > motion.red() + 20 &&
               none == QColor(Qt::white);
    })) << "the day's time line was not drawn";

    // Play from the time line's time: the recorder's pictures move on the search wall; stop ends the stream.
    BackendAdapter* adapter = Adapter();
    ASSERT_TRUE(WaitUntil([&] { return !adapter->isStreaming(); })) << "live video did not stop";
    ControlBar()->OnClickForwardPlay();
    QImage first;
    ASSERT_TRUE(WaitForPictures(search, kTitles.size(), &first)) << "no playback pictures";
    const QRect picture = Picture(search, 0);
    ASSERT_TRUE(WaitUntil([&] { return search->grabFrameBuffer().copy(picture) != first.copy(picture); }))
        << "the pictures do not move";
    EXPECT_TRUE(adapter->isStreaming());
    ControlBar()->OnClickPause();
    EXPECT_FALSE(adapter->isStreaming());
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; })) << "the playback did not end";

    // Backup of the Search tab's recorder: while its dialog is open, the recorder's playback goes to the dialog;
    // afterwards to the Search wall again, once the adapter's thread has run the dialog's stop.
    StreamAdapter* sinkDuringBackup = nullptr;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<BackupDialog*>(QApplication::activeModalWidget());
        if (!dialog || sinkDuringBackup)
            return;
        sinkDuringBackup = adapter->getPlaybackQueue()->sink();
        EXPECT_EQ(sinkDuringBackup, static_cast<StreamAdapter*>(dialog));
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    });
    answer.start(5);
    window->OnBackupPopup();
    answer.stop();
    EXPECT_NE(sinkDuringBackup, nullptr) << "no backup dialog";
    EXPECT_EQ(adapter->getPlaybackQueue()->sink(), nullptr) << "the wall had the queue before the stop";
    EXPECT_TRUE(WaitUntil([&] { return adapter->getPlaybackQueue()->sink() == static_cast<StreamAdapter*>(search); }));

    // Back to Live: the live video runs again.
    Tabs()->setCurrentIndex(kLive);
    EXPECT_TRUE(WaitForPictures(live, kTitles.size())) << "live video did not start again";
    EXPECT_EQ(boxes.boxes.size(), 0);
}

// A held PTZ button repeats its move every 200 ms; a recorder slower than that must not get the moves queued behind
// each other, running on after the release. Moves wait for nothing while a command is unanswered; the stop goes.
TEST_F(EndToEnd, HeldPtzMovesDoNotPileUpBehindASlowRecorder) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndWaitForLive());
    GLWidget* live = LiveView();
    QTest::mouseClick(live, Qt::LeftButton, {}, Tile(live, 1).center());
    int device = -1, channel = -1;
    live->SelectDeviceAndChannel(device, channel);
    ASSERT_EQ(device, deviceIdx);
    ASSERT_EQ(channel, 1);

    // The adapter's thread is busy, as with a recorder that takes long to answer.
    QSemaphore busy, release;
    QMetaObject::invokeMethod(
        Adapter(),
        [&] {
            busy.release();
            release.acquire();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(busy.tryAcquire(1, 30000));
    for (int beat = 0; beat < 5; ++beat)
        window->ReqPtzControl("cmd=3&param1=5");
    window->ReqPtzControl(PtzControlWidget::StopCommand());
    release.release();
    // A last command straight to the adapter, behind everything the window sent.
    QMetaObject::invokeMethod(Adapter(), "ReqPtzControl", Qt::QueuedConnection,
                              Q_ARG(QString, "cmd=9&param1=7&channel=1"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto commands = sim.State().ptzCommands;
        return !commands.empty() && commands.back().cmd == 9;
    }));

    const auto commands = sim.State().ptzCommands;
    ASSERT_EQ(commands.size(), 3u) << "moves were queued behind each other";
    EXPECT_EQ(commands[0].cmd, 3);
    EXPECT_EQ(commands[0].channel, 1);
    EXPECT_EQ(commands[1].cmd, 14) << "the stop was dropped";
    EXPECT_EQ(commands[1].channel, 1);
}

// A playback that ends by itself, with the recorder's end frame or by the recorder closing the stream without it,
// leaves the calendar and the time line as a stop does: a day clicked afterwards asks for that day's time line.
struct PlaybackEndCase {
    const char* name;
    bool closeWithoutEnd;
};

void PrintTo(const PlaybackEndCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaybackEnd : public EndToEnd, public ::testing::WithParamInterface<PlaybackEndCase> {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        EndToEnd::Adjust(state);
        // The recordings end two seconds after the time line's time, the recorder's clock.
        state.rtsp.recordedUntil = kNow + 2;
    }
    // Clicks the day of the calendar's month shown.
    void ClickDay(int day) {
        auto* view = window->findChild<QCalendarWidget*>()->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        bool inMonth = false;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const int shown = model->data(index).toInt();
                inMonth = inMonth || shown == 1;
                if (inMonth && shown == day) {
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                    return;
                }
            }
        FAIL() << "no day " << day;
    }
    // The start times of the time lines the recorder was asked for.
    std::vector<std::string> TimeLinesAsked() const {
        std::vector<std::string> starts;
        for (const VeskSim::SimHttpRequest& request : sim.HttpRequests())
            if (request.Param("api") == "search.timeline")
                starts.push_back(request.Param("start_time"));
        return starts;
    }
};

TEST_P(PlaybackEnd, ADayClickedAfterwardsAsksForItsTimeLine) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndWaitForLive());
    Tabs()->setCurrentIndex(kSearch);
    auto* timeLine = window->findChild<TimeLineWidget*>();
    auto* dateEdit = timeLine->findChild<QDateEdit*>();
    ASSERT_TRUE(WaitUntil([&] { return !TimeLinesAsked().empty(); })) << "no time line asked for";
    BackendAdapter* adapter = Adapter();
    ASSERT_TRUE(WaitUntil([&] { return !adapter->isStreaming(); })) << "live video did not stop";
    if (GetParam().closeWithoutEnd) {
        VeskSim::SimRtspFault fault;
        fault.mode = VeskSim::SimRtspFaultMode::CloseAtEnd;
        fault.count = -1;
        sim.SetRtspFault(fault);
    }

    ControlBar()->OnClickForwardPlay();
    ASSERT_TRUE(WaitUntil([&] { return adapter->isStreaming(); })) << "the playback did not start";
    ASSERT_TRUE(WaitUntil([&] { return !adapter->isStreaming() && !timeLine->IsStreaming(); }, kStreamWait))
        << "the playback did not end";
    // The end reaches every receiver of the adapter's stop in one go.
    QCoreApplication::processEvents();

    sim.ClearHttpRequests();
    ASSERT_NO_FATAL_FAILURE(ClickDay(5));
    const std::string march5 = std::to_string(kToday - 2 * 86400);
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> asked = TimeLinesAsked();
        return !asked.empty() && asked.back() == march5;
    })) << "the day clicked asked for nothing";
    EXPECT_EQ(window->findChild<QCalendarWidget*>()->selectedDate(), QDate(2014, 3, 5));
    EXPECT_EQ(dateEdit->date(), QDate(2014, 3, 5)) << "the time line shows another day than the calendar";
}

INSTANTIATE_TEST_SUITE_P(Ends, PlaybackEnd,
                         ::testing::Values(PlaybackEndCase{"EndFrame", false},
                                           PlaybackEndCase{"ClosedWithoutEndFrame", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class WrongPassword : public EndToEnd {
protected:
    QString BookPassword() const override { return QStringLiteral("4321"); }
};

TEST_F(WrongPassword, TheConnectFailsWithTheRecordersNameAndCode1203) {
    boxes.answer(QMessageBox::Ok);
    ASSERT_NO_FATAL_FAILURE(PressConnect());
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes.size() == 1; })) << "no message";
    EXPECT_EQ(boxes.boxes[0].text, "Front door - Invalid user id or password.");
    EXPECT_EQ(boxes.boxes[0].informative, "please check the device informations.");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(ShowsIcon(RecorderRow(), ":/images/icons/sp_tricon_dvr_d.png"));
    EXPECT_EQ(RecorderRow()->data(0, Qt::UserRole).toString(), "disconnect");
    EXPECT_TRUE(ButtonsEnabled(true));
    EXPECT_TRUE(TabsEnabled(false));
    EXPECT_FALSE(Adapter()->isConnected());
}

// A recorder whose camera list comes cut short is not taken for one without cameras: the connect fails and the
// message gives the code of the cut.
TEST_F(EndToEnd, ACameraListCutShortFailsTheConnectWithItsCode) {
    VeskSim::SimHttpFault cut;
    cut.mode = VeskSim::SimHttpFaultMode::RawAnswer;
    cut.api = "get_setup.camera.camera";
    cut.body = "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\nreturn_code=0\r\ncam_title0=A\r\ncovert0=0\r\n";
    sim.SetHttpFault(cut);
    boxes.answer(QMessageBox::Ok);
    ASSERT_NO_FATAL_FAILURE(PressConnect());
    ASSERT_TRUE(WaitUntil([&] { return boxes.boxes.size() == 1; })) << "no message";
    EXPECT_EQ(boxes.boxes[0].text, "Front door - Connection Failed - Code(106)");
    EXPECT_EQ(boxes.boxes[0].informative, "please check the device informations.");
    EXPECT_TRUE(ButtonsEnabled(true));
    EXPECT_TRUE(TabsEnabled(false));
    EXPECT_FALSE(Adapter()->isConnected());
}

// A book row without a password asks for it; only a confirmed dialog connects.
struct LoginCase {
    const char* name;
    bool confirm;
};

void PrintTo(const LoginCase& c, std::ostream* out) {
    *out << c.name;
}

class Login : public EndToEnd, public ::testing::WithParamInterface<LoginCase> {
protected:
    QString BookPassword() const override { return QString(); }
};

TEST_P(Login, OnlyAConfirmedDialogConnects) {
    QString title;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<LoginInputDlg*>(QApplication::activeModalWidget());
        if (!dialog || !title.isEmpty())
            return;
        title = dialog->windowTitle();
        if (GetParam().confirm) {
            dialog->findChild<QLineEdit*>("passwordEdit")->setText("1234");
            QMetaObject::invokeMethod(dialog->findChild<QPushButton*>("okButton"), &QPushButton::click,
                                      Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    answer.start(5);
    ASSERT_NO_FATAL_FAILURE(PressConnect());
    EXPECT_EQ(title, QStringLiteral("Login 127.0.0.1 : %1").arg(sim.HttpPort()));

    if (GetParam().confirm) {
        EXPECT_TRUE(WaitUntil([&] { return RecorderRow()->data(0, Qt::UserRole).toString() == "connect"; }));
        EXPECT_TRUE(Adapter()->isConnected());
        EXPECT_EQ(RecorderRow()->password, "") << "nothing typed is kept";
    } else {
        EXPECT_EQ(Adapter(), nullptr) << "a recorder was connected without a password";
        EXPECT_TRUE(ButtonsEnabled(true));
        EXPECT_TRUE(ShowsIcon(RecorderRow(), ":/images/icons/sp_tricon_dvr_d.png"));
        EXPECT_TRUE(sim.HttpRequests().empty());
    }
    EXPECT_EQ(boxes.boxes.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialog, Login, ::testing::Values(LoginCase{"Confirmed", true}, LoginCase{"Closed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace WindowTest
