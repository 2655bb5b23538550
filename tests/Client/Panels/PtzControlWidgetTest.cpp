#include "Client/Panels/PtzControlWidget.h"
#include "Client/Panels/PanelStyles.h"
#include "Client/Panels/PtzRepeatClock.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A repeat clock that only moves when the test says so.
class ManualClock : public PtzRepeatClock {
public:
    void Start(int intervalMs) override {
        interval = intervalMs;
        elapsed = 0;
        active = true;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }

    // Lets `ms` milliseconds pass: a beat at every full interval while running.
    void Advance(int ms) {
        for (int i = 0; i < ms && active; ++i)
            if (++elapsed % interval == 0)
                emit Tick();
    }
    int interval = 0;

private:
    int elapsed = 0;
    bool active = false;
};

const QString kStop = "cmd=14&param1=0";

class PtzControlWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.resize(276, 386);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        presets = panel.findChild<QComboBox*>("presetList");
        steps = panel.findChild<QComboBox*>("stepList");
        ASSERT_TRUE(presets && steps);
    }

    QPushButton* Button(const char* name) {
        auto* button = panel.findChild<QPushButton*>(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }

    // The commands sent since the last call; queued work (a stop after a release) is let through first.
    QStringList Sent() {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QList<QVariant>& args : sent)
            texts << args.at(0).toString();
        sent.clear();
        return texts;
    }

    static QPoint Outside(QPushButton* button) { return QPoint(button->width() + 40, button->height() / 2); }

    ManualClock* clock = new ManualClock();
    PtzControlWidget panel{nullptr, clock};
    QSignalSpy sent{&panel, &PtzControlWidget::ReqPtzControl};
    QComboBox* presets = nullptr;
    QComboBox* steps = nullptr;
};

TEST_F(PtzControlWidgetTest, StartsOnPresetOneAndStepTwo) {
    EXPECT_EQ(presets->count(), 255);
    EXPECT_EQ(presets->currentText(), "1");
    EXPECT_EQ(steps->count(), 10);
    EXPECT_EQ(steps->currentText(), "2");
    EXPECT_EQ(steps->styleSheet(), PanelStyles::DropDown);
    EXPECT_EQ(panel.height(), 386);
    QTest::mouseClick(Button("up"), Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"cmd=2&param1=1", kStop}));
}

// Every control's command with the smallest and largest step; a direction's click ends with a stop.
TEST_F(PtzControlWidgetTest, CommandTexts) {
    struct Control {
        const char* name;
        int number;
        bool direction;
    };
    const Control controls[] = {
        {"leftUp", 6, true},      {"up", 2, true},         {"rightUp", 8, true},     {"left", 0, true},
        {"right", 1, true},       {"leftDown", 7, true},   {"down", 3, true},        {"rightDown", 9, true},
        {"zoomWide", 4, false},   {"zoomTele", 5, false},  {"focusNear", 12, false}, {"focusFar", 13, false},
        {"irisClose", 11, false}, {"irisOpen", 10, false},
    };
    for (int step : {0, 9}) {
        steps->setCurrentIndex(step);
        for (const Control& control : controls) {
            SCOPED_TRACE(control.name);
            QTest::mouseClick(Button(control.name), Qt::LeftButton);
            QStringList expected = {QString("cmd=%1&param1=%2").arg(control.number).arg(step)};
            if (control.direction)
                expected << kStop;
            EXPECT_EQ(Sent(), expected);
        }
    }

    presets->setCurrentIndex(0);
    QTest::mouseClick(Button("presetSet"), Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"cmd=15&param1=0"}));
    presets->setCurrentIndex(254);
    QTest::mouseClick(Button("presetRun"), Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"cmd=17&param1=254"}));
}

// Held a little over a second: a repeat every 200 ms, the click's command on release over the button, then the
// stop; nothing after that.
TEST_F(PtzControlWidgetTest, HoldRepeatsAndStopsOnRelease) {
    QPushButton* up = Button("up");
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(clock->interval, 200);
    clock->Advance(199);
    EXPECT_EQ(Sent(), QStringList());
    clock->Advance(1050 - 199);
    EXPECT_EQ(Sent(),
              QStringList({"cmd=2&param1=1", "cmd=2&param1=1", "cmd=2&param1=1", "cmd=2&param1=1", "cmd=2&param1=1"}));
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"cmd=2&param1=1", kStop}));
    EXPECT_FALSE(clock->IsActive());
    clock->Advance(2000);
    EXPECT_EQ(Sent(), QStringList());
}

// A step chosen during the hold changes only the final command.
TEST_F(PtzControlWidgetTest, StepChangedWhileHeld) {
    QPushButton* down = Button("down");
    QTest::mousePress(down, Qt::LeftButton);
    clock->Advance(400);
    steps->setCurrentIndex(4);
    clock->Advance(200);
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"cmd=3&param1=1", "cmd=3&param1=1", "cmd=3&param1=1", "cmd=3&param1=4", kStop}));
}

// Dragged off the button and let go there: the repeats end and the stop goes out, with no final move.
TEST_F(PtzControlWidgetTest, ReleaseAwayFromTheButtonStops) {
    QPushButton* left = Button("left");
    QTest::mousePress(left, Qt::LeftButton);
    clock->Advance(450);
    QMouseEvent away(QEvent::MouseMove, Outside(left), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(left, &away);
    QTest::mouseRelease(left, Qt::LeftButton, {}, Outside(left));
    EXPECT_EQ(Sent(), QStringList({"cmd=0&param1=1", "cmd=0&param1=1", kStop}));
    clock->Advance(2000);
    EXPECT_EQ(Sent(), QStringList());
}

// A release away from the button with no move before it reports no release; the next beat finds the button up and
// stops instead of repeating on.
TEST_F(PtzControlWidgetTest, LostReleaseStopsAtTheNextBeat) {
    QPushButton* rightDown = Button("rightDown");
    QTest::mousePress(rightDown, Qt::LeftButton);
    clock->Advance(250);
    QTest::mouseRelease(rightDown, Qt::LeftButton, {}, Outside(rightDown));
    ASSERT_FALSE(rightDown->isDown());
    EXPECT_EQ(Sent(), QStringList({"cmd=9&param1=1"}));
    clock->Advance(200);
    EXPECT_EQ(Sent(), QStringList({kStop}));
    EXPECT_FALSE(clock->IsActive());
    clock->Advance(2000);
    EXPECT_EQ(Sent(), QStringList());
}

// Zoom, focus, iris and presets do not repeat: one command, on release over the button.
TEST_F(PtzControlWidgetTest, LensAndPresetButtonsSendOnce) {
    for (const char* name : {"zoomTele", "focusFar", "irisOpen", "presetRun"}) {
        SCOPED_TRACE(name);
        QPushButton* button = Button(name);
        QTest::mousePress(button, Qt::LeftButton);
        clock->Advance(1000);
        EXPECT_EQ(Sent(), QStringList());
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(Sent().size(), 1);
    }
}

// The panel's own clock beats on a real timer and stops with the release.
TEST(PtzControlWidget, OwnClockRepeatsOnATimer) {
    PtzControlWidget panel(nullptr);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy sent(&panel, &PtzControlWidget::ReqPtzControl);
    auto* clock = panel.findChild<PtzRepeatClock*>();
    ASSERT_NE(clock, nullptr);
    auto* up = panel.findChild<QPushButton*>("up");
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_TRUE(clock->IsActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent.count() >= 2; }, 10000));
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_FALSE(clock->IsActive());
    EXPECT_EQ(sent.last().at(0).toString(), kStop);
}

} // namespace
