#include "Client/Management/GroupManagerDlg.h"

#include "Client/Book/DataBaseManager.h"
#include "Client/Management/DeviceManagerWidget.h"
#include "Client/Management/GroupManagerWidget.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const PageButtonStyle =
    "*{background-color:black;border:1px solid; color: #c1c1c1; background-image: "
    "url(:/images/popup/dev_popup_tab_n_c.png)}:focus{background-image: url(:/images/popup/dev_popup_tab_f_c.png); "
    "color:#ffffff}";
const char* const TabStyle =
    ":pane{top:0px}:tab-bar{left:0px;top:0px}:tab{background-color:black; border:1px solid; width: 94px; height: "
    "23px; color: #c1c1c1; background-image: url(:/images/popup/dev_popup_tab_n_c.png)}:tab:selected{background-image: "
    "url(:/images/popup/dev_popup_tab_f_c.png); color:#ffffff}";

QPushButton* makePageButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(94, 23);
    button->setStyleSheet(QString::fromLatin1(PageButtonStyle));
    button->hide();
    return button;
}

QPushButton* makeBottomButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(100, 22);
    button->setStyleSheet(QStringLiteral("background-color: gray"));
    return button;
}

} // namespace

GroupManagerDlg::GroupManagerDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Group Manage Dialog"));
    setFixedSize(800, 380);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);
    setAutoFillBackground(false);

    m_book = std::make_unique<DataBaseManager>();
    // Every write of this dialog, from here to Ok or Cancel, belongs to one transaction.
    if (m_book->open(QDir::homePath() + QStringLiteral("/Velmora.db")))
        m_book->transaction();

    m_devicePage = new DeviceManagerWidget(m_book.get(), this);
    m_devicePage->setObjectName(QStringLiteral("devicePage"));
    m_devicePage->setDBMgr(m_book.get());
    m_groupPage = new GroupManagerWidget(this);
    m_groupPage->setObjectName(QStringLiteral("groupPage"));
    m_groupPage->setDBMgr(m_book.get());

    m_deviceButton = makePageButton(QStringLiteral("Devices"), this);
    m_groupButton = makePageButton(QStringLiteral("Group"), this);
    m_pageButtons = std::make_unique<QHBoxLayout>();
    m_pageButtons->addWidget(m_deviceButton);
    m_pageButtons->addWidget(m_groupButton);
    m_devicePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_groupPage->hide();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(7, 7, 7, 7);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setStyleSheet(QString::fromLatin1(TabStyle));
    m_tabs->addTab(m_devicePage, QStringLiteral("Devices"));
    m_tabs->addTab(m_groupPage, QStringLiteral("Group"));
    m_tabs->setCurrentIndex(0);
    m_layout->addWidget(m_tabs);

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(38);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    bottomRow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottomRow->addItem(new QSpacerItem(571, 10));
    QPushButton* ok = makeBottomButton(QStringLiteral("Ok"), bottom);
    ok->setObjectName(QStringLiteral("ok"));
    bottomRow->addWidget(ok);
    bottomRow->addItem(new QSpacerItem(16, 10));
    QPushButton* cancel = makeBottomButton(QStringLiteral("Cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    bottomRow->addWidget(cancel);
    m_layout->addWidget(bottom);

    connect(m_tabs, &QTabWidget::currentChanged, this, &GroupManagerDlg::OnTabChanged);
    connect(m_deviceButton, &QPushButton::clicked, this, &GroupManagerDlg::OnDeviceBtnClicked);
    connect(m_groupButton, &QPushButton::clicked, this, &GroupManagerDlg::OnGroupBtnClicked);
    connect(ok, &QPushButton::clicked, this, &GroupManagerDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &GroupManagerDlg::OnCancel);
}

GroupManagerDlg::~GroupManagerDlg() = default;

void GroupManagerDlg::OnOk() {
    // Save first, commit after: a refused save keeps the dialog open with nothing made permanent.
    if (m_devicePage->checkModify() && !m_devicePage->SaveCurrentItem())
        return;
    if (m_groupPage->checkModify() && !m_groupPage->SaveCurrentItem())
        return;
    if (!m_book->commitAll())
        return; // still open: Ok may be tried again, or Cancel
    accept();
}

void GroupManagerDlg::OnCancel() {
    m_book->rollbackAll();
    reject();
}

void GroupManagerDlg::OnTabChanged(int tab) {
    if (tab != 0) {
        if (m_devicePage->checkModify() && !m_devicePage->SaveCurrentItem())
            m_tabs->setCurrentIndex(0);
        m_groupPage->resetDeviceTreeWidget();
        m_groupPage->resetGroupInfoTreeWidget();
    } else if (m_groupPage->checkModify() && !m_groupPage->SaveCurrentItem()) {
        m_tabs->setCurrentIndex(1);
    }
}

void GroupManagerDlg::OnDeviceBtnClicked() {
    m_groupButton->setFocus(Qt::NoFocusReason);
    m_deviceButton->setFocus(Qt::NoFocusReason);
    m_groupPage->hide();
    m_devicePage->show();
}

void GroupManagerDlg::OnGroupBtnClicked() {
    m_deviceButton->setFocus(Qt::NoFocusReason);
    m_groupButton->setFocus(Qt::NoFocusReason);
    m_devicePage->hide();
    m_groupPage->show();
}

void GroupManagerDlg::OnSaveDeviceInfo(DeviceInfoItem*) {}

void GroupManagerDlg::OnDeleteDeviceInfo(DeviceInfoItem*) {}

void GroupManagerDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GroupManagerDlg::paintEvent(QPaintEvent* event) {
    static const QImage background(QStringLiteral(":/images/popup/skin_popup_bg.png"));
    const QRect area(QPoint(0, 0), event->rect().size());
    QPainter painter(this);
    painter.fillRect(area, Qt::black);
    painter.drawImage(area, background);
}
