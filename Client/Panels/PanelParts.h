#pragma once

#include <QStringList>

class PainTitleWidget;
class QLabel;
class QTableWidget;
class QWidget;

// Pieces that several panels build alike: the three-image title bar holding a label, and the four-column table of
// recorder log rows. GUI thread.
class PanelParts {
public:
    // A black title bar of `height` pixels with `label` in a horizontal box of margin 0.
    static PainTitleWidget* TitleBar(QLabel* label, int height, Qt::Alignment alignment, QWidget* parent);

    // The table of log rows: "Date/Time" 150 pixels wide, "Device Name", "Channel", and "Log" to the right edge; no
    // row header; one whole row selected at a time.
    static QTableWidget* LogTable(QWidget* parent);
    // Its column titles, set again after the table has been cleared.
    static void SetLogTitles(QTableWidget* table);
    // Fills a row of the table, 21 pixels high, with one read-only item per string (none past the last column).
    static void SetLogRow(QTableWidget* table, int row, const QStringList& strings);
};
