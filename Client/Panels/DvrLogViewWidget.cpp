/*
 * Builds the log panel as a title bar over a log table of fixed height and, on each update, pushes
 * the incoming rows onto the top of the table.
 */
#include "Client/Panels/DvrLogViewWidget.h"

#include "Client/Panels/LogTable.h"
#include "Client/Panels/PanelTitleBar.h"
#include "Client/Widgets/PainTitleWidget.h"
#include "Client/Widgets/SkinResources.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

DvrLogViewWidget::DvrLogViewWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* label = new QLabel("DVR Log");
    label->setStyleSheet("font:'Arial Regular' 13pt;color:white;margin-left:10;background-color:transparent");
    layout->addWidget(PanelTitleBar::Make(label, 29, {}, this));

    table = LogTable::Make(this);
    table->setFixedHeight(191);
    table->setStyleSheet("*{border-left:1px #000000;border-right:1px #000000}:QScrollBar{}");
    layout->addWidget(table);
}

void DvrLogViewWidget::OnUpdateDvrLog(std::list<QStringList>* lsMsgList) {
    // The unique_ptr takes the list at once, so it is deleted on every path out, including the
    // null check below.
    const std::unique_ptr<std::list<QStringList>> rows(lsMsgList);
    if (!rows)
        return;
    for (const QStringList& row : *rows) {
        // Each row is inserted at index 0, so the last row of the list ends up on top.
        table->insertRow(0);
        LogTable::SetRow(table, 0, row);
    }
}
