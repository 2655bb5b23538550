#include "Client/Panels/TimeLineWidget.h"
#include "Client/Panels/PanelStyles.h"
#include "tests/Client/Panels/PanelTestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Recorder zones of the time-zone engine: 7 is US Eastern (EDT from the second Sunday of March), 14 Berlin.
constexpr int kEastern = 7;
constexpr int kBerlin = 14;

// A cell colour with alpha 160 over the white bars.
QColor OverWhite(int r, int g, int b) {
    auto mix = [](int c) { return (c * 160 + 255 * 95 + 127) / 255; };
    return QColor(mix(r), mix(g), mix(b));
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

std::string Text(QColor c) {
    return c.name().toStdString();
}

// The x of the cursor column: the first pixel of the row that has the cursor's colour.
int CursorX(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(20, 0, 211))
            return x;
    return -1;
}

TEST(TimeLineGeometry, ByWidthAndHeight) {
    struct Case {
        int w, h;
        int s, x1, u, r, y1;
    };
    const Case cases[] = {
        {244, 190, 1, 100, 1, 7, 78},   // the narrowest width that gives a slot a pixel
        {245, 190, 1, 101, 1, 7, 78},   // the remainder goes left of the bars
        {387, 190, 1, 243, 1, 7, 78},   //
        {388, 190, 2, 100, 3, 7, 78},   // two pixels a slot: a quarter hour is 3 pixels
        {820, 190, 5, 100, 7, 7, 78},   // u = 720 / 96 = 7
        {1000, 190, 6, 136, 9, 7, 78},  //
        {1000, 250, 6, 136, 9, 10, 90}, // q = 40: y1 = 50 + 40 + 160 % 16
        {1000, 123, 6, 136, 9, 3, 72},  // q = 14: y1 = 50 + 14 + 56 % 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const TimeLineWidget::Geometry g = TimeLineWidget::GeometryFor(QSize(c.w, c.h));
        EXPECT_EQ(g.slotWidth, c.s);
        EXPECT_EQ(g.bar.left(), c.x1);
        EXPECT_EQ(g.bar.right(), c.w - 1);
        EXPECT_EQ(g.bar.bottom(), c.h - 1);
        EXPECT_EQ(g.quarterWidth, c.u);
        EXPECT_EQ(g.rowHeight, c.r);
        EXPECT_EQ(g.bar.top(), c.y1);
        // The sixteen rows end where five q from the strip end.
        EXPECT_EQ(g.bar.top() + 16 * g.rowHeight, 50 + 5 * ((c.h - 50) / 5));
        EXPECT_EQ(g.button, QRect(QPoint(0, 50), QPoint(c.x1 - 1, c.y1 - 1)));
    }
}

class TimeLineWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.resize(820, 190);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        dateEdit = panel.findChild<QDateEdit*>();
        timeEdit = panel.findChild<QTimeEdit*>();
        ASSERT_TRUE(dateEdit && timeEdit);
    }

    // Shows the recorder's clock at `now`; the date request it may cause is not what the tests look at.
    void SetClock(long now, int zone, int dst, int device = 5) {
        panel.SetCurrentTime(device, now, zone, dst);
        panel.resetTime();
    }

    QImage Picture() { return panel.grab().toImage(); }

    TimeLineWidget panel{nullptr};
    QDateEdit* dateEdit = nullptr;
    QTimeEdit* timeEdit = nullptr;
};

