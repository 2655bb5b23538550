#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;

// The Search view's "Calendar": a click on a day asks for that day's time line, except while recorded video plays.
// GUI thread.
class SearchCalendarWidget : public QWidget {
    Q_OBJECT
public:
    explicit SearchCalendarWidget(QWidget* parent);

    // The recorder shown in the Search view; the main window writes it when the view is entered.
    void SetDeviceIdx(int idx) { deviceIdx = idx; }
    int DeviceIdx() const { return deviceIdx; }

    // Selects a day without asking for it.
    void SetCurrentDay(int year, int month, int day);

signals:
    void OnRequestTimeLine(int deviceIdx, int year, int month, int day);

public slots:
    void CalClicked(QDate date);
    void OnStartStream();
    void OnStopStream();

private:
    int deviceIdx = -1;
    QCalendarWidget* calendar;
};
