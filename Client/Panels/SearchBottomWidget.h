#pragma once

#include <QStringList>
#include <QWidget>

class QTabWidget;
class SearchLogWidget;
class TimeLineWidget;

// The Search view's bottom area: the tabs "Search By Time" (the day time line) and "Search By Event" (the event-log
// search), which it owns. GUI thread; the slot strings arrive queued from the adapter's thread.
class SearchBottomWidget : public QWidget {
    Q_OBJECT
public:
    explicit SearchBottomWidget(QWidget* parent);

    // Hands both pages the recorder, its current time (UTC seconds) and zone settings, and shows that time.
    void SetCurrentTime(int deviceIdx, long currentTime, int zone, int dst);
    void SetDate(int deviceIdx, int year, int month, int day);
    // Empties the time line's slot strings without repainting.
    void clearWidget();
    SearchLogWidget* GetSerchLogWidgetPtr() const { return searchLog; }
    TimeLineWidget* GetTimeLineWidgetPrt() const { return timeLine; }

signals:
    void RecvTimeLine(QStringList* strList);
    // Every tab change stops playback: direction 1, mode 3.
    void ReqSearchPlay(int direction, int mode);

public slots:
    // Passes the list, and its ownership, on to the time line.
    void OnTimeLineUpdate(QStringList* strList);
    void OnChangeTabWidget(int nSelectWidget);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TimeLineWidget* timeLine;
    SearchLogWidget* searchLog;
    QTabWidget* tabs;
};
