/*
 * Makes an unattached, gapless skin-frame grid; the destructor passes it to
 * SkinFrame::DeleteUnplaced, as null if something else has deleted it.
 */
#include "Client/Shell/MainLayout.h"

#include "Client/Shell/SkinFrame.h"

#include <QGridLayout>

MainLayout::MainLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    frameGrid = new QGridLayout();
    frameGrid->setContentsMargins(0, 0, 0, 0);
    frameGrid->setSpacing(0);
    SkinFrame::Place(frameGrid, nullptr);
}

MainLayout::~MainLayout() {
    SkinFrame::DeleteUnplaced(frameGrid);
}
