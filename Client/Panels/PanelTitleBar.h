#pragma once

#include <Qt>

class PainTitleWidget;
class QLabel;
class QWidget;

// The black three-image title bar holding a label that the log panel, the PTZ panel and the search calendar put on
// top. GUI thread.
class PanelTitleBar {
public:
    // A title bar of `height` pixels with `label` in a horizontal box of margin 0.
    static PainTitleWidget* Make(QLabel* label, int height, Qt::Alignment alignment, QWidget* parent);
};
