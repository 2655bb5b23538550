/*
 * Builds the dialog around one book connection and hands that same book to both pages. The tab
 * widget switches pages, and the page being left must first save or settle its pending edit.
 * Entering the group page reloads both of its trees, so it shows the book as the device page left
 * it. Ok asks each modified page to save and then commits; Cancel rolls back. Escape is swallowed,
 * so these two buttons are the only ways to close the dialog.
 */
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

// The focused image marks the page button that holds focus; the two click slots move focus to
// choose it.
const char* const PageButtonStyle =
    "*{background-color:black;border:1px solid; color: #c1c1c1; background-image: "
    "url(:/images/popup/dev_popup_tab_n_c.png)}:focus{background-image: url(:/images/popup/dev_popup_tab_f_c.png); "
    "color:#ffffff}";
// Uses the same two images as the page buttons: the selected tab gets the focused one.
const char* const TabStyle =
    ":pane{top:0px}:tab-bar{left:0px;top:0px}:tab{background-color:black; border:1px solid; width: 94px; height: "
    "23px; color: #c1c1c1; background-image: url(:/images/popup/dev_popup_tab_n_c.png)}:tab:selected{background-image: "
    "url(:/images/popup/dev_popup_tab_f_c.png); color:#ffffff}";

// Page buttons are created hidden.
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

// The book is created before the pages because both take its pointer. groupPage's setDBMgr also
// loads its group list from the book.
GroupManagerDlg::GroupManagerDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Group Manage Dialog"));
    setFixedSize(800, 380);
    // CustomizeWindowHint shows only the hints listed, so the title bar offers minimize but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);
    setAutoFillBackground(false);

    // If the open fails, no transaction begins; the group page then finds the book closed and
    // stays empty.
    book = std::make_unique<DataBaseManager>();
    // Every write of this dialog, from here to Ok or Cancel, belongs to one transaction.
    if (book->open(QDir::homePath() + QStringLiteral("/Velmora.db")))
        book->transaction();

    devicePage = new DeviceManagerWidget(book.get(), this);
    devicePage->setObjectName(QStringLiteral("devicePage"));
    devicePage->setDBMgr(book.get());
    groupPage = new GroupManagerWidget(this);
    groupPage->setObjectName(QStringLiteral("groupPage"));
    groupPage->setDBMgr(book.get());

    deviceButton = makePageButton(QStringLiteral("Devices"), this);
    groupButton = makePageButton(QStringLiteral("Group"), this);
    pageButtons = std::make_unique<QHBoxLayout>();
    pageButtons->addWidget(deviceButton);
    pageButtons->addWidget(groupButton);
    devicePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Hidden until the tab widget takes it over and shows it as its tab becomes current.
    groupPage->hide();

    dialogLayout = new QVBoxLayout(this);
    dialogLayout->setContentsMargins(7, 7, 7, 7);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setStyleSheet(QString::fromLatin1(TabStyle));
    tabs->addTab(devicePage, QStringLiteral("Devices"));
    tabs->addTab(groupPage, QStringLiteral("Group"));
    tabs->setCurrentIndex(0);
    dialogLayout->addWidget(tabs);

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
    dialogLayout->addWidget(bottom);

    // Connections come last, so building the tabs does not run OnTabChanged on pages that are only
    // half set up.
    connect(tabs, &QTabWidget::currentChanged, this, &GroupManagerDlg::OnTabChanged);
    connect(deviceButton, &QPushButton::clicked, this, &GroupManagerDlg::OnDeviceBtnClicked);
    connect(groupButton, &QPushButton::clicked, this, &GroupManagerDlg::OnGroupBtnClicked);
    connect(ok, &QPushButton::clicked, this, &GroupManagerDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &GroupManagerDlg::OnCancel);
}

GroupManagerDlg::~GroupManagerDlg() = default;

void GroupManagerDlg::OnOk() {
    // Save first, commit after: a refused save keeps the dialog open with nothing made permanent.
    if (devicePage->checkModify() && !devicePage->SaveCurrentItem())
        return;
    // Only a page that reports a change is asked to save, so an unchanged page shows no box.
    if (groupPage->checkModify() && !groupPage->SaveCurrentItem())
        return;
    if (!book->commitAll())
        return; // still open: Ok may be tried again, or Cancel
    accept();
}

// Rolls back before closing, so every write the pages made, including group member moves written
// at once, is taken back.
void GroupManagerDlg::OnCancel() {
    book->rollbackAll();
    reject();
}

// Tab 1 is the group page. When the device page refuses to save, the tab goes back to 0.
void GroupManagerDlg::OnTabChanged(int tab) {
    if (tab != 0) {
        if (devicePage->checkModify() && !devicePage->SaveCurrentItem())
            tabs->setCurrentIndex(0);
        // The group trees are reloaded whenever the group page is entered, so recorders edited on
        // the device page show up there.
        groupPage->resetDeviceTreeWidget();
        groupPage->resetGroupInfoTreeWidget();
    } else if (groupPage->checkModify() && !groupPage->SaveCurrentItem()) {
        tabs->setCurrentIndex(1);
    }
}

// The button that ends up with focus gets the focused image from PageButtonStyle.
void GroupManagerDlg::OnDeviceBtnClicked() {
    groupButton->setFocus(Qt::NoFocusReason);
    deviceButton->setFocus(Qt::NoFocusReason);
    groupPage->hide();
    devicePage->show();
}

void GroupManagerDlg::OnGroupBtnClicked() {
    deviceButton->setFocus(Qt::NoFocusReason);
    groupButton->setFocus(Qt::NoFocusReason);
    devicePage->hide();
    groupPage->show();
}

void GroupManagerDlg::OnSaveDeviceInfo(DeviceInfoItem*) {}

void GroupManagerDlg::OnDeleteDeviceInfo(DeviceInfoItem*) {}

// QDialog would reject on Escape and skip OnCancel's rollback; accepting the event here stops
// that.
void GroupManagerDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GroupManagerDlg::paintEvent(QPaintEvent* event) {
    // Loaded once, on the first paint, and kept from then on.
    static const QImage background(QStringLiteral(":/images/popup/skin_popup_bg.png"));
    const QRect area(QPoint(0, 0), event->rect().size());
    QPainter painter(this);
    // Black goes down first, so any transparent parts of the image show black.
    painter.fillRect(area, Qt::black);
    painter.drawImage(area, background);
}
