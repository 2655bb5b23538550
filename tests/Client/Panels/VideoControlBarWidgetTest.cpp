/*
 * Tests the video control bar and its layout buttons by finding child widgets by object name and
 * driving them with clicks and sent events. BarLog records each bar signal as text, in the order
 * it arrives. The fixture collects the five playback buttons once, and the enabling test runs a
 * table of cases on that one bar. Each case first resets the bar to everything enabled, then
 * records only the signals of the operation under test. The last test drives CustomPushButtonSe
 * alone and checks its reported state against the colour of a single painted pixel.
 */
#include "Client/Panels/VideoControlBarWidget.h"
#include "Client/Panels/CustomPushButtonSe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// Every signal of the bar, in order, as text, while the log lives.
class BarLog : public QObject {
public:
    // Each lambda is connected with this log as its context object, so Qt drops the connections
    // when the log is destroyed; a log made inside a loop body records only that iteration.
    explicit BarLog(VideoControlBarWidget& bar) {
        connect(&bar, &VideoControlBarWidget::ReqSearchPlay, this,
                [this](int direction, int mode) { events << QString("play %1 %2").arg(direction).arg(mode); });
        connect(&bar, &VideoControlBarWidget::OnStartStream, this, [this] { events << "start"; });
        connect(&bar, &VideoControlBarWidget::OnStopClick, this, [this] { events << "stopped"; });
        connect(&bar, &VideoControlBarWidget::OnBackupPopup, this, [this] { events << "backup"; });
        connect(&bar, &VideoControlBarWidget::ReqChangeLayout, this,
                [this](int rows, int cols) { events << QString("layout %1x%2").arg(rows).arg(cols); });
    }
    // The events are joined into one string so that a failing comparison prints the whole
    // sequence, for example "start, play 1 1".
    std::string Text() const { return events.join(", ").toStdString(); }
    QStringList events;
};

class VideoControlBarTest : public ::testing::Test {
public:
    void SetUp() override {
        // A button missing from the bar stops the test here, so later calls to B() only see names
        // found in this loop.
        for (const char* name : {"play", "forwardFast", "reverseFast", "reverse", "stop"}) {
            auto* button = bar.findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            buttons[name] = button;
        }
    }

    // at() throws for any name not stored in SetUp; "backup" is therefore looked up separately in
    // its own test.
    QPushButton* B(const char* name) { return buttons.at(name); }

    // play, forward fast, reverse fast, reverse.
    std::array<bool, 4> Enabled() {
        // The order matches Case::enabled, so the two arrays compare element by element.
        return {B("play")->isEnabled(), B("forwardFast")->isEnabled(), B("reverseFast")->isEnabled(),
                B("reverse")->isEnabled()};
    }

    VideoControlBarWidget bar{nullptr};
    std::map<std::string, QPushButton*> buttons;
};

