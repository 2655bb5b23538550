/*
 * Builds the fixed-size "DVR List" title bar: a three-part skin background with two separators
 * painted by hand, a label held in a layout, and two icon buttons placed at fixed coordinates. The
 * connect button only re-emits ConnectClicked. The group-manager button runs a modal dialog from a
 * factory that must be set beforehand, then emits GroupManagerFinish once it closes. The enable
 * setters switch each button on or off.
 */
#include "Client/Shell/DVRListTitleWidget.h"

#include "Client/Widgets/SkinResources.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Also used by paintEvent to place the right end piece; because the constructor fixes the size, it
// equals width() there.
const int kTitleWidth = 276;
const int kTitleHeight = 30;

// The image set holds no disabled background: a disabled button shows only its icon. No border, or the platform
// style draws its own frame around the transparent button.
const char kButtonStyle[] =
    "*{background-color:transparent; border:none}:hover{background-image:url(:/images/dvrlistbtn/lp_bt_o_c.png); "
    "border-radius: "
    "2px}:pressed{background-image:url(:/images/dvrlistbtn/lp_bt_p_c.png); border-radius: "
    "2px}:disabled{background-image:url(:/images/dvrlistbtn/lp_bt_d_c.png); border-radius: 2px}";

// Places a 44×22 button at x, 4 px down, which centres it vertically in the 30 px bar: (30 − 22) /
// 2 = 4.
QPushButton* TitleButton(QWidget* parent, const char* icon, int x) {
    auto* button = new QPushButton(parent);
    button->setGeometry(x, 4, 44, 22);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(44, 22));
    button->setStyleSheet(kButtonStyle);
    return button;
}

} // namespace

DVRListTitleWidget::DVRListTitleWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    setFixedSize(kTitleWidth, kTitleHeight);
    setAutoFillBackground(false);
    titleLeft = QImage(":/images/skin/skin_lp_title_l.png");
    titleRight = QImage(":/images/skin/skin_lp_title_r.png");
    titleCentre = QImage(":/images/skin/skin_lp_title_c.png");
    section = QImage(":/images/skin/section.png");

    // The layout holds only the label. The buttons are children placed by setGeometry outside it,
    // so their x values must stay right of the label's fixed 165 px.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft);
    auto* label = new QLabel("DVR List", this);
    label->setFixedWidth(165);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet("color : #ffffff; font : \"Arial Regular\" ; font-size : 15px; margin-left : 10px");
    layout->addWidget(label);

    // The buttons span 175–219 and 225–269. That puts each just right of the separators painted at
    // 170 and 222, and both inside the 276 px width.
    connectButton = TitleButton(this, ":/images/dvrlistbtn/lp_icon_devices_n.png", 175);
    connectButton->setObjectName("connectButton");
    groupManagerButton = TitleButton(this, ":/images/dvrlistbtn/lp_icon_group_n.png", 225);
    groupManagerButton->setObjectName("groupManagerButton");
    connect(connectButton, &QPushButton::clicked, this, &DVRListTitleWidget::OnConnectBtnClicked);
    connect(groupManagerButton, &QPushButton::clicked, this, &DVRListTitleWidget::OnGroupManagerBtnClicked);
}

DVRListTitleWidget::~DVRListTitleWidget() = default;

void DVRListTitleWidget::SetConnectBtnEnable(bool enable) {
    connectButton->setEnabled(enable);
}

void DVRListTitleWidget::SetGroupMgrBtnEnable(bool enable) {
    groupManagerButton->setEnabled(enable);
}

void DVRListTitleWidget::SetGroupManagerDialogFactory(std::function<std::unique_ptr<QDialog>()> factory) {
    dialogFactory = std::move(factory);
}

void DVRListTitleWidget::OnConnectBtnClicked() {
    emit ConnectClicked();
}

// Nothing is emitted when no factory is set or it yields no dialog. Otherwise the dialog runs
// modally and is destroyed when this method returns.
void DVRListTitleWidget::OnGroupManagerBtnClicked() {
    if (!dialogFactory)
        return;
    std::unique_ptr<QDialog> dialog = dialogFactory();
    if (!dialog)
        return;
    dialog->exec();
    // Whatever the user chose: the book may have changed either way.
    emit GroupManagerFinish();
}

void DVRListTitleWidget::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(Qt::black, Qt::SolidPattern));
    painter.drawImage(QPoint(0, 0), titleRight);
    painter.drawImage(QRect(titleRight.width(), 0, w - titleRight.width() - titleLeft.width(), h), titleCentre);
    painter.drawImage(QPoint(kTitleWidth - titleRight.width(), 0), titleLeft);
    painter.drawImage(QPoint(170, 4), section);
    painter.drawImage(QPoint(222, 4), section);
}
