#include "Client/Panels/SearchLogWidget.h"
#include "Client/Panels/PanelStyles.h"
#include "tests/Client/Panels/PanelTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

constexpr int kBerlin = 14; // CEST, two hours ahead of UTC, in summer
constexpr int kDevice = 3;

// Row i of a search: 9:00:00 recorder-local time on 2024-07-15 plus i seconds.
QStringList Row(int i, const QString& camera = "1", const QString& text = "MOTION") {
    const int s = 9 * 3600 + i;
    return {QString("2024.7.15 %1:%2:%3").arg(s / 3600).arg(s / 60 % 60).arg(s % 60), "Front door", camera,
            QString("%1 %2").arg(text).arg(i)};
}

std::list<QStringList>* Rows(int first, int count) {
    auto* rows = new std::list<QStringList>();
    for (int i = first; i < first + count; ++i)
        rows->push_back(Row(i));
    return rows;
}

class SearchLogWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.SetCurrentTime(kDevice, Utc(2024, 7, 15, 14, 5, 30), kBerlin, 1); // 16:05:30 in Berlin
        panel.resetTime();
        table = panel.findChild<QTableWidget*>();
        fromDate = panel.findChild<QDateEdit*>("fromDate");
        toDate = panel.findChild<QDateEdit*>("toDate");
        fromTime = panel.findChild<QTimeEdit*>("fromTime");
        toTime = panel.findChild<QTimeEdit*>("toTime");
        orderList = panel.findChild<QComboBox*>("orderList");
        for (QPushButton* button : panel.findChildren<QPushButton*>()) {
            if (button->text() == "Search")
                searchButton = button;
            else if (button->text() == "Page Up")
                pageUp = button;
            else if (button->text() == "Page Down")
                pageDown = button;
        }
        ASSERT_TRUE(table && fromDate && toDate && fromTime && toTime && orderList && searchButton && pageUp &&
                    pageDown);
    }

    QCheckBox* Box(const QString& text) {
        for (QCheckBox* box : panel.findChildren<QCheckBox*>())
            if (box->text() == text)
                return box;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // The whole day, so that every row of Row() is inside it.
    void SearchTheDay() {
        fromTime->setTime(QTime(0, 0));
        toTime->setTime(QTime(23, 59));
        searchButton->click();
    }

    QStringList Shown(int column = 3) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, column)->text();
        return texts;
    }

    QStringList Logs(int first, int count) {
        QStringList texts;
        for (int i = first; i < first + count; ++i)
            texts << Row(i).last();
        return texts;
    }

    SearchLogWidget panel{nullptr};
    QTableWidget* table = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QTimeEdit* fromTime = nullptr;
    QTimeEdit* toTime = nullptr;
    QComboBox* orderList = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* pageUp = nullptr;
    QPushButton* pageDown = nullptr;
};

TEST_F(SearchLogWidgetTest, StartsOnTheRecordersDayUpToItsCurrentTime) {
    EXPECT_EQ(fromDate->date(), QDate(2024, 7, 15));
    EXPECT_EQ(toDate->date(), QDate(2024, 7, 15));
    EXPECT_EQ(fromTime->time(), QTime(0, 0, 0));
    EXPECT_EQ(toTime->time(), QTime(16, 5, 30));
    EXPECT_EQ(panel.Filter(), "111111111");
    EXPECT_EQ(fromDate->styleSheet(), PanelStyles::DropDown);
    EXPECT_EQ(orderList->styleSheet(), PanelStyles::DropDown);
    EXPECT_EQ(toTime->styleSheet(), PanelStyles::SpinBox);
    EXPECT_EQ(orderList->itemData(1).toInt(), 1);
}

