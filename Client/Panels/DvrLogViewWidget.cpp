#include "Client/Panels/DvrLogViewWidget.h"

#include "Client/Shell/PainTitleWidget.h"
#include "Client/Shell/SkinResources.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

DvrLogViewWidget::DvrLogViewWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new PainTitleWidget(QImage(":/images/skin/skin_sp_title_left.png"),
                                      QImage(":/images/skin/skin_sp_title_center.png"),
                                      QImage(":/images/skin/skin_sp_title_right.png"), this);
    title->setStyleSheet("background-color:black");
    title->setFixedHeight(29);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("DVR Log", title);
    label->setStyleSheet("font:'Arial Regular' 13pt;color:white;margin-left:10;background-color:transparent");
    titleLayout->addWidget(label);
    layout->addWidget(title);

    table = new QTableWidget(0, 4, this);
    table->setHorizontalHeaderLabels({"Date/Time", "Device Name", "Channel", "Log"});
    table->setColumnWidth(0, 150);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    // Rows are 21 pixels high; the header's own minimum (from the font) would round them up.
    table->verticalHeader()->setMinimumSectionSize(21);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setFixedHeight(191);
    table->setStyleSheet("*{border-left:1px #000000;border-right:1px #000000}:QScrollBar{}");
    layout->addWidget(table);
}

void DvrLogViewWidget::OnUpdateDvrLog(std::list<QStringList>* lsMsgList) {
    const std::unique_ptr<std::list<QStringList>> rows(lsMsgList);
    if (!rows)
        return;
    for (const QStringList& row : *rows) {
        table->insertRow(0);
        table->setRowHeight(0, 21);
        const int columns = std::min(int(row.size()), table->columnCount());
        for (int column = 0; column < columns; ++column) {
            auto* item = new QTableWidgetItem(row.at(column));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table->setItem(0, column, item);
        }
    }
}
