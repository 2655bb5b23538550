/*
 * Builds the PTZ panel and turns its buttons into command strings of the form cmd=N&param1=V, sent
 * through the ReqPtzControl signal. Lens and preset buttons send one command per click. Direction
 * buttons also repeat: a press starts a hold that resends the direction command on each tick of
 * the repeat clock, a release ends it and queues a stop, and the click that follows a release over
 * the button sends one more command before that stop goes out. The held button, the repeat command
 * and the stopPending flag are shared by these steps, and one hold runs at a time.
 */
#include "Client/Panels/PtzControlWidget.h"

#include "Client/Panels/PanelStyles.h"
#include "Client/Panels/PanelTitleBar.h"
#include "Client/Panels/PtzRepeatClock.h"
#include "Client/Widgets/CustomPushButton.h"
#include "Client/Widgets/PainTitleWidget.h"
#include "Client/Widgets/SkinResources.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The recorder's PTZ command numbers.
enum PtzCommand {
    kLeft = 0,
    kRight = 1,
    kUp = 2,
    kDown = 3,
    kZoomWide = 4,
    kZoomTele = 5,
    kLeftUp = 6,
    kLeftDown = 7,
    kRightUp = 8,
    kRightDown = 9,
    kIrisOpen = 10,
    kIrisClose = 11,
    kFocusNear = 12,
    kFocusFar = 13,
    kStop = 14,
    // Preset commands take the preset list's index as their value, not the step.
    kPresetSet = 15,
    kPresetRun = 17,
};

// The direction buttons' commands, in the order of the panel's Direction.
const int kDirectionCommands[] = {kLeftUp, kUp, kRightUp, kLeft, kRight, kLeftDown, kDown, kRightDown};

// Four resource paths per stem in the order n, o, p, d; for example stem ptz_bt_u gives
// :/images/ptz/ptz_bt_u_n.png first and ptz_bt_u_d.png last.
QStringList StateImages(const QString& stem) {
    QStringList images;
    for (const char* state : {"n", "o", "p", "d"})
        images << QString(":/images/ptz/%1_%2.png").arg(stem, state);
    return images;
}

// The extra text is appended after the font size, so it can add or override any declaration, such
// as a margin.
QLabel* Label(const char* text, const char* colour, int px, const char* extra, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QString("background-color:transparent;color:%1;font:'Arial Regular';font-size:%2px;%3")
                             .arg(colour)
                             .arg(px)
                             .arg(extra));
    return label;
}

// Items are the numbers from first to last as text, so the current index is the shown number minus
// first; List(1, 10) at index 1 shows 2.
QComboBox* List(int first, int last, QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (int i = first; i <= last; ++i)
        list->addItem(QString::number(i));
    list->setFixedWidth(113);
    list->setStyleSheet(PanelStyles::DropDown);
    return list;
}

} // namespace

// Stop carries value 0, giving cmd=14&param1=0.
QString PtzControlWidget::StopCommand() {
    return Command(kStop, 0);
}

