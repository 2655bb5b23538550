/*
 * A tab widget whose pane, bar and tabs are styled only by a style sheet, and which paints its own
 * area black with a skin image stretched over it. A selected tab stands taller than the others
 * because its top margin is smaller (4 px against 7 px) and its font is larger.
 */
#include "Client/Shell/CenterTabWidget.h"

#include "Client/Widgets/SkinResources.h"

#include <QPainter>

CenterTabWidget::CenterTabWidget(QWidget* parent) : QTabWidget(parent) {
    SkinResources::Load();
    // "border-left: 1px; solid #848484" is kept as it has always been: a width, then a declaration Qt drops.
    setStyleSheet(":pane{border: 0px solid #000000}"
                  ":tab-bar{left: 0px; top: 0px}"
                  ":tab{background-color: black; color: #c1c1c1; "
                  "background-image: url(:/images/popup/dev_popup_tab_n_c.png); border-bottom-color: black; "
                  "border-top-left-radius: 0px; border-top-right-radius: 0px; min-width: 8ex; padding: 2px}"
                  ":tab:selected{margin-left: -4; margin-right: -4; margin-top: 4px; height: 23; "
                  "background-image: url(:/images/popup/tab_f_c.png); color: white; "
                  "border-left: 1px solid #6297A1; border-right: 1px solid #6297A1; font-size: 18px}"
                  ":tab:!selected{margin-left: 0; margin-right: 0; margin-top: 7px; border-left: 1px; "
                  "solid #848484; border-right: 1px solid #848484; font-size: 16px}"
                  ":tab:first:selected{margin-left: 0}"
                  ":tab:last:selected{margin-right: 0}"
                  ":tab:only-one{margin: 0}");
    background = QImage(":/images/common/resize_bt_bg.png");
}

// The base class's paint is skipped, so no frame is drawn here. The black fill shows wherever the
// stretched image is transparent, and the tab bar and pages, being child widgets, paint over it
// themselves.
void CenterTabWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(rect(), background);
}