// Each box clears its position of the filter; "All" sets them all and follows the other seven.
TEST_F(SearchLogWidgetTest, FilterTexts) {
    struct Step {
        const char* box;
        const char* filter;
        bool all;
    };
    const Step steps[] = {
        {"Motion", "101111111", false},    {"System", "101111011", false},     {"All", "111111111", true},
        {"All", "000000011", false},       {"Alarm", "100000011", false},      {"Setup", "100100011", false},
        {"S.M.A.R.T", "100110011", false}, {"Video Loss", "100111011", false}, {"Record", "101111011", false},
        {"Motion", "111111011", false},    {"System", "111111111", true}, // the last of the seven ticks "All"
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.box);
        Box(step.box)->click();
        EXPECT_EQ(panel.Filter(), step.filter);
        EXPECT_EQ(Box("All")->isChecked(), step.all);
    }
}

// The period leaves in UTC: "From" at its minute's start, "To" to its minute's end, so that the entries of the
// last minute are found.
TEST_F(SearchLogWidgetTest, QueryForTheRecorderLocalPeriod) {
    QSignalSpy searches(&panel, &SearchLogWidget::OnSearchByEvent);
    Box("Motion")->click();
    searchButton->click();
    ASSERT_EQ(searches.count(), 1);
    EXPECT_EQ(searches.at(0), QVariantList({kDevice, Long(Utc(2024, 7, 14, 22, 0, 0)),
                                            Long(Utc(2024, 7, 15, 14, 5, 59)), 0, 1, QString("101111111")}));

    orderList->setCurrentIndex(1);
    fromTime->setTime(QTime(10, 0, 30));
    toTime->setTime(QTime(10, 0, 45));
    searchButton->click();
    ASSERT_EQ(searches.count(), 2);
    EXPECT_EQ(searches.at(1), QVariantList({kDevice, Long(Utc(2024, 7, 15, 8, 0, 0)), Long(Utc(2024, 7, 15, 8, 0, 59)),
                                            1, 1, QString("101111111")}));

    // A period across midnight and a date change.
    fromDate->setDate(QDate(2024, 7, 14));
    fromTime->setTime(QTime(23, 30));
    toTime->setTime(QTime(0, 30));
    searchButton->click();
    ASSERT_EQ(searches.count(), 3);
    EXPECT_EQ(searches.at(2).at(1), Long(Utc(2024, 7, 14, 21, 30, 0)));
    EXPECT_EQ(searches.at(2).at(2), Long(Utc(2024, 7, 14, 22, 30, 59)));

    // "From" after "To" starts nothing.
    fromDate->setDate(QDate(2024, 7, 15));
    fromTime->setTime(QTime(10, 1));
    toTime->setTime(QTime(10, 0, 59));
    searchButton->click();
    EXPECT_EQ(searches.count(), 3);
}

// A full reply of 100 asks for the next part from the last new entry's time; its repeat of that entry is dropped.
TEST_F(SearchLogWidgetTest, GathersPartsOfOneHundred) {
    QSignalSpy searches(&panel, &SearchLogWidget::OnSearchByEvent);
    orderList->setCurrentIndex(1);
    SearchTheDay();
    ASSERT_EQ(searches.count(), 1);
    const long end = Utc(2024, 7, 15, 21, 59, 59);

    panel.OnSearchUpdateDvrLog(Rows(0, 100));
    EXPECT_EQ(Shown(), Logs(0, 20));
    ASSERT_EQ(searches.count(), 2);
    // Row 99 is 9:01:39 in Berlin, 7:01:39 UTC.
    EXPECT_EQ(searches.at(1),
              QVariantList({kDevice, Long(Utc(2024, 7, 15, 7, 1, 39)), Long(end), 1, 1, QString("111111111")}));

    // Paging covers what has come while the next part is awaited (it may never be answered).
    for (int page = 1; page < 6; ++page)
        pageDown->click();
    EXPECT_EQ(Shown(), Logs(80, 20));
    for (int page = 1; page < 6; ++page)
        pageUp->click();
    EXPECT_EQ(Shown(), Logs(0, 20));

    panel.OnSearchUpdateDvrLog(Rows(99, 40));
    EXPECT_EQ(searches.count(), 2); // fewer than 100: complete
    EXPECT_EQ(Shown(), Logs(0, 20));
    for (int page = 1; page < 7; ++page)
        pageDown->click();
    EXPECT_EQ(Shown(), Logs(120, 19)); // 139 rows: the seventh page holds 120 to 138
    pageDown->click();
    EXPECT_EQ(Shown(), Logs(120, 19));

    // A full reply that brings nothing new ends the search.
    SearchTheDay();
    panel.OnSearchUpdateDvrLog(Rows(0, 100));
    ASSERT_EQ(searches.count(), 4);
    panel.OnSearchUpdateDvrLog(Rows(0, 100));
    EXPECT_EQ(searches.count(), 4);
}