PtzControlWidget::PtzControlWidget(QWidget* parent, PtzRepeatClock* clock)
    : QWidget(parent), repeatClock(clock ? clock : new PtzRepeatClock()) {
    SkinResources::Load();
    repeatClock->setParent(this);
    // Each tick calls SendPtzControl, which repeats the held command or ends a hold whose button
    // is no longer down.
    connect(repeatClock, &PtzRepeatClock::Tick, this, &PtzControlWidget::SendPtzControl);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    QLabel* titleLabel = Label("PTZ", "#ffffff", 15, "margin-left:10px", nullptr);
    titleLabel->setFixedWidth(165);
    titleLabel->setAlignment(Qt::AlignLeft);
    layout->addWidget(PanelTitleBar::Make(titleLabel, 25, Qt::AlignLeft | Qt::AlignVCenter, this));

    // Presets and the step.
    auto* presetFrame = new QFrame(this);
    presetFrame->move(10, 40);
    presetFrame->setFixedSize(115, 113);
    auto* presetGrid = new QGridLayout(presetFrame);
    presetGrid->setContentsMargins(0, 0, 0, 0);
    // At the program's fonts the rows and their spacers alone fill the frame: spacing between them would push
    // "Position Step" under its list, and "Run" past the frame's edge.
    presetGrid->setSpacing(0);
    QLabel* presetLabel = Label("Preset", "#000000", 12, "", presetFrame);
    presetLabel->setAlignment(Qt::AlignLeft);
    presetGrid->addWidget(presetLabel, 0, 0, 1, 2);
    // Preset items run 1 to 255, at indexes 0 to 254.
    presetList = List(1, 255, presetFrame);
    presetList->setObjectName("presetList");
    presetGrid->addWidget(presetList, 1, 0, 1, 2);
    presetGrid->addItem(new QSpacerItem(10, 8), 2, 0, 1, 2);
    auto* setButton = new QPushButton("Set", presetFrame);
    auto* runButton = new QPushButton("Run", presetFrame);
    for (QPushButton* button : {setButton, runButton}) {
        button->setFixedSize(57, 20);
        button->setStyleSheet("margin-left:4");
    }
    setButton->setObjectName("presetSet");
    runButton->setObjectName("presetRun");
    presetGrid->addWidget(setButton, 3, 0);
    presetGrid->addWidget(runButton, 3, 1);
    presetGrid->addItem(new QSpacerItem(10, 8), 4, 0, 1, 2);
    QLabel* stepLabel = Label("Position Step", "#000000", 12, "margin-top:5px", presetFrame);
    stepLabel->setAlignment(Qt::AlignLeft);
    presetGrid->addWidget(stepLabel, 5, 0, 1, 2);
    stepList = List(1, 10, presetFrame);
    stepList->setObjectName("stepList");
    // Starts the step at the second item, the one shown as 2.
    stepList->setCurrentIndex(1);
    presetGrid->addWidget(stepList, 6, 0, 1, 2);
    connect(setButton, &QPushButton::clicked, this, &PtzControlWidget::OnClickedPreSet);
    connect(runButton, &QPushButton::clicked, this, &PtzControlWidget::OnClickedRunPreSet);

    // The direction pad.
    auto* pad = new QFrame(this);
    pad->setGeometry(151, 50, 97, 97);
    pad->setFixedSize(117, 115);
    auto* padGrid = new QGridLayout(pad);
    padGrid->setContentsMargins(0, 0, 0, 0);
    padGrid->setSpacing(2);
    using Slot = void (PtzControlWidget::*)();
    struct DirectionButton {
        Direction direction;
        const char* name;
        const char* background;
        const char* icon;
        int row;
        int column;
        Slot clicked;
        Slot pressed;
        Slot released;
    };
    // Each entry ties a button to its slot in directionButtons, its grid cell and its three slots;
    // the left, right and down buttons share the ptz_bt_u background.
    const DirectionButton directions[] = {
        {LeftUp, "leftUp", "ptz_bt_ul", "ptz_icon_ul", 0, 0, &PtzControlWidget::OnClickedLeftUp,
         &PtzControlWidget::OnClickedLeftUpPress, &PtzControlWidget::OnClickedLeftUpRelease},
        {Up, "up", "ptz_bt_u", "ptz_icon_u", 0, 1, &PtzControlWidget::OnClickedUp, &PtzControlWidget::OnClickedUpPress,
         &PtzControlWidget::OnClickedUpRelease},
        {RightUp, "rightUp", "ptz_bt_ur", "ptz_icon_ur", 0, 2, &PtzControlWidget::OnClickedRightUp,
         &PtzControlWidget::OnClickedRightUpPress, &PtzControlWidget::OnClickedRightUpRelease},
        {Left, "left", "ptz_bt_u", "ptz_icon_l", 1, 0, &PtzControlWidget::OnClickedLeft,
         &PtzControlWidget::OnClickedLeftPress, &PtzControlWidget::OnClickedLeftRelease},
        {Right, "right", "ptz_bt_u", "ptz_icon_r", 1, 2, &PtzControlWidget::OnClickedRight,
         &PtzControlWidget::OnClickedRightPress, &PtzControlWidget::OnClickedRightRelease},
        {LeftDown, "leftDown", "ptz_bt_dl", "ptz_icon_dl", 2, 0, &PtzControlWidget::OnClickedLeftDown,
         &PtzControlWidget::OnClickedLeftDownPress, &PtzControlWidget::OnClickedLeftDownRelease},
        {Down, "down", "ptz_bt_u", "ptz_icon_d", 2, 1, &PtzControlWidget::OnClickedDown,
         &PtzControlWidget::OnClickedDownPress, &PtzControlWidget::OnClickedDownRelease},
        {RightDown, "rightDown", "ptz_bt_dr", "ptz_icon_dr", 2, 2, &PtzControlWidget::OnClickedRightDown,
         &PtzControlWidget::OnClickedRightDownPress, &PtzControlWidget::OnClickedRightDownRelease},
    };
    for (const DirectionButton& entry : directions) {
        auto* button = new CustomPushButton(StateImages(entry.background), StateImages(entry.icon), pad);
        button->setObjectName(entry.name);
        button->setFixedSize(31, 31);
        padGrid->addWidget(button, entry.row, entry.column);
        connect(button, &QPushButton::clicked, this, entry.clicked);
        connect(button, &QPushButton::pressed, this, entry.pressed);
        connect(button, &QPushButton::released, this, entry.released);
        // BeginHold reads this array to remember which button is held, so every Direction must get
        // a button here.
        directionButtons[entry.direction] = button;
    }
    QLabel* padLabel = Label("PTZ", "#000000", 11, "border:none", pad);
    // expandedTo keeps the size hint wherever it is larger than 19 by 15 on either side.
    padLabel->setFixedSize(padLabel->sizeHint().expandedTo(QSize(19, 15)));
    padLabel->setAlignment(Qt::AlignVCenter);
    padGrid->addWidget(padLabel, 1, 1);

    // Zoom, focus and iris.
    struct LensRow {
        int y;
        const char* slider;
        const char* leftName;
        const char* leftIcon;
        Slot leftClicked;
        const char* rightName;
        const char* rightIcon;
        Slot rightClicked;
    };
    const LensRow lens[] = {
        {184, "zoom", "zoomWide", "ptz_icon_zoom_wide", &PtzControlWidget::OnClickedZoonWide, "zoomTele",
         "ptz_icon_zoom_tele", &PtzControlWidget::OnClickedZoomTele},
        {252, "focus", "focusNear", "ptz_icon_focus_near", &PtzControlWidget::OnClickedFocusNear, "focusFar",
         "ptz_icon_focus_far", &PtzControlWidget::OnClickedFocusFar},
        {321, "iris", "irisClose", "ptz_icon_iris_close", &PtzControlWidget::OnClickedIrisClose, "irisOpen",
         "ptz_icon_iris_open", &PtzControlWidget::OnClickedIrisOpen},
    };
    for (const LensRow& row : lens) {
        auto* left = new CustomPushButton(StateImages("ptz_control_bt"), StateImages(row.leftIcon), this);
        left->setObjectName(row.leftName);
        left->setGeometry(18, row.y, 26, 26);
        connect(left, &QPushButton::clicked, this, row.leftClicked);
        // Decoration only: nothing sets or reads its value.
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setGeometry(57, row.y, 162, 26);
        slider->setStyleSheet(QString(":groove:horizontal{image:url(:/images/ptz/ptz_slidebar_%1_n.png);}"
                                      ":groove:disabled{image:url(:/images/ptz/ptz_slidebar_%1_d.png);}")
                                  .arg(row.slider));
        // Disabled, so the groove shows the _d image that the style sheet gives its disabled
        // state.
        slider->setEnabled(false);
        auto* right = new CustomPushButton(StateImages("ptz_control_bt"), StateImages(row.rightIcon), this);
        right->setObjectName(row.rightName);
        right->setGeometry(230, row.y, 26, 26);
        connect(right, &QPushButton::clicked, this, row.rightClicked);
    }

    struct LensLabel {
        const char* text;
        int x;
        int y;
        bool heading;
    };
    const LensLabel labels[] = {
        {"Zoom", 16, 165, true},  {"Wide", 16, 205, false},  {"Tele", 229, 205, false},
        {"Focus", 16, 233, true}, {"Near", 16, 274, false},  {"Far", 231, 274, false},
        {"Iris", 16, 304, true},  {"Close", 16, 342, false}, {"Open", 229, 342, false},
    };
    // Headings are darker at 12 pixels; the labels at the ends of each slider are lighter at 11
    // pixels.
    for (const LensLabel& entry : labels) {
        QLabel* label = entry.heading ? Label(entry.text, "#383838", 12, "margin-top:5px", this)
                                      : Label(entry.text, "#969696", 11, "margin-top:5px", this);
        // At least as large as the text at the program's font, whose top margin the given height leaves no room.
        label->setGeometry(QRect(QPoint(entry.x, entry.y),
                                 label->sizeHint().expandedTo(QSize(36, QString(entry.text) == "Open" ? 18 : 16))));
    }

    setFixedHeight(386);
}

