#pragma once

#include <QGridLayout>
#include <QPointer>

#include <QLayout>

// A layout base with the skin frame in a grid of its own. It keeps no items, so a subclass must supply QLayout's
// item operations before it can be made. GUI thread.
class MainLayout : public QLayout {
    Q_OBJECT
public:
    explicit MainLayout(QWidget* parent);
    ~MainLayout() override;

    // The frame grid, attached to nothing.
    QGridLayout* FrameGrid() const { return frameGrid.data(); }

private:
    QPointer<QGridLayout> frameGrid;
};
