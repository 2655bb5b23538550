#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class PtzRepeatClock;

// Steers the PTZ camera of the selected live tile: each action leaves as one command text "cmd=N&param1=V" of the
// recorder's live PTZ interface; the main window adds the channel. A held direction button repeats its command every
// 200 ms and ends with a stop. GUI thread, the repeat clock included.
class PtzControlWidget : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `clock`; without one the panel makes its own.
    explicit PtzControlWidget(QWidget* parent, PtzRepeatClock* clock = nullptr);

    static constexpr int RepeatMs = 200;
    // The recorder's command that ends a move.
    static QString StopCommand();

signals:
    void ReqPtzControl(QString param);

public slots:
    void OnClickedLeftUp();
    void OnClickedLeftUpPress();
    void OnClickedLeftUpRelease();
    void OnClickedUp();
    void OnClickedUpPress();
    void OnClickedUpRelease();
    void OnClickedRightUp();
    void OnClickedRightUpPress();
    void OnClickedRightUpRelease();
    void OnClickedLeft();
    void OnClickedLeftPress();
    void OnClickedLeftRelease();
    void OnClickedRight();
    void OnClickedRightPress();
    void OnClickedRightRelease();
    void OnClickedLeftDown();
    void OnClickedLeftDownPress();
    void OnClickedLeftDownRelease();
    void OnClickedDown();
    void OnClickedDownPress();
    void OnClickedDownRelease();
    void OnClickedRightDown();
    void OnClickedRightDownPress();
    void OnClickedRightDownRelease();
    void OnClickedZoonWide();
    void OnClickedZoomTele();
    void OnClickedFocusNear();
    void OnClickedFocusFar();
    void OnClickedIrisClose();
    void OnClickedIrisOpen();
    void OnClickedPreSet();
    void OnClickedRunPreSet();
    // The repeat clock's beat.
    void SendPtzControl();

private:
    enum Direction { LeftUp, Up, RightUp, Left, Right, LeftDown, Down, RightDown, DirectionCount };

    static QString Command(int number, int value);
    int Step() const;
    void Send(int number, int value);
    void DirectionClicked(Direction direction);
    void BeginHold(Direction direction);
    void EndHold();
    void SendPendingStop();

    QComboBox* presetList;
    QComboBox* stepList;
    PtzRepeatClock* repeatClock;
    QString repeatCommand;
    QAbstractButton* directionButtons[DirectionCount];
    QAbstractButton* heldButton = nullptr;
    // A hold has ended and its stop is still to go out, after the click that may follow the release.
    bool stopPending = false;
};
