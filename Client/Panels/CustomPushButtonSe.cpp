/*
 * Paints a push button from a fill colour, three background slices and a centred icon, and changes
 * that look as the mouse enters, leaves, presses and releases. event() picks the new look and
 * calls Show(), which loads that look's slices and colour and schedules a repaint; the event then
 * goes on to QPushButton so clicks still work. paintEvent() draws whatever Show() last left; in
 * the normal look there are no slices and only the icon's own rectangle gets the fill.
 */
#include "Client/Panels/CustomPushButtonSe.h"

#include "Client/Widgets/SkinResources.h"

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

void CustomPushButtonSe::Show(State look) {
    state = look;
    switch (look) {
    case State::Normal:
        sliceLeft = sliceCentre = sliceRight = QImage();
        fill.setColor(kNormalFill);
        break;
    case State::Hover:
    case State::Pressed: {
        // The look picks the image set, for example Hover gives sm_bt_o_left.png,
        // sm_bt_o_center.png and sm_bt_o_right.png.
        const QString stem = QString(":/images/layoutbtn/sm_bt_%1_").arg(look == State::Hover ? "o" : "p");
        sliceLeft = QImage(stem + "left.png");
        sliceCentre = QImage(stem + "center.png");
        sliceRight = QImage(stem + "right.png");
        fill.setColor(look == State::Hover ? kHoverFill : kPressedFill);
        break;
    }
    }
    update();
}

bool CustomPushButtonSe::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
        // Entering or leaving while pressed changes the state only: the pressed look stays until the release.
        if (state == State::Pressed)
            state = State::Hover;
        else
            Show(State::Hover);
        break;
    case QEvent::Leave:
        if (state == State::Pressed)
            state = State::Normal;
        else
            Show(State::Normal);
        break;
    case QEvent::MouseButtonPress:
        Show(State::Pressed);
        break;
    case QEvent::MouseButtonRelease:
        // A release after leaving while pressed finds the state Normal and shows normal; otherwise
        // the pointer is still over the button, so it shows hover.
        Show(state == State::Normal ? State::Normal : State::Hover);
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
    // The centre slice stretches over the width left between the two end slices; the ends are
    // drawn at their own width, cropped to the button height.
    painter.drawImage(QRect(sliceLeft.width(), 0, w - sliceLeft.width() - sliceRight.width(), h), sliceCentre);
    painter.drawImage(QPoint(w - sliceRight.width(), 0), sliceRight, QRect(0, 0, sliceRight.width(), h));
    const QImage& icon = isEnabled() ? enabledIcon : disabledIcon;
    const QRect iconRect((w - icon.width()) / 2, (h - icon.height()) / 2, icon.width(), icon.height());
    painter.fillRect(iconRect, fill);
    painter.drawImage(iconRect.topLeft(), icon);
}
