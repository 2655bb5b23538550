#pragma once

#include <QPushButton>
#include <QStringList>

// A push button skinned by two lists of four images, backgrounds and icons, each in the order normal, hover,
// pressed, disabled. GUI thread.
class CustomPushButton : public QPushButton {
    Q_OBJECT
public:
    CustomPushButton(QStringList backgrounds, QStringList icons, QWidget* parent);

private:
    QStringList backgrounds;
    QStringList icons;
};
