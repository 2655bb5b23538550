/*
 * Tests the DVR log panel's table: its four columns and look, the order in which batches of log
 * rows appear, that no row is ever dropped, and that cells are read-only while a click selects a
 * whole row. OnUpdateDvrLog takes a heap-allocated list whose rows hold a date/time, a device
 * name, a channel and a log text. The table is found as a QTableWidget child of the panel.
 */
#include "Client/Panels/DvrLogViewWidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a heap batch with one row per log text and the other three fields fixed, so only column 3
// tells the rows apart. OnUpdateDvrLog takes the list.
std::list<QStringList>* Batch(std::initializer_list<const char*> logs) {
    auto* rows = new std::list<QStringList>();
    for (const char* log : logs)
        rows->push_back({"2024.3.7 9:5:0", "Front door", "1", log});
    return rows;
}

// Returns one column's texts from top to bottom, and needs an item in every cell of that column.
QStringList Column(QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

class DvrLogViewWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = panel.findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
    }
    // The panel is built before SetUp runs, so its table already exists for the lookup.
    DvrLogViewWidget panel{nullptr};
    QTableWidget* table = nullptr;
};

TEST_F(DvrLogViewWidgetTest, ColumnsTitleAndLook) {
    ASSERT_EQ(table->columnCount(), 4);
    const char* titles[] = {"Date/Time", "Device Name", "Channel", "Log"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table->horizontalHeaderItem(i)->text(), titles[i]);
    EXPECT_EQ(table->columnWidth(0), 150);
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    EXPECT_EQ(table->maximumHeight(), 191);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    // The title is any QLabel whose text is DVR Log, searched among all the panel's labels.
    bool titled = false;
    for (QLabel* label : panel.findChildren<QLabel*>())
        titled = titled || label->text() == "DVR Log";
    EXPECT_TRUE(titled);
}

// Within a batch the last row ends on top, and every batch goes above the older ones.
TEST_F(DvrLogViewWidgetTest, NewestRowsOnTop) {
    panel.OnUpdateDvrLog(Batch({"A", "B", "C"}));
    // A, B, C shows as C, B, A, the same result as putting each row in at the top in turn.
    EXPECT_EQ(Column(table, 3), QStringList({"C", "B", "A"}));
    panel.OnUpdateDvrLog(Batch({"D", "E"}));
    // D and E land above C, giving E, D, C, B, A.
    EXPECT_EQ(Column(table, 3), QStringList({"E", "D", "C", "B", "A"}));
    EXPECT_EQ(table->item(0, 0)->text(), "2024.3.7 9:5:0");
    EXPECT_EQ(table->item(0, 1)->text(), "Front door");
    EXPECT_EQ(table->item(0, 2)->text(), "1");
    EXPECT_EQ(table->rowHeight(0), 21);

    // An empty batch adds nothing (and is deleted: the leak check would tell).
    panel.OnUpdateDvrLog(new std::list<QStringList>());
    EXPECT_EQ(table->rowCount(), 5);
}

// Rows are never dropped: the table keeps every entry it was given.
TEST_F(DvrLogViewWidgetTest, KeepsEveryRow) {
    // Thirty batches of 100 rows are numbered 0 to 2999 in arrival order. 2999 ends on top and 0
    // at the bottom, with all 3000 kept.
    for (int batch = 0; batch < 30; ++batch) {
        auto* rows = new std::list<QStringList>();
        for (int i = 0; i < 100; ++i)
            rows->push_back({"2024.3.7 9:5:0", "Front door", " ", QString::number(batch * 100 + i)});
        panel.OnUpdateDvrLog(rows);
    }
    ASSERT_EQ(table->rowCount(), 3000);
    EXPECT_EQ(table->item(0, 3)->text(), "2999");
    EXPECT_EQ(table->item(2999, 3)->text(), "0");
}

TEST_F(DvrLogViewWidgetTest, CellsAreReadOnlyAndAClickSelectsTheRow) {
    panel.OnUpdateDvrLog(Batch({"A", "B"}));
    // A row longer than the table puts nothing past the last column.
    auto* odd = new std::list<QStringList>({{"t", "d", "1", "log", "extra"}});
    panel.OnUpdateDvrLog(odd);
    EXPECT_EQ(table->columnCount(), 4);
    // Row 0 is the odd row, the newest, and its log cell lacks the editable flag.
    EXPECT_FALSE(table->item(0, 3)->flags() & Qt::ItemIsEditable);

    // The panel is shown at a fixed size so that row 1 has an on-screen rect to click.
    panel.resize(800, 220);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QRect cell = table->visualItemRect(table->item(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    // One selected row shows up as four selected items, one per column.
    EXPECT_EQ(table->selectedItems().size(), 4);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // The double click opens no line edit inside the viewport.
    EXPECT_EQ(table->viewport()->findChild<QLineEdit*>(), nullptr); // no editor opened
}

} // namespace