// Each operation sets the four direction-dependent buttons, then reports; stop always acts.
TEST_F(VideoControlBarTest, EnablingTable) {
    using Op = std::function<void(VideoControlBarTest&)>;
    // Each click(name) returns a stored operation, which lets the case table hold button clicks
    // and direct calls in the same Op type.
    auto click = [](const char* name) { return [name](VideoControlBarTest& t) { t.B(name)->click(); }; };
    auto none = [](VideoControlBarTest&) {};
    struct Case {
        const char* name;
        Op before;
        Op op;
        std::array<bool, 4> enabled; // play, forward fast, reverse fast, reverse
        QStringList events;
    };
    const Case cases[] = {
        {"play", none, click("play"), {false, true, false, false}, {"start", "play 1 1"}},
        {"reverse", none, click("reverse"), {false, false, true, false}, {"start", "play 2 1"}},
        {"stop while nothing plays", none, click("stop"), {true, true, true, true}, {"play 1 3", "stopped"}},
        {"stop after play", click("play"), click("stop"), {true, true, true, true}, {"play 1 3", "stopped"}},
        {"stop after reverse reports direction 1",
         click("reverse"),
         click("stop"),
         {true, true, true, true},
         {"play 1 3", "stopped"}},
        {"forward fast while play is on", none, click("forwardFast"), {true, true, true, true}, {}},
        {"forward fast while playing", click("play"), click("forwardFast"), {false, true, false, false}, {"play 1 2"}},
        {"reverse fast while reverse is on", none, click("reverseFast"), {true, true, true, true}, {}},
        {"reverse fast while reversing",
         click("reverse"),
         click("reverseFast"),
         {false, false, true, false},
         {"play 2 2"}},
        {"reverse while playing has no effect", click("play"), click("reverse"), {false, true, false, false}, {}},
        {"SetPlayBtnDisable(true, 1)",
         none,
         [](VideoControlBarTest& t) { t.bar.SetPlayBtnDisable(true, 1); },
         {false, true, false, false},
         {}},
        {"SetPlayBtnDisable(true, 2)",
         none,
         [](VideoControlBarTest& t) { t.bar.SetPlayBtnDisable(true, 2); },
         {false, false, true, false},
         {}},
        {"SetPlayBtnDisable(true, 1) while reversing",
         click("reverse"),
         [](VideoControlBarTest& t) { t.bar.SetPlayBtnDisable(true, 1); },
         {false, false, false, false},
         {}},
        {"SetPlayBtnDisable(false, 0)",
         click("play"),
         [](VideoControlBarTest& t) { t.bar.SetPlayBtnDisable(false, 0); },
         {true, true, true, true},
         {}},
        {"RestCtrl",
         click("reverse"),
         [](VideoControlBarTest& t) { t.bar.RestCtrl(); },
         {true, true, true, true},
         {"stopped"}},
        {"OnStopStream",
         click("play"),
         [](VideoControlBarTest& t) { t.bar.OnStopStream(); },
         {true, true, true, true},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is reset before the log exists, so any signals the reset emits are never
        // recorded.
        bar.SetPlayBtnDisable(false, 0); // everything on
        BarLog log(bar);
        c.before(*this);
        // This drops the signals of the preparing step, such as the "start, play 1 1" of a play
        // click, so only the operation's own events are compared.
        log.events.clear();
        c.op(*this);
        EXPECT_EQ(Enabled(), c.enabled);
        EXPECT_EQ(log.Text(), c.events.join(", ").toStdString());
        // Stop stays enabled after every operation, whatever the case changed.
        EXPECT_TRUE(B("stop")->isEnabled());
    }
}

TEST_F(VideoControlBarTest, LayoutsAndModes) {
    BarLog log(bar);
    // Each count is a square grid, and the signal carries its side; for example, 25 tiles gives
    // "layout 5x5".
    const int tiles[] = {1, 4, 9, 16, 25, 36};
    QStringList expected;
    for (int n : tiles) {
        auto* button = bar.findChild<CustomPushButtonSe*>(QString("layout%1").arg(n));
        ASSERT_NE(button, nullptr) << n;
        EXPECT_EQ(button->size(), QSize(33, 28));
        button->click();
        const int side = n == 1 ? 1 : n == 4 ? 2 : n == 9 ? 3 : n == 16 ? 4 : n == 25 ? 5 : 6;
        expected << QString("layout %1x%1").arg(side);
    }
    EXPECT_EQ(log.Text(), expected.join(", ").toStdString());
    // layout36 is the last of the six buttons, so this checks the end of the fixed layout row.
    EXPECT_EQ(bar.findChild<CustomPushButtonSe*>("layout36")->pos(), QPoint(174, 3));

    auto* layout25 = bar.findChild<CustomPushButtonSe*>("layout25");
    auto* layout36 = bar.findChild<CustomPushButtonSe*>("layout36");
    // Mode 0 comes last, so the buttons are shown again after modes 1 and 2 hid them; layout16
    // stays visible in every mode.
    for (int mode : {1, 2, 0}) {
        bar.SetMode(mode);
        EXPECT_EQ(layout25->isHidden(), mode != 0) << mode;
        EXPECT_EQ(layout36->isHidden(), mode != 0) << mode;
        EXPECT_FALSE(bar.findChild<CustomPushButtonSe*>("layout16")->isHidden());
    }
}

// The Search tab shows playback and "Backup"; the Live tab hides them. "Backup" is hidden at construction.
TEST_F(VideoControlBarTest, PlaybackRowAndBackup) {
    // "backup" is not among the five fixture buttons, so it is found here.
    auto* backup = bar.findChild<QPushButton*>("backup");
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->isHidden());
    EXPECT_FALSE(B("play")->isHidden());
    // isHidden() reflects explicit hide and show calls, so these checks work before the bar is
    // shown on screen.
    bar.ShowPlaySpeedControl(false);
    for (const char* name : {"play", "forwardFast", "reverseFast", "reverse", "stop"})
        EXPECT_TRUE(B(name)->isHidden()) << name;
    bar.ShowPlaySpeedControl(true);
    for (const char* name : {"play", "forwardFast", "reverseFast", "reverse", "stop"})
        EXPECT_FALSE(B(name)->isHidden()) << name;
    EXPECT_FALSE(backup->isHidden());
    BarLog log(bar);
    backup->click();
    EXPECT_EQ(log.Text(), "backup");

    // The row sits at the bar's right end, "Backup" first.
    bar.resize(1000, 35);
    // Positions come from the layout only once the bar is shown, so the order checks wait until
    // the window is exposed.
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_LT(backup->x(), B("reverseFast")->x());
    EXPECT_LT(B("reverseFast")->x(), B("reverse")->x());
    EXPECT_LT(B("reverse")->x(), B("stop")->x());
    EXPECT_LT(B("stop")->x(), B("play")->x());
    EXPECT_LT(B("play")->x(), B("forwardFast")->x());
    // The right edge of forwardFast sits 20 pixels inside the bar: 1000 - 1 - 20 = 979.
    EXPECT_EQ(B("forwardFast")->geometry().right(), 1000 - 1 - 20);
}

