/*
 * A control strip under the video holds six layout buttons at fixed places, five playback buttons
 * and a hidden "Backup" button in a right-aligned row, drawn over a three-part skin. Every click
 * becomes a signal: layout clicks report rows and columns, and playback clicks report a direction
 * and a mode. Starting forward or reverse play disables play, reverse and the other direction's
 * fast button, leaving stop and the running direction's fast button usable. Pause, a stream stop,
 * RestCtrl or SetPlayBtnDisable(false) enable all four again.
 */
#include "Client/Panels/VideoControlBarWidget.h"

#include "Client/Panels/CustomPushButtonSe.h"
#include "Client/Widgets/QBasicPushButton.h"
#include "Client/Widgets/SkinResources.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The stem picks four images by suffix, _n at rest, _o on hover, _p pressed and _d disabled, so
// "play_stop" rests as play_stop_n.png. The button has no parent until the layout it joins is set
// on the widget.
QPushButton* PlaybackButton(const char* stem, const char* name) {
    auto* button = new QPushButton();
    button->setObjectName(name);
    // No border, or the platform style draws its own frame around the image.
    button->setStyleSheet(QString("*{background-color : transparent; border:none; "
                                  "image:url(:/images/playcontrol/%1_n.png)}"
                                  ":hover{image:url(:/images/playcontrol/%1_o.png)}"
                                  ":pressed{image:url(:/images/playcontrol/%1_p.png)}"
                                  ":disabled{image:url(:/images/playcontrol/%1_d.png)}")
                              .arg(stem));
    return button;
}

} // namespace

VideoControlBarWidget::VideoControlBarWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    setMouseTracking(true);
    setAutoFillBackground(false);
    barLeft = QImage(":/images/common/vp_control_bar_l.png");
    barCentre = QImage(":/images/common/vp_control_bar_c.png");
    barRight = QImage(":/images/common/vp_control_bar_r.png");

    struct LayoutButton {
        int tiles;
        int x;
        CustomPushButtonSe** button;
        void (VideoControlBarWidget::*clicked)();
    };
    // Buttons are 33 pixels wide and each starts 33 pixels right of the one before, from x 9: 9,
    // 42, 75 up to 174. The tile count names the images and the object, as in "layout16".
    const LayoutButton layouts[] = {
        {1, 9, &layout1, &VideoControlBarWidget::OnClickChangeLayout1Btn},
        {4, 42, &layout4, &VideoControlBarWidget::OnClickChangeLayout4Btn},
        {9, 75, &layout9, &VideoControlBarWidget::OnClickChangeLayout9Btn},
        {16, 108, &layout16, &VideoControlBarWidget::OnClickChangeLayout16Btn},
        {25, 141, &layout25, &VideoControlBarWidget::OnClickChangeLayout25Btn},
        {36, 174, &layout36, &VideoControlBarWidget::OnClickChangeLayout36Btn},
    };
    for (const LayoutButton& entry : layouts) {
        auto* button = new CustomPushButtonSe({QString(":/images/layoutbtn/sm_layout_%1_e.png").arg(entry.tiles),
                                               QString(":/images/layoutbtn/sm_layout_%1_d.png").arg(entry.tiles)},
                                              this);
        button->setObjectName(QString("layout%1").arg(entry.tiles));
        button->setFixedSize(33, 28);
        button->move(entry.x, 3);
        connect(button, &QPushButton::clicked, this, entry.clicked);
        *entry.button = button;
    }

    reverseFastButton = PlaybackButton("play_reverse_fast", "reverseFast");
    reverseButton = PlaybackButton("play_reverse", "reverse");
    stopButton = PlaybackButton("play_stop", "stop");
    playButton = PlaybackButton("play_forward", "play");
    forwardFastButton = PlaybackButton("play_forward_fast", "forwardFast");
    connect(reverseFastButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickBackwardFastPlay);
    connect(reverseButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickBackwardPlay);
    connect(stopButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickPause);
    connect(playButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickForwardPlay);
    connect(forwardFastButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickForwardFastPlay);

    // Built without a parent; setLayout below makes the strip its parent.
    backupButton = new QBasicPushButton("Backup", nullptr);
    backupButton->setObjectName("backup");
    connect(backupButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickBackupBtn);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignRight);
    for (QPushButton* button : {reverseFastButton, reverseButton, stopButton, playButton, forwardFastButton})
        row->addWidget(button);
    // A fixed 20-pixel gap right of fast forward keeps the row off the strip's right edge.
    row->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // Inserted at index 0, so it sits left of the playback buttons, not after the gap.
    row->insertWidget(0, backupButton);
    setLayout(row);
    // Stays hidden until ShowPlaySpeedControl(true) shows it with the playback buttons.
    backupButton->hide();

    // Nothing plays audio yet: the speaker button is built but not placed or shown.
    speakerButton = new QPushButton(this);
    speakerButton->setObjectName("speaker");
    speakerButton->setFixedSize(22, 22);
    speakerButton->setStyleSheet("*{background-color:transparent; border-radius: 2px; "
                                 "image:url(:/images/playcontrol/vp_control_icon_speaker_d.png)}"
                                 ":hover{background-image:url(:/images/dvrlistbtn/lp_bt_o_c.png)}"
                                 ":pressed{background-image:url(:/images/dvrlistbtn/lp_bt_p_c.png)}");
    speakerButton->hide();
    connect(speakerButton, &QPushButton::clicked, this, &VideoControlBarWidget::OnClickEnableAudio);
}

