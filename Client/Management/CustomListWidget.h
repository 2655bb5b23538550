#pragma once

#include <QListWidget>

// The editors' list: the arrow keys move the selection one row; every other key is ignored, so typing never jumps
// to another recorder or group. GUI thread only.
class CustomListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit CustomListWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
