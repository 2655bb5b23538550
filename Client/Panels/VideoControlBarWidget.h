#pragma once

#include <QImage>
#include <QWidget>

class CustomPushButtonSe;
class QBasicPushButton;
class QPushButton;

// The strip under the video: tile layouts, and on the Search tab playback control and "Backup". It knows no device,
// time or speed; every action leaves as a signal. GUI thread; the adapter's stream signals arrive queued.
class VideoControlBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideoControlBarWidget(QWidget* parent);

    // Shows or hides the five playback buttons and "Backup".
    void ShowPlaySpeedControl(bool show);
    // 0 offers all six layouts; any other mode hides 25 and 36 tiles.
    void SetMode(int mode);
    // Enables the four direction-dependent buttons and reports a stop.
    void RestCtrl();
    // A playback started (disable true, with its direction) or stopped (false).
    void SetPlayBtnDisable(bool disable, int direction);

signals:
    void ReqChangeLayout(int rows, int cols);
    // direction 1 forward, 2 reverse; mode 1 play, 2 fast, 3 stop.
    void ReqSearchPlay(int direction, int mode);
    void OnStartStream();
    void OnStopClick();
    void OnBackupPopup();
    void ReqEnableAudio(bool bEnable);

public slots:
    void OnStopStream();
    void OnGetStream();
    void OnClickChangeLayout1Btn();
    void OnClickChangeLayout4Btn();
    void OnClickChangeLayout9Btn();
    void OnClickChangeLayout16Btn();
    void OnClickChangeLayout25Btn();
    void OnClickChangeLayout36Btn();
    void OnClickBackwardFastPlay();
    void OnClickBackwardPlay();
    void OnClickPause();
    void OnClickForwardPlay();
    void OnClickForwardFastPlay();
    void OnClickBackupBtn();
    void OnClickEnableAudio();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void EnableDirectionButtons();

    QImage barLeft;
    QImage barCentre;
    QImage barRight;
    QPushButton* playButton;
    QPushButton* forwardFastButton;
    QPushButton* stopButton;
    QPushButton* reverseFastButton;
    QPushButton* reverseButton;
    QPushButton* speakerButton;
    QBasicPushButton* backupButton;
    CustomPushButtonSe* layout1;
    CustomPushButtonSe* layout4;
    CustomPushButtonSe* layout9;
    CustomPushButtonSe* layout16;
    CustomPushButtonSe* layout25;
    CustomPushButtonSe* layout36;
    bool audio = false;
};
