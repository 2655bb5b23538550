/*
 * Builds a gapless grid holding the skin frame and a content widget. The content widget's row lays
 * out a left column, a narrow fold button and a right column, and callers fill the left column.
 * Once the grid is installed on a widget, the QPointer goes null if that widget deletes it, so the
 * destructor then passes null.
 */
#include "Client/Shell/LayoutManager.h"

#include "Client/Shell/SkinFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

LayoutManager::LayoutManager() {
    contentWidget = new QWidget();
    contentWidget->setContentsMargins(0, 0, 0, 0);
    contentWidget->setStyleSheet("background-color : green");

    mainGrid = new QGridLayout();
    mainGrid->setContentsMargins(0, 0, 0, 0);
    mainGrid->setSpacing(0);
    // The frame is placed with no owner widget before the content takes row 0, column 1, as
    // MainWidget does with its outer grid.
    SkinFrame::Place(mainGrid, nullptr);
    mainGrid->addWidget(contentWidget, 0, 1);

    leftLayout = new QVBoxLayout();
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    rightLayout = new QVBoxLayout();
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    auto* buttonLayout = new QVBoxLayout();
    auto* button = new QPushButton("<");
    button->setFixedSize(8, 140);
    button->setContentsMargins(0, 0, 0, 0);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonLayout->addWidget(button);

    auto* row = new QHBoxLayout();
    row->addLayout(leftLayout);
    row->addLayout(buttonLayout);
    row->addLayout(rightLayout);
    contentWidget->setLayout(row);
}

LayoutManager::~LayoutManager() {
    SkinFrame::DeleteUnplaced(mainGrid);
}

void LayoutManager::AddLeftWidget(QWidget* w) {
    leftLayout->addWidget(w);
}
