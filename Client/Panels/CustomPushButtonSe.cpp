#include "Client/Panels/CustomPushButtonSe.h"

#include "Client/Shell/SkinResources.h"

#include <QEvent>
#include <QPainter>

namespace {

const QColor kNormalFill(0, 52, 63);
const QColor kHoverFill(0, 85, 103);
const QColor kPressedFill(2, 32, 38);

} // namespace

CustomPushButtonSe::CustomPushButtonSe(const QStringList& images, QWidget* parent)
    : QPushButton(parent), enabledIcon(images.value(0)), disabledIcon(images.value(1)),
      fill(kNormalFill, Qt::SolidPattern) {
    SkinResources::Load();
}

void CustomPushButtonSe::SetSlices(const char* set) {
    if (!set) {
        sliceLeft = sliceCentre = sliceRight = QImage();
        return;
    }
    const QString stem = QString(":/images/layoutbtn/sm_bt_%1_").arg(set);
    sliceLeft = QImage(stem + "left.png");
    sliceCentre = QImage(stem + "center.png");
    sliceRight = QImage(stem + "right.png");
}

bool CustomPushButtonSe::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
        if (state == State::Pressed) {
            state = State::Hover;
        } else {
            SetSlices("o");
            fill.setColor(kHoverFill);
            state = State::Hover;
            update();
        }
        break;
    case QEvent::Leave:
        if (state == State::Pressed) {
            state = State::Normal;
        } else {
            SetSlices(nullptr);
            fill.setColor(kNormalFill);
            state = State::Normal;
            update();
        }
        break;
    case QEvent::MouseButtonPress:
        SetSlices("p");
        fill.setColor(kPressedFill);
        state = State::Pressed;
        update();
        break;
    case QEvent::MouseButtonRelease:
        if (state == State::Normal) {
            SetSlices(nullptr);
            fill.setColor(kNormalFill);
        } else {
            SetSlices("o");
            fill.setColor(kHoverFill);
            state = State::Hover;
        }
        update();
        break;
    default:
        break;
    }
    return QPushButton::event(e);
}

void CustomPushButtonSe::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    QPainter painter(this);
    if (state != State::Normal)
        painter.fillRect(rect(), fill);
    painter.drawImage(QPoint(0, 0), sliceLeft, QRect(0, 0, sliceLeft.width(), h));
    painter.drawImage(QRect(sliceLeft.width(), 0, w - sliceLeft.width() - sliceRight.width(), h), sliceCentre);
    painter.drawImage(QPoint(w - sliceRight.width(), 0), sliceRight, QRect(0, 0, sliceRight.width(), h));
    const QImage& icon = isEnabled() ? enabledIcon : disabledIcon;
    const QRect iconRect((w - icon.width()) / 2, (h - icon.height()) / 2, icon.width(), icon.height());
    painter.fillRect(iconRect, fill);
    painter.drawImage(iconRect.topLeft(), icon);
}
