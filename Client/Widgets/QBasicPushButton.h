#pragma once

#include <QImage>
#include <QPushButton>

#include <array>

// A text button with a nine-slice frame drawn over it by mouse state. GUI thread.
class QBasicPushButton : public QPushButton {
    Q_OBJECT
public:
    QBasicPushButton(const QString& text, QWidget* parent);

    // Mouse states.
    enum { StateInitial = 0, StatePressed = 2, StateReleased = 3, StateEntered = 10, StateLeft = 11 };
    int MouseState() const { return mouseState; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // t_left, t_center, t_right, left, center, right, b_left, b_center, b_right.
    using FrameSet = std::array<QImage, 9>;
    static FrameSet LoadSet(char letter);

    int mouseState = StateInitial;
    FrameSet normalSet;
    FrameSet hoverSet;
    FrameSet pressedSet;
};