void VideoControlBarWidget::ShowPlaySpeedControl(bool show) {
    for (QPushButton* button : {reverseFastButton, reverseButton, stopButton, playButton, forwardFastButton,
                                static_cast<QPushButton*>(backupButton)})
        button->setVisible(show);
}

// Only the 25- and 36-tile buttons change; the other four always stay visible.
void VideoControlBarWidget::SetMode(int mode) {
    layout25->setVisible(mode == 0);
    layout36->setVisible(mode == 0);
}

void VideoControlBarWidget::RestCtrl() {
    EnableDirectionButtons();
    emit OnStopClick();
}

// Direction 1 counts as forward and leaves forward fast enabled; any other value counts as reverse
// and leaves reverse fast enabled. Stop is never disabled, so playback can always be ended.
void VideoControlBarWidget::SetPlayBtnDisable(bool disable, int direction) {
    if (!disable) {
        EnableDirectionButtons();
        return;
    }
    playButton->setEnabled(false);
    reverseButton->setEnabled(false);
    if (direction == 1)
        reverseFastButton->setEnabled(false);
    else
        forwardFastButton->setEnabled(false);
}

void VideoControlBarWidget::OnStopStream() {
    EnableDirectionButtons();
}

void VideoControlBarWidget::OnGetStream() {}

// Each layout is square: a button of n tiles asks for the square root of n as rows and as columns,
// so 9 tiles give (3, 3).
void VideoControlBarWidget::OnClickChangeLayout1Btn() {
    emit ReqChangeLayout(1, 1);
}

void VideoControlBarWidget::OnClickChangeLayout4Btn() {
    emit ReqChangeLayout(2, 2);
}

void VideoControlBarWidget::OnClickChangeLayout9Btn() {
    emit ReqChangeLayout(3, 3);
}

void VideoControlBarWidget::OnClickChangeLayout16Btn() {
    emit ReqChangeLayout(4, 4);
}

void VideoControlBarWidget::OnClickChangeLayout25Btn() {
    emit ReqChangeLayout(5, 5);
}

void VideoControlBarWidget::OnClickChangeLayout36Btn() {
    emit ReqChangeLayout(6, 6);
}

void VideoControlBarWidget::OnClickBackwardFastPlay() {
    // Fast reverse only acts while reverse playback runs.
    if (!reverseButton->isEnabled())
        emit ReqSearchPlay(2, 2);
}

// Leaves stop and reverse fast enabled. OnStartStream goes out before the play request, so
// listeners learn of the start first.
void VideoControlBarWidget::OnClickBackwardPlay() {
    playButton->setEnabled(false);
    forwardFastButton->setEnabled(false);
    reverseButton->setEnabled(false);
    emit OnStartStream();
    emit ReqSearchPlay(2, 1);
}

// The stop is sent as direction 1, mode 3, whichever direction was playing.
void VideoControlBarWidget::OnClickPause() {
    EnableDirectionButtons();
    emit ReqSearchPlay(1, 3);
    emit OnStopClick();
}

// Leaves stop and forward fast enabled, mirroring reverse play.
void VideoControlBarWidget::OnClickForwardPlay() {
    playButton->setEnabled(false);
    reverseFastButton->setEnabled(false);
    reverseButton->setEnabled(false);
    emit OnStartStream();
    emit ReqSearchPlay(1, 1);
}

void VideoControlBarWidget::OnClickForwardFastPlay() {
    // Fast forward only acts while forward playback runs.
    if (!playButton->isEnabled())
        emit ReqSearchPlay(1, 2);
}

void VideoControlBarWidget::OnClickBackupBtn() {
    emit OnBackupPopup();
}

// The flag is set here and nothing in this class clears it.
void VideoControlBarWidget::OnClickEnableAudio() {
    audio = true;
    emit ReqEnableAudio(true);
}

void VideoControlBarWidget::EnableDirectionButtons() {
    for (QPushButton* button : {playButton, forwardFastButton, reverseFastButton, reverseButton})
        button->setEnabled(true);
}

// The caps keep their own widths and are clipped to the strip's height, while the centre image
// stretches between them. With width 600 and caps of 10 and 12, the centre is drawn 578 wide from
// x 10. The black fill covers whatever the images leave bare.
void VideoControlBarWidget::paintEvent(QPaintEvent* e) {
    const int w = width(), h = height();
    {
        // Scoped so that this painter ends before the base class paints.
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(Qt::black, Qt::SolidPattern));
        painter.drawImage(QPoint(0, 0), barLeft, QRect(0, 0, barLeft.width(), h));
        painter.drawImage(QRect(barLeft.width(), 0, w - barLeft.width() - barRight.width(), h), barCentre);
        painter.drawImage(QPoint(w - barRight.width(), 0), barRight, QRect(0, 0, barRight.width(), h));
    }
    QWidget::paintEvent(e);
}
