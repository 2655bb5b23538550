/*
 * Builds the Search view's bottom tab area and passes calls on to its two pages. Time settings go
 * to both pages, while the date and slot clearing go only to the time line. Slot lists reach the
 * time line through the RecvTimeLine signal, which the constructor connects to
 * TimeLineWidget::OnTimeLineUpdate. Each tab switch emits ReqSearchPlay(1, 3). Both pages are
 * children of the tab widget, so they live as long as it does.
 */
#include "Client/Panels/SearchBottomWidget.h"

#include "Client/Panels/SearchLogWidget.h"
#include "Client/Panels/TimeLineWidget.h"
#include "Client/Widgets/SkinResources.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QTabWidget>

namespace {

const char kTabStyle[] =
    ":pane { /* The tab widget frame */border: 1px solid #000000;margin-top:0}:tab-bar {left:0px;top:0px;/* move to "
    "the right by 5px */}:tab {background-color: black;                color: #c1c1c1; background-image: "
    "url(:/images/popup/dev_popup_tab_n_c.png);                border:0px;                border-bottom-color: "
    "black; /* same as the pane color */                border-top-left-radius: 4px;                "
    "border-top-right-radius: 4px;                min-width: 8ex;                padding: 2px;}:tab:selected "
    "{margin-left:-4;margin-right:-4;height:20;width:222;background-image: "
    "url(:/images/popup/dev_popup_tab_f_c.png); color:white;border-left: 1px solid #000000;border-right: 1px solid "
    "#000000;font-size:14px/* same as pane color */}:tab:!selected {margin-left:0;margin-right:0;margin-top:3px;"
    "width:222;border-left: 1px; solid #848484;border-right: 0px solid #848484;font-size:13px/* make non-selected "
    "tabs look smaller */}:tab:first:selected{margin-left:0}:tab:last:selected{margin-right:0}:tab:only-one{margin:0}";

} // namespace

SearchBottomWidget::SearchBottomWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    tabs = new QTabWidget(this);
    tabs->setStyleSheet(kTabStyle);
    timeLine = new TimeLineWidget(tabs);
    searchLog = new SearchLogWidget(tabs);
    tabs->addTab(timeLine, "Search By Time");
    tabs->addTab(searchLog, "Search By Event");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs);

    // OnTimeLineUpdate re-emits through this signal, so the same list pointer reaches the time
    // line, which deletes it.
    connect(this, &SearchBottomWidget::RecvTimeLine, timeLine, &TimeLineWidget::OnTimeLineUpdate);
    // currentChanged fires on every switch in either direction, and the handler does not look at
    // the index.
    connect(tabs, &QTabWidget::currentChanged, this, &SearchBottomWidget::OnChangeTabWidget);
}

void SearchBottomWidget::SetCurrentTime(int deviceIdx, long currentTime, int zone, int dst) {
    qDebug() << "searchBottomWidget SetCurrentTime : " << currentTime;
    searchLog->SetCurrentTime(deviceIdx, currentTime, zone, dst);
    timeLine->SetCurrentTime(deviceIdx, currentTime, zone, dst);
    // resetTime runs after both pages have stored the new clock, because it reads those values.
    // The log page sets its period to today from 00:00 up to now, and the time line moves its
    // edits and cursor to now.
    searchLog->resetTime();
    timeLine->resetTime();
}

void SearchBottomWidget::SetDate(int deviceIdx, int year, int month, int day) {
    timeLine->SetCalDate(deviceIdx, year, month, day);
}

void SearchBottomWidget::clearWidget() {
    timeLine->ClearSlots();
}

void SearchBottomWidget::OnTimeLineUpdate(QStringList* strList) {
    emit RecvTimeLine(strList);
}

void SearchBottomWidget::OnChangeTabWidget(int) {
    emit ReqSearchPlay(1, 3);
}

void SearchBottomWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The image is loaded from resources on every paint and stretched over the black fill; a null
    // image draws nothing and leaves the black.
    painter.drawImage(rect(), QImage(":/images/common/resize_bt_bg.png"));
}
