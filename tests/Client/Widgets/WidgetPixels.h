#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

// What the skinned-widget tests read off a painted widget and off the image set.

inline QColor PixelOf(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

inline QColor ImagePixel(const QString& resource, QPoint at) {
    return QImage(resource).pixelColor(at);
}

inline bool Teal(QColor c) {
    return c.blue() > c.red() + 20;
}
