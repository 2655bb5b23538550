/*
 * Paints the title bar by hand on each paint event: a black fill, the three images, then the base
 * widget's own painting.
 */
#include "Client/Widgets/PainTitleWidget.h"

#include "Client/Widgets/SkinResources.h"

#include <QPainter>

PainTitleWidget::PainTitleWidget(QImage left, QImage centre, QImage right, QWidget* parent)
    : QWidget(parent), left(std::move(left)), centre(std::move(centre)), right(std::move(right)) {
    SkinResources::Load();
    // The paint event covers the whole rectangle itself, so Qt's background fill is not needed.
    setAutoFillBackground(false);
}

void PainTitleWidget::paintEvent(QPaintEvent* e) {
    const int w = width(), h = height();
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(QPoint(0, 0), left, QRect(0, 0, left.width(), h));
        // The centre takes the width the ends leave: 300 wide with 20 and 30 px ends gives 250.
        painter.drawImage(QRect(left.width(), 0, w - left.width() - right.width(), h), centre);
        painter.drawImage(QPoint(w - right.width(), 0), right, QRect(0, 0, right.width(), h));
    }
    QWidget::paintEvent(e);
}
