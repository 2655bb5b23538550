/*
 * Builds the frame's pieces as empty widgets painted by a style-sheet background image, sized only
 * by fixed sizes and size policies, and puts them around the grid's centre cell. DeleteUnplaced
 * frees a layout tree that never got a parent, along with the parentless widgets in it.
 */
#include "Client/Shell/SkinFrame.h"

#include "Client/Widgets/SkinResources.h"

#include <QGridLayout>
#include <QWidget>

namespace {

QWidget* Piece(QWidget* parent, const char* image, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical) {
    auto* piece = new QWidget(parent);
    piece->setContentsMargins(0, 0, 0, 0);
    piece->setSizePolicy(horizontal, vertical);
    piece->setStyleSheet(QString("background-image: url(%1)").arg(image));
    return piece;
}

} // namespace

void SkinFrame::Place(QGridLayout* grid, QWidget* parent) {
    // The ":/images/frame" paths resolve only once the resources are loaded.
    SkinResources::Load();
    QWidget* left = Piece(parent, ":/images/frame/skin_frame_l.png", QSizePolicy::Fixed, QSizePolicy::Expanding);
    left->setFixedWidth(4);
    left->setBaseSize(4, 50);
    QWidget* right = Piece(parent, ":/images/frame/skin_frame_r.png", QSizePolicy::Fixed, QSizePolicy::Expanding);
    right->setFixedWidth(4);
    right->setBaseSize(4, 50);
    QWidget* bottomLeft = Piece(parent, ":/images/frame/skin_frame_bl.png", QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottomLeft->setFixedSize(4, 4);
    QWidget* bottom = Piece(parent, ":/images/frame/skin_frame_b.png", QSizePolicy::Expanding, QSizePolicy::Fixed);
    bottom->setFixedHeight(4);
    bottom->setBaseSize(50, 4);
    QWidget* bottomRight = Piece(parent, ":/images/frame/skin_frame_br.png", QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottomRight->setFixedSize(4, 4);

    grid->addWidget(left, 0, 0);
    grid->addWidget(right, 0, 2);
    grid->addWidget(bottomLeft, 1, 0);
    grid->addWidget(bottom, 1, 1);
    grid->addWidget(bottomRight, 1, 2);
}

void SkinFrame::DeleteUnplaced(QLayout* layout) {
    // A layout with a parent belongs to a widget or an outer layout, which deletes it; only a free
    // one is handled here.
    if (layout == nullptr || layout->parent() != nullptr)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        // An inner layout is its own item, so detaching it lets the recursive call get past its
        // parent check and delete it, and the loop skips the separate item deletion.
        if (QLayout* inner = item->layout()) {
            inner->setParent(nullptr);
            DeleteUnplaced(inner);
            continue;
        }
        // A widget that has a parent is left for that parent to delete.
        if (QWidget* widget = item->widget(); widget != nullptr && widget->parent() == nullptr)
            delete widget;
        delete item;
    }
    delete layout;
}