// Too narrow a panel would give slots no width: nothing drawn and a division by zero on a click in the bars. (Once
// shown, the edits' own minimum may keep it wider still, depending on the style.)
TEST(TimeLineWidget, NeverNarrowerThanADayOfOnePixelSlots) {
    TimeLineWidget panel(nullptr);
    panel.resize(150, 190);
    EXPECT_EQ(panel.width(), TimeLineWidget::MinimumWidth);
    panel.SetCurrentTime(1, Utc(2024, 7, 15, 12, 0, 0), kBerlin, 1);
    panel.resetTime();
    panel.OnTimeLineUpdate(new QStringList({QString(144, '1')}));
    const TimeLineWidget::Geometry g = TimeLineWidget::GeometryFor(panel.size());

    // A drag past the right edge picks the last quarter hour.
    const QPoint last(panel.width() - 1, g.bar.top() + 3);
    QTest::mousePress(&panel, Qt::LeftButton, {}, last);
    QMouseEvent drag(QEvent::MouseMove, QPointF(last + QPoint(50, 0)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&panel, &drag);
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, last + QPoint(50, 0));
    EXPECT_EQ(panel.findChild<QTimeEdit*>()->time(), QTime(23, 45, 0));
    const QImage image = panel.grab().toImage();
    EXPECT_TRUE(Near(image.pixelColor(g.bar.left() + 100, g.bar.top() + 3), OverWhite(255, 176, 101)));
}

// Camera 1's "6053102": cells in slots 0, 2, 3, 4 and 6 only, each in its kind's colour; other characters draw none.
TEST_F(TimeLineWidgetTest, SlotCharactersPaintTheirCells) {
    SetClock(Utc(2024, 7, 15, 10, 0, 0), kBerlin, 1); // the cursor stands at 12:00, away from these cells
    panel.OnTimeLineUpdate(new QStringList({"6053102", "90401"}));
    const QImage image = Picture();
    const int x1 = 100, y1 = 78, s = 5, r = 7;
    const QColor white(255, 255, 255);
    const QColor expected[] = {OverWhite(51, 243, 71),   white, OverWhite(244, 111, 111), OverWhite(134, 148, 231),
                               OverWhite(255, 176, 101), white, OverWhite(206, 118, 247)};
    for (int k = 0; k < 7; ++k) {
        const QColor seen = image.pixelColor(x1 + k * s + s / 2, y1 + r / 2);
        EXPECT_TRUE(Near(seen, expected[k])) << "slot " << k << ": " << Text(seen) << " not " << Text(expected[k]);
    }
    // Camera 2: '9' and '4' draw nothing, '1' in slot 4.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(image.pixelColor(x1 + k * s + s / 2, y1 + r + r / 2), white) << "slot " << k;
    EXPECT_TRUE(Near(image.pixelColor(x1 + 4 * s + s / 2, y1 + r + r / 2), OverWhite(255, 176, 101)));
    // Nothing for camera 3.
    EXPECT_EQ(image.pixelColor(x1 + s / 2, y1 + 2 * r + r / 2), white);

    // A new list replaces the old one as a whole.
    panel.OnTimeLineUpdate(new QStringList());
    EXPECT_EQ(Picture().pixelColor(x1 + s / 2, y1 + r / 2), white);
}

// The legend shows the kinds' colours opaque.
TEST_F(TimeLineWidgetTest, LegendSquares) {
    const QImage image = Picture();
    const struct {
        int x;
        QColor colour;
    } squares[] = {{27, QColor(51, 243, 71)},
                   {77, QColor(255, 176, 101)},
                   {167, QColor(206, 118, 247)},
                   {227, QColor(134, 148, 231)},
                   {297, QColor(244, 111, 111)}};
    for (const auto& square : squares) {
        EXPECT_EQ(image.pixelColor(square.x, 19), QColor(Qt::black)) << square.x;
        EXPECT_EQ(image.pixelColor(square.x + 6, 19), square.colour) << square.x;
    }
}

