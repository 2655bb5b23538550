/*
 * Draws a nine-slice frame over a text button, chosen by the last mouse event. event() records
 * enter, leave, press and release in mouseState and repaints. paintEvent lets QPushButton draw the
 * text and style-sheet colours first, then lays the matching image set over them. The three sets
 * are loaded once, in the constructor.
 */
#include "Client/Widgets/QBasicPushButton.h"

#include "Client/Widgets/SkinResources.h"

#include <QEvent>
#include <QPainter>

QBasicPushButton::QBasicPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    SkinResources::Load();
    setStyleSheet("*{background-color:transparent;color:#ffffff}:hover{background-color:#005567}"
                  ":pressed{background-color:#022026}");
    normalSet = LoadSet('n');
    hoverSet = LoadSet('o');
    pressedSet = LoadSet('p');
}

// Builds each path from the letter and the piece name: 'p' with index 4 gives
// basic_bt_p_center.png. A file that fails to load leaves a null image.
QBasicPushButton::FrameSet QBasicPushButton::LoadSet(char letter) {
    static const char* const pieces[9] = {"t_left", "t_center", "t_right",  "left",   "center",
                                          "right",  "b_left",   "b_center", "b_right"};
    FrameSet set;
    for (int i = 0; i < 9; ++i)
        set[i] = QImage(QString(":/images/basicbtn/basic_bt_%1_%2.png").arg(QChar(letter)).arg(pieces[i]));
    return set;
}

bool QBasicPushButton::event(QEvent* e) {
    // The base handler runs first so clicks and hover behave as usual; its result is returned
    // unchanged.
    const bool result = QPushButton::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        mouseState = StatePressed;
        break;
    case QEvent::MouseButtonRelease:
        mouseState = StateReleased;
        break;
    case QEvent::Enter:
        mouseState = StateEntered;
        break;
    case QEvent::Leave:
        mouseState = StateLeft;
        break;
    default:
        // Other events leave the state alone and skip the repaint.
        return result;
    }
    repaint();
    return result;
}

void QBasicPushButton::paintEvent(QPaintEvent* e) {
    QPushButton::paintEvent(e);
    const FrameSet* set = nullptr;
    switch (mouseState) {
    case StateInitial:
    case StateLeft:
        set = &normalSet;
        break;
    case StatePressed:
        set = &pressedSet;
        break;
    case StateReleased:
    case StateEntered:
        set = &hoverSet;
        break;
    default:
        return;
    }
    const FrameSet& s = *set;
    const int w = width(), h = height();
    const int top = s[0].height(), bottom = s[6].height();
    // The middle band takes the height the top and bottom rows leave: 40 high with 8 px edges
    // gives 24.
    const int middle = h - top - bottom;
    QPainter painter(this);
    // One row of three: the corners in their own width, the middle piece stretched between them.
    auto row = [&](int first, int y, int rowHeight, bool ownHeight) {
        const QImage& l = s[first];
        const QImage& c = s[first + 1];
        const QImage& r = s[first + 2];
        painter.drawImage(QRect(0, y, l.width(), ownHeight ? l.height() : rowHeight), l);
        painter.drawImage(QRect(l.width(), y, w - l.width() - r.width(), ownHeight ? c.height() : rowHeight), c);
        painter.drawImage(QRect(w - r.width(), y, r.width(), ownHeight ? r.height() : rowHeight), r);
    };
    // Top and bottom rows keep each piece's own height; only the middle band is stretched
    // vertically.
    row(0, 0, top, true);
    row(3, top, middle, false);
    row(6, top + middle, bottom, true);
}
