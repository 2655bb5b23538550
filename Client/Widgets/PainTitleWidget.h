#pragma once

#include <QImage>
#include <QWidget>

// A title bar drawn from three images: the left and right ends in their own width, the centre stretched between
// them. GUI thread.
class PainTitleWidget : public QWidget {
    Q_OBJECT
public:
    PainTitleWidget(QImage left, QImage centre, QImage right, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage left;
    QImage centre;
    QImage right;
};
