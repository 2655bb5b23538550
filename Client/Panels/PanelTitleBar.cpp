/*
 * Builds a title strip of fixed height from three skin images on a black background, holding the
 * given label in a margin-free horizontal layout.
 */
#include "Client/Panels/PanelTitleBar.h"

#include "Client/Widgets/PainTitleWidget.h"

#include <QHBoxLayout>
#include <QLabel>

PainTitleWidget* PanelTitleBar::Make(QLabel* label, int height, Qt::Alignment alignment, QWidget* parent) {
    auto* title = new PainTitleWidget(QImage(":/images/skin/skin_sp_title_left.png"),
                                      QImage(":/images/skin/skin_sp_title_center.png"),
                                      QImage(":/images/skin/skin_sp_title_right.png"), parent);
    title->setStyleSheet("background-color:black");
    title->setFixedHeight(height);
    auto* layout = new QHBoxLayout(title);
    layout->setContentsMargins(0, 0, 0, 0);
    // A zero alignment keeps the layout's default, so callers pass {} when they want none.
    if (alignment)
        layout->setAlignment(alignment);
    label->setParent(title);
    layout->addWidget(label);
    return title;
}