// The layout buttons' look by mouse events, as Qt delivers them: no enter or leave while a button is held; a leave
// held back until after the release.
TEST(CustomPushButtonSe, VisualStates) {
    QWidget parent;
    // With a black parent, the button's normal look reads black at the sampled pixel.
    parent.setStyleSheet("background-color:black");
    parent.resize(100, 40);
    auto* button = new CustomPushButtonSe(
        {":/images/layoutbtn/sm_layout_4_e.png", ":/images/layoutbtn/sm_layout_4_d.png"}, &parent);
    button->setGeometry(10, 5, 33, 28);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicks(button, &QPushButton::clicked);
    const QColor hover(0, 85, 103), pressed(2, 32, 38), black(0, 0, 0);
    // Pixel (1, 14) lies on the left edge at the vertical middle of the 28-pixel-high button.
    auto edge = [&] { return button->grab().toImage().pixelColor(1, 14); };
    // Enter and Leave are sent directly, because the test controls exactly when Qt would deliver
    // them instead of moving a real pointer.
    auto send = [&](QEvent::Type type) {
        QEvent e(type);
        QApplication::sendEvent(button, &e);
    };
    using State = CustomPushButtonSe::State;

    EXPECT_EQ(button->VisualState(), State::Normal);
    send(QEvent::Enter);
    EXPECT_EQ(button->VisualState(), State::Hover);
    EXPECT_EQ(edge(), hover);
    send(QEvent::Leave);
    EXPECT_EQ(button->VisualState(), State::Normal);
    EXPECT_EQ(edge(), black);

    // Pressed, released outside, then the held-back leave: normal without slices, no click.
    send(QEvent::Enter);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(16, 14));
    EXPECT_EQ(button->VisualState(), State::Pressed);
    EXPECT_EQ(edge(), pressed);
    // x = 60 is outside the 33-pixel-wide button, so the release produces no click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 14));
    send(QEvent::Leave);
    EXPECT_EQ(button->VisualState(), State::Normal);
    EXPECT_EQ(edge(), black);
    EXPECT_EQ(clicks.count(), 0);

    // Pressed and released over it: hover, one click; a double click's second press leaves the look alone.
    send(QEvent::Enter);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 14));
    EXPECT_EQ(button->VisualState(), State::Hover);
    EXPECT_EQ(edge(), hover);
    EXPECT_EQ(clicks.count(), 1);
    // The double-click event is built by hand so that it reaches the button without a preceding
    // press.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(16, 14), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &dbl);
    EXPECT_EQ(button->VisualState(), State::Hover);

    // A leave that does arrive while pressed keeps the pressed slices.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(16, 14));
    send(QEvent::Leave);
    // The reported state becomes Normal at once, but the pressed colour stays painted until the
    // release repaints it black.
    EXPECT_EQ(button->VisualState(), State::Normal);
    EXPECT_EQ(edge(), pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(60, 14));
    EXPECT_EQ(edge(), black);
}

} // namespace
