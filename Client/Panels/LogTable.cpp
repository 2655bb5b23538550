#include "Client/Panels/LogTable.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kDateColumnWidth = 150;
constexpr int kDeviceColumn = 1;

} // namespace

QTableWidget* LogTable::Make(QWidget* parent) {
    auto* table = new QTableWidget(0, 4, parent);
    SetTitles(table);
    table->setColumnWidth(0, kDateColumnWidth);
    // The device names get the date's width, and at least their title's.
    table->resizeColumnToContents(kDeviceColumn);
    table->setColumnWidth(kDeviceColumn, std::max(table->columnWidth(kDeviceColumn), kDateColumnWidth));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    // Rows are 21 pixels high; the header's own minimum (from the font) would round them up.
    table->verticalHeader()->setMinimumSectionSize(21);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

void LogTable::SetTitles(QTableWidget* table) {
    table->setHorizontalHeaderLabels({"Date/Time", "Device Name", "Channel", "Log"});
}

void LogTable::SetRow(QTableWidget* table, int row, const QStringList& strings) {
    table->setRowHeight(row, 21);
    const int columns = std::min(int(strings.size()), table->columnCount());
    for (int column = 0; column < columns; ++column) {
        auto* item = new QTableWidgetItem(strings.at(column));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // A text longer than its column is shown cut short; the whole of it comes up over the cell.
        item->setToolTip(Qt::convertFromPlainText(strings.at(column), Qt::WhiteSpaceNoWrap));
        table->setItem(row, column, item);
    }
}
