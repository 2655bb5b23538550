#pragma once

#include <QDate>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QDateEdit;
class QPainter;
class QTimeEdit;

// The "Search By Time" page: one recorder-local day of up to sixteen cameras as 144 ten-minute slots, the selected
// time in a date and a time edit and as a cursor. Times in its signals and slots are UTC seconds since 1970; what it
// shows is recorder-local time. GUI thread; the slot strings arrive queued from the adapter's thread.
class TimeLineWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimeLineWidget(QWidget* parent);

    // Narrower, the day would get fewer than 144 pixels and a slot no width at all.
    static constexpr int MinimumWidth = 244;

    // Where the parts lie at a widget size.
    struct Geometry {
        int slotWidth;    // one ten-minute slot
        int rowHeight;    // one camera row
        int quarterWidth; // one quarter hour of the cursor's scale
        QRect bar;        // the slot cells, to the right and bottom edges
        QRect button;     // the refresh button, left of and above the bars
    };
    static Geometry GeometryFor(const QSize& size);

    // The recorder shown and its clock; written by the search tab area when the Search view is entered.
    void SetCurrentTime(int deviceIdx, long currentTime, int zone, int dst);
    int DeviceIdx() const { return deviceIdx; }
    int ZoneIndex() const { return zoneIndex; }
    int DaylightFlag() const { return daylightFlag; }

    // While set, the mouse does nothing. The main window clears it when Search is entered and playback stops.
    bool IsStreaming() const { return streaming; }
    void SetStreaming(bool on) { streaming = on; }

    // Empties the slot strings; the cells on screen stay until the next paint.
    void ClearSlots();

    // The selected recorder-local date and time in UTC seconds (-1 when the time-zone engine cannot represent it).
    long GetSelectUTCTime() const;
    // Shows the recorder's current time in the edits and the cursor.
    void resetTime();
    void SetCalDate(int deviceIdx, int year, int month, int day);
    // The legend of the record kinds.
    void paintIcon(QPainter& painter);

signals:
    void OnRequestTimeLine(int deviceIdx, int year, int month, int day);
    void PlaySearchStream(int deviceIdx, long channelMask, long startTime, long endTime, int direction, int playSpeed);

public slots:
    // Takes ownership of the list: one string of slot characters per camera.
    void OnTimeLineUpdate(QStringList* strList);
    void OnDateWidgetChanged(QDate date);
    // Follows playback: the time of the picture just shown.
    void OnTimeLineBarUpdate(long time);
    void OnPlayBtnClicked();
    void OnStopStream();
    void OnStartStream();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class ButtonState { Normal, Hover, Pressed };

    void SetButtonState(ButtonState state);
    static bool InBars(const QPoint& pos, const Geometry& g);
    // Sets the time edit and the cursor from a position in the bars.
    void PickAt(const QPoint& pos, const Geometry& g);
    static int CursorXFor(const QTime& time, const Geometry& g);
    // Shows a recorder-local time in the edits and moves the cursor to it; true when the cursor moved.
    bool ShowLocal(long utc);

    QStringList slotStrings;
    long currentTime = 0;
    int zoneIndex = -1;
    int daylightFlag = 0;
    int deviceIdx = -1;
    bool streaming = false;
    QImage buttonBackground;
    QImage buttonIcon;
    ButtonState buttonState = ButtonState::Normal;
    bool pressed = false;
    QDateEdit* dateEdit;
    QTimeEdit* timeEdit;
    int cursorX = 0;
    int cursorY = 0;
};