// A pick at a pixel reads as recorder-local time, converted with the recorder's zone and its daylight time.
TEST_F(TimeLineWidgetTest, PickingATimeInAZoneWithDaylightTime) {
    struct Case {
        QDate day;
        int quarters; // from x1, in quarter hours of u = 7 pixels at this width
        int dst;
        QTime shown;
        long utc;
    };
    const Case cases[] = {
        // 10:30 in July: EDT, four hours behind UTC; without the daylight flag EST all year.
        {QDate(2024, 7, 15), 42, 1, QTime(10, 30), Utc(2024, 7, 15, 14, 30, 0)},
        {QDate(2024, 7, 15), 42, 0, QTime(10, 30), Utc(2024, 7, 15, 15, 30, 0)},
        // The day daylight time starts at 02:00: 01:00 EST and 03:00 EDT are one hour apart.
        {QDate(2024, 3, 10), 4, 1, QTime(1, 0), Utc(2024, 3, 10, 6, 0, 0)},
        {QDate(2024, 3, 10), 12, 1, QTime(3, 0), Utc(2024, 3, 10, 7, 0, 0)},
        // A winter day.
        {QDate(2024, 1, 2), 95, 1, QTime(23, 45), Utc(2024, 1, 3, 4, 45, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString() + " " + c.shown.toString().toStdString());
        panel.SetCurrentTime(5, 0, kEastern, c.dst);
        panel.SetCalDate(5, c.day.year(), c.day.month(), c.day.day());
        QSignalSpy requests(&panel, &TimeLineWidget::OnRequestTimeLine);
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(100 + 7 * c.quarters, 150));
        EXPECT_EQ(timeEdit->time(), c.shown);
        EXPECT_EQ(dateEdit->date(), c.day);
        EXPECT_EQ(panel.GetSelectUTCTime(), c.utc);
        EXPECT_EQ(requests.count(), 0); // a pick asks for nothing
        EXPECT_EQ(CursorX(Picture(), 150), 100 + 7 * c.quarters);
    }
}

// x1 + 4u*10 + 2u is 10:30:00 (the hour is 4u = 28 pixels wide); a drag follows the pointer and stops at the day's
// end; a press left of the bars or above them leaves the time.
TEST_F(TimeLineWidgetTest, PressAndDragInTheBars) {
    SetClock(Utc(2024, 7, 15, 4, 0, 0), kEastern, 1);
    const QDate day = dateEdit->date();
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(100 + 28 * 10 + 14, 120));
    EXPECT_EQ(timeEdit->time(), QTime(10, 30, 0));
    QMouseEvent drag(QEvent::MouseMove, QPointF(100 + 28 * 14 + 7, 100), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&panel, &drag);
    EXPECT_EQ(timeEdit->time(), QTime(14, 15, 0));
    QMouseEvent past(QEvent::MouseMove, QPointF(2000, 100), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&panel, &past);
    EXPECT_EQ(timeEdit->time(), QTime(23, 57, 0));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(2000, 100));
    // Without a pressed button a move changes nothing.
    QTest::mouseMove(&panel, QPoint(150, 100));
    EXPECT_EQ(timeEdit->time(), QTime(23, 57, 0));
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(400, 60)); // above the bars
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 150)); // the group labels
    EXPECT_EQ(timeEdit->time(), QTime(23, 57, 0));
    EXPECT_EQ(dateEdit->date(), day);
}

// The refresh button asks for the shown day on release over it, changed or not; nothing else asks.
TEST_F(TimeLineWidgetTest, RefreshButtonAsksForTheShownDay) {
    SetClock(Utc(2024, 7, 15, 16, 0, 0), kEastern, 1, 9);
    QSignalSpy requests(&panel, &TimeLineWidget::OnRequestTimeLine);
    const QPoint button(50, 60);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, button);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0), QVariantList({9, 2024, 7, 15}));
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mousePress(&panel, Qt::LeftButton, {}, button);
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(requests.count(), 1);
}

// While recorded video plays the mouse does nothing, the refresh button included; the edits still follow playback.
TEST_F(TimeLineWidgetTest, StreamingIgnoresTheMouse) {
    SetClock(Utc(2024, 7, 15, 16, 0, 0), kEastern, 1);
    panel.OnStartStream();
    EXPECT_TRUE(panel.IsStreaming());
    QSignalSpy requests(&panel, &TimeLineWidget::OnRequestTimeLine);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(timeEdit->time(), QTime(12, 0, 0));
    panel.OnTimeLineBarUpdate(Utc(2024, 7, 15, 17, 1, 2));
    EXPECT_EQ(timeEdit->time(), QTime(13, 1, 2));
    panel.OnStopStream();
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(requests.count(), 1);
}