// 20 rows to a page, each row on exactly one page.
TEST_F(SearchLogWidgetTest, Paging) {
    struct Case {
        int rows;
        int pages;
    };
    for (const Case& c : {Case{19, 1}, Case{20, 1}, Case{21, 2}, Case{40, 2}, Case{41, 3}}) {
        SCOPED_TRACE(c.rows);
        SearchTheDay();
        panel.OnSearchUpdateDvrLog(Rows(0, c.rows));
        QStringList seen = Shown();
        int pages = 1;
        for (;;) {
            const QStringList before = Shown();
            pageDown->click();
            if (Shown() == before)
                break;
            EXPECT_EQ(Shown(), Logs(pages * 20, std::min(20, c.rows - pages * 20)));
            seen << Shown();
            ++pages;
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(seen, Logs(0, c.rows));
        for (int i = 0; i < c.pages; ++i)
            pageUp->click();
        EXPECT_EQ(Shown(), Logs(0, std::min(20, c.rows)));
        pageUp->click();
        EXPECT_EQ(Shown(), Logs(0, std::min(20, c.rows)));
    }
}

// Entries of different cameras with the same time and text are different entries; a row seen before is not.
TEST_F(SearchLogWidgetTest, DuplicatesAreWholeRows) {
    SearchTheDay();
    auto* rows = new std::list<QStringList>();
    rows->push_back(Row(5, "1", "VIDEO LOSS"));
    rows->push_back(Row(5, "2", "VIDEO LOSS"));
    rows->push_back(Row(5, "1", "VIDEO LOSS"));
    panel.OnSearchUpdateDvrLog(rows);
    EXPECT_EQ(Shown(2), QStringList({"1", "2"}));
}

// A double click plays all cameras from the row's recorder-local time; a row whose time cannot be read plays nothing.
TEST_F(SearchLogWidgetTest, DoubleClickPlaysFromTheEntry) {
    SearchTheDay();
    auto* rows = Rows(0, 3);
    rows->push_back({"2024.7.15 25:00:00", "Front door", "1", "BAD TIME"});
    panel.OnSearchUpdateDvrLog(rows);
    panel.resize(1000, 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy plays(&panel, &SearchLogWidget::PlaySearchStream);
    auto doubleClick = [&](int row) {
        const QPoint at = table->visualItemRect(table->item(row, 1)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(2);
    ASSERT_EQ(plays.count(), 1);
    EXPECT_EQ(plays.at(0), QVariantList({kDevice, Long(0xffff), Long(Utc(2024, 7, 15, 7, 0, 2)), Long(0), 1, 1}));
    doubleClick(3);
    EXPECT_EQ(plays.count(), 1);
}

TEST_F(SearchLogWidgetTest, ResetListEmptiesEverything) {
    SearchTheDay();
    panel.OnSearchUpdateDvrLog(Rows(0, 45));
    pageDown->click();
    panel.resetList();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Log");
    pageDown->click();
    EXPECT_EQ(table->rowCount(), 0);
    // What was gathered is gone: the same rows count as new again.
    panel.OnSearchUpdateDvrLog(Rows(0, 5));
    EXPECT_EQ(Shown(), Logs(0, 5));
}

} // namespace
