/*
 * Shows a titled calendar and emits each clicked day as a time-line request, tagged with the
 * stored recorder index. SetCurrentDay only moves the selection. While a stream plays, the
 * calendar's signals are blocked, so clicks request nothing.
 */
#include "Client/Panels/SearchCalendarWidget.h"

#include "Client/Panels/PanelTitleBar.h"
#include "Client/Widgets/PainTitleWidget.h"
#include "Client/Widgets/SkinResources.h"

#include <QCalendarWidget>
#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

SearchCalendarWidget::SearchCalendarWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* label = new QLabel("Calendar");
    label->setFixedWidth(165);
    label->setAlignment(Qt::AlignLeft);
    label->setStyleSheet("background-color:transparent ;color : #ffffff; font : \"Arial Regular\" ; font-size : 15px; "
                         "margin-left : 10px");
    layout->addWidget(PanelTitleBar::Make(label, 25, Qt::AlignLeft | Qt::AlignVCenter, this));

    calendar = new QCalendarWidget(this);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    calendar->setDateRange(QDate(1970, 1, 1), QDate(3000, 12, 31));
    layout->addWidget(calendar);
    // The code listens to clicked rather than selectionChanged, because setSelectedDate in
    // SetCurrentDay emits no clicked and so sends no request.
    connect(calendar, &QCalendarWidget::clicked, this, &SearchCalendarWidget::CalClicked);
}

void SearchCalendarWidget::SetCurrentDay(int year, int month, int day) {
    const QDate date(year, month, day);
    qDebug() << "SearchCalendarWidget SetCurrentDay : " << date.toString();
    calendar->setSelectedDate(date);
}

void SearchCalendarWidget::CalClicked(QDate date) {
    // deviceIdx stays -1 until SetDeviceIdx is called, and it is sent as it stands.
    emit OnRequestTimeLine(deviceIdx, date.year(), date.month(), date.day());
}

void SearchCalendarWidget::OnStartStream() {
    // blockSignals silences every calendar signal until OnStopStream. Calls are not counted, so
    // one stop undoes any number of starts.
    calendar->blockSignals(true);
}

void SearchCalendarWidget::OnStopStream() {
    calendar->blockSignals(false);
}
