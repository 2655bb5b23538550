#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

// The four-column table of recorder log rows that the log panel and the event-log search both show. GUI thread.
class LogTable {
public:
    // The table: "Date/Time" 150 pixels wide, "Device Name" as wide and at least as its title, "Channel", and "Log" to
    // the right edge; no row header; one whole row selected at a time.
    static QTableWidget* Make(QWidget* parent);
    // Its column titles, set again after the table has been cleared.
    static void SetTitles(QTableWidget* table);
    // Fills a row of the table, 21 pixels high, with one read-only item per string (none past the last column), each
    // with its whole text as its tool tip.
    static void SetRow(QTableWidget* table, int row, const QStringList& strings);
};
