#pragma once

#include <QTabWidget>

// The tab widget in the centre of the window (Live, Search, Setup), its tabs drawn by a style sheet. GUI thread.
class CenterTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit CenterTabWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage background;
};