// The cursor follows playback in quarter-hour steps; a new recorder-local day asks for that day.
TEST_F(TimeLineWidgetTest, FollowsPlayback) {
    SetClock(Utc(2024, 7, 15, 14, 0, 0), kEastern, 1, 2); // 10:00 EDT
    EXPECT_EQ(CursorX(Picture(), 150), 100 + 40 * 7);
    QSignalSpy requests(&panel, &TimeLineWidget::OnRequestTimeLine);

    // 12:00 is 48 quarters of 7 pixels: 436, not the 12 o'clock line at 460.
    panel.OnTimeLineBarUpdate(Utc(2024, 7, 15, 16, 0, 0));
    EXPECT_EQ(CursorX(Picture(), 150), 436);
    EXPECT_EQ(timeEdit->time(), QTime(12, 0, 0));
    panel.OnTimeLineBarUpdate(Utc(2024, 7, 15, 16, 14, 59));
    EXPECT_EQ(timeEdit->time(), QTime(12, 14, 59));
    EXPECT_EQ(CursorX(Picture(), 150), 436);
    EXPECT_EQ(requests.count(), 0);

    // 04:05 UTC on the 16th is still the 15th in New York; 04:05 EDT is on the 16th.
    panel.OnTimeLineBarUpdate(Utc(2024, 7, 16, 3, 59, 0));
    EXPECT_EQ(requests.count(), 0);
    panel.OnTimeLineBarUpdate(Utc(2024, 7, 16, 4, 5, 0));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0), QVariantList({2, 2024, 7, 16}));
    EXPECT_EQ(CursorX(Picture(), 150), 100);

    // Setting the date already shown asks for nothing.
    panel.SetCalDate(2, 2024, 7, 16);
    EXPECT_EQ(requests.count(), 1);
    panel.SetCalDate(2, 2024, 7, 20);
    EXPECT_EQ(requests.count(), 2);
}

// A resize puts the cursor at the time edit's quarter hour of the new scale.
TEST_F(TimeLineWidgetTest, ResizeKeepsTheCursorOnTheTime) {
    SetClock(Utc(2024, 7, 15, 16, 0, 0), kEastern, 1); // 12:00
    panel.resize(1000, 190);
    // x1 = 136, u = 9.
    EXPECT_EQ(CursorX(Picture(), 150), 136 + 48 * 9);
}

// Play asks for all cameras from the selected time, forward at speed 1, and then ignores the mouse.
TEST_F(TimeLineWidgetTest, PlayFromTheSelectedTime) {
    SetClock(Utc(2024, 7, 15, 16, 0, 0), kBerlin, 1, 4);
    QSignalSpy plays(&panel, &TimeLineWidget::PlaySearchStream);
    panel.OnPlayBtnClicked();
    ASSERT_EQ(plays.count(), 1);
    EXPECT_EQ(plays.at(0), QVariantList({4, Long(0xffff), Long(Utc(2024, 7, 15, 16, 0, 0)), Long(0), 1, 1}));
    EXPECT_TRUE(panel.IsStreaming());
}

TEST_F(TimeLineWidgetTest, EditsCarryTheSharedStyleSheets) {
    EXPECT_EQ(dateEdit->styleSheet(), PanelStyles::DropDown);
    EXPECT_EQ(timeEdit->styleSheet(), PanelStyles::SpinBox);
    EXPECT_EQ(dateEdit->displayFormat(), "yyyy/MM/dd");
    EXPECT_TRUE(dateEdit->calendarPopup());
    EXPECT_EQ(dateEdit->minimumDate(), QDate(1970, 1, 1));
    EXPECT_EQ(dateEdit->maximumDate(), QDate(3000, 12, 31));
}

} // namespace