// For example Command(kUp, 2) gives cmd=2&param1=2.
QString PtzControlWidget::Command(int number, int value) {
    return QString("cmd=%1&param1=%2").arg(number).arg(value);
}

int PtzControlWidget::Step() const {
    // Returns the index, which is one below the shown step: item 2 yields 1, so the commands carry
    // 0 to 9.
    return stepList->currentIndex();
}

void PtzControlWidget::Send(int number, int value) {
    emit ReqPtzControl(Command(number, value));
}

void PtzControlWidget::DirectionClicked(Direction direction) {
    // A click after a hold sends the direction command first, then any stop that EndHold left
    // pending, so the stop is always the last command of the gesture.
    Send(kDirectionCommands[direction], Step());
    SendPendingStop();
}

void PtzControlWidget::BeginHold(Direction direction) {
    // One beat for the panel: a new hold replaces any other, so repeats never run side by side.
    heldButton = directionButtons[direction];
    // The command and its step are fixed at press time; changing the step during the hold does not
    // change the repeats.
    repeatCommand = Command(kDirectionCommands[direction], Step());
    // Clears a stop still queued from an earlier release, so that queued call finds nothing to
    // send once this hold has begun.
    stopPending = false;
    repeatClock->Start(RepeatMs);
}

void PtzControlWidget::EndHold() {
    // Stopping the clock first means no tick can resend the direction after the stop has been
    // queued.
    repeatClock->Stop();
    heldButton = nullptr;
    stopPending = true;
    // Released over the button, the click follows at once and sends its command before the stop; released
    // elsewhere, no click comes and this sends the stop.
    QMetaObject::invokeMethod(this, &PtzControlWidget::SendPendingStop, Qt::QueuedConnection);
}

