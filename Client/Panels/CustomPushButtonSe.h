#pragma once

#include <QBrush>
#include <QImage>
#include <QPushButton>
#include <QStringList>

// A layout button of the control bar: an icon, enabled or disabled, over three-slice hover and pressed backgrounds.
// GUI thread.
class CustomPushButtonSe : public QPushButton {
    Q_OBJECT
public:
    // images: the enabled icon, then the disabled icon.
    CustomPushButtonSe(const QStringList& images, QWidget* parent);

    enum class State { Normal, Hover, Pressed };
    State VisualState() const { return state; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // Takes the slices and fill of a look: none for normal, the hover or the pressed ones.
    void Show(State look);

    QImage sliceLeft;
    QImage sliceCentre;
    QImage sliceRight;
    QImage enabledIcon;
    QImage disabledIcon;
    QBrush fill;
    State state = State::Normal;
};
