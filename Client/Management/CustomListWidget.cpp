/*
 * Moves the current row with Up and Down and ignores every other key, so the parent widget
 * receives it.
 */
#include "Client/Management/CustomListWidget.h"

#include <QKeyEvent>

CustomListWidget::CustomListWidget(QWidget* parent) : QListWidget(parent) {}

void CustomListWidget::keyPressEvent(QKeyEvent* event) {
    const int row = currentRow();
    if (event->key() == Qt::Key_Down && row < count() - 1) {
        // With no current row (-1), Down selects row 0. Down on the last row, like Up on row 0,
        // falls through to ignore().
        setCurrentRow(row < 0 ? 0 : row + 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up && row > 0) {
        setCurrentRow(row - 1);
        event->accept();
        return;
    }
    event->ignore();
}