void PtzControlWidget::SendPendingStop() {
    // The flag lets the stop go out once: whichever of the click and the queued call runs first
    // sends it, and the other returns here.
    if (!stopPending)
        return;
    stopPending = false;
    emit ReqPtzControl(StopCommand());
}

void PtzControlWidget::SendPtzControl() {
    // A tick with no held button comes after EndHold or before any hold, and only stops the clock.
    if (!heldButton) {
        repeatClock->Stop();
        return;
    }
    if (!heldButton->isDown()) {
        // The button let go without a release signal (a release away from it with no move before): end the hold.
        repeatClock->Stop();
        heldButton = nullptr;
        stopPending = true;
        // Sets the flag and sends at once through the same path as a release, which leaves the
        // flag clear again.
        SendPendingStop();
        return;
    }
    // Sends the command captured in BeginHold, unchanged, on every tick while the button stays
    // down.
    emit ReqPtzControl(repeatCommand);
}

// The eight direction groups are alike: the click sends one command, the press starts the hold and
// the release ends it.
void PtzControlWidget::OnClickedLeftUp() {
    DirectionClicked(LeftUp);
}
void PtzControlWidget::OnClickedLeftUpPress() {
    BeginHold(LeftUp);
}
void PtzControlWidget::OnClickedLeftUpRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedUp() {
    DirectionClicked(Up);
}
void PtzControlWidget::OnClickedUpPress() {
    BeginHold(Up);
}
void PtzControlWidget::OnClickedUpRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedRightUp() {
    DirectionClicked(RightUp);
}
void PtzControlWidget::OnClickedRightUpPress() {
    BeginHold(RightUp);
}
void PtzControlWidget::OnClickedRightUpRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedLeft() {
    DirectionClicked(Left);
}
void PtzControlWidget::OnClickedLeftPress() {
    BeginHold(Left);
}
void PtzControlWidget::OnClickedLeftRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedRight() {
    DirectionClicked(Right);
}
void PtzControlWidget::OnClickedRightPress() {
    BeginHold(Right);
}
void PtzControlWidget::OnClickedRightRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedLeftDown() {
    DirectionClicked(LeftDown);
}
void PtzControlWidget::OnClickedLeftDownPress() {
    BeginHold(LeftDown);
}
void PtzControlWidget::OnClickedLeftDownRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedDown() {
    DirectionClicked(Down);
}
void PtzControlWidget::OnClickedDownPress() {
    BeginHold(Down);
}
void PtzControlWidget::OnClickedDownRelease() {
    EndHold();
}
void PtzControlWidget::OnClickedRightDown() {
    DirectionClicked(RightDown);
}
void PtzControlWidget::OnClickedRightDownPress() {
    BeginHold(RightDown);
}
void PtzControlWidget::OnClickedRightDownRelease() {
    EndHold();
}

// The lens buttons send one command per click with the step as value and take no part in holds or
// stops.
void PtzControlWidget::OnClickedZoonWide() {
    Send(kZoomWide, Step());
}
void PtzControlWidget::OnClickedZoomTele() {
    Send(kZoomTele, Step());
}
void PtzControlWidget::OnClickedFocusNear() {
    Send(kFocusNear, Step());
}
void PtzControlWidget::OnClickedFocusFar() {
    Send(kFocusFar, Step());
}
void PtzControlWidget::OnClickedIrisClose() {
    Send(kIrisClose, Step());
}
void PtzControlWidget::OnClickedIrisOpen() {
    Send(kIrisOpen, Step());
}
// The value is the index, so preset 1 goes out as cmd=15&param1=0.
void PtzControlWidget::OnClickedPreSet() {
    Send(kPresetSet, presetList->currentIndex());
}
// Running preset 3 sends cmd=17&param1=2.
void PtzControlWidget::OnClickedRunPreSet() {
    Send(kPresetRun, presetList->currentIndex());
}
