#include "Client/Panels/SearchBottomWidget.h"
#include "Client/Panels/SearchCalendarWidget.h"
#include "Client/Panels/SearchLogWidget.h"
#include "Client/Panels/TimeLineWidget.h"
#include "tests/Client/Panels/PanelTestSupport.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

constexpr int kEastern = 7;

TEST(SearchBottomWidget, HoldsBothPagesAndStopsPlaybackOnEveryTabChange) {
    SearchBottomWidget area(nullptr);
    auto* tabs = area.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Search By Time");
    EXPECT_EQ(tabs->tabText(1), "Search By Event");
    EXPECT_EQ(tabs->widget(0), area.GetTimeLineWidgetPrt());
    EXPECT_EQ(tabs->widget(1), area.GetSerchLogWidgetPtr());

    QSignalSpy stops(&area, &SearchBottomWidget::ReqSearchPlay);
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    ASSERT_EQ(stops.count(), 2);
    EXPECT_EQ(stops.at(0), QVariantList({1, 3}));
    EXPECT_EQ(stops.at(1), QVariantList({1, 3}));
}

// Entering the Search view hands both pages the recorder's clock: the time line asks for the recorder-local day when
// it differs from the one shown, the event log's period ends at the current time.
TEST(SearchBottomWidget, CurrentTimeReachesBothPages) {
    SearchBottomWidget area(nullptr);
    TimeLineWidget* timeLine = area.GetTimeLineWidgetPrt();
    QSignalSpy requests(timeLine, &TimeLineWidget::OnRequestTimeLine);
    // 02:30 UTC on the 16th is the 15th in New York.
    area.SetCurrentTime(8, Utc(2024, 7, 16, 2, 30, 0), kEastern, 1);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0), QVariantList({8, 2024, 7, 15}));
    EXPECT_EQ(timeLine->findChild<QTimeEdit*>()->time(), QTime(22, 30, 0));
    EXPECT_EQ(timeLine->GetSelectUTCTime(), Utc(2024, 7, 16, 2, 30, 0));
    EXPECT_EQ(timeLine->ZoneIndex(), kEastern);
    EXPECT_EQ(timeLine->DaylightFlag(), 1);
    EXPECT_EQ(area.GetSerchLogWidgetPtr()->findChild<QTimeEdit*>("toTime")->time(), QTime(22, 30, 0));

    // The same day again asks for nothing; SetDate moves the time line to another day, which it asks for.
    area.SetCurrentTime(8, Utc(2024, 7, 16, 3, 0, 0), kEastern, 1);
    EXPECT_EQ(requests.count(), 1);
    area.SetDate(8, 2024, 7, 1);
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(1), QVariantList({8, 2024, 7, 1}));
    EXPECT_EQ(timeLine->findChild<QDateEdit*>()->date(), QDate(2024, 7, 1));
}

// The adapter's slot strings pass through to the time line, which owns and paints them; clearWidget empties them
// for the next paint.
TEST(SearchBottomWidget, PassesTheSlotStringsOn) {
    SearchBottomWidget area(nullptr);
    area.resize(1000, 220);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    TimeLineWidget* timeLine = area.GetTimeLineWidgetPrt();
    const TimeLineWidget::Geometry g = TimeLineWidget::GeometryFor(timeLine->size());
    const QPoint cell(g.bar.left() + 50 * g.slotWidth + g.slotWidth / 2, g.bar.top() + g.rowHeight / 2);
    auto blue = [&] {
        const QColor seen = timeLine->grab().toImage().pixelColor(cell);
        return seen.blue() > seen.red() + 40;
    };
    area.OnTimeLineUpdate(new QStringList({QString(144, '3')}));
    EXPECT_TRUE(blue());
    area.clearWidget();
    EXPECT_FALSE(blue());
}

class SearchCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.setFixedSize(276, 277);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        calendar = panel.findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        panel.SetDeviceIdx(6);
        panel.SetCurrentDay(2024, 7, 3);
    }

    // Clicks the cell that shows `day` (the days used are shown once: no neighbouring month shows them).
    void ClickDay(int day) {
        auto* view = calendar->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        for (int row = 1; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (index.data().toInt() == day) {
                    const QPoint at = view->visualRect(index).center();
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                    return;
                }
            }
        FAIL() << "no cell for day " << day;
    }

    SearchCalendarWidget panel{nullptr};
    QCalendarWidget* calendar = nullptr;
};

TEST_F(SearchCalendarTest, ADayClickedAsksForItsTimeLine) {
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 7, 3));
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_TRUE(calendar->isGridVisible());
    QSignalSpy requests(&panel, &SearchCalendarWidget::OnRequestTimeLine);
    ClickDay(18);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0), QVariantList({6, 2024, 7, 18}));
    // Selecting a day from the program asks for nothing.
    panel.SetCurrentDay(2024, 8, 9);
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 8, 9));
}

// While recorded video plays a click on a day asks for nothing; after the stop it asks again.
TEST_F(SearchCalendarTest, BlockedDuringPlayback) {
    QSignalSpy requests(&panel, &SearchCalendarWidget::OnRequestTimeLine);
    panel.OnStartStream();
    ClickDay(20);
    EXPECT_EQ(requests.count(), 0);
    panel.OnStopStream();
    ClickDay(21);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0), QVariantList({6, 2024, 7, 21}));
}

} // namespace
