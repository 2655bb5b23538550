/*
 * Offers the context menu and the double-click handling for the recorder tree. Both are driven by
 * a role string that each row stores in column 0 under Qt::UserRole. The three actions are built
 * once and enabled again before each menu. Connect and disconnect emit the current index. A
 * double-click flips the state of an audio channel row, emits the request and clears the state of
 * its sibling rows.
 */
#include "Client/Management/DvrListTreeWidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

constexpr int RoleData = Qt::UserRole;

const QString GroupRow = QStringLiteral("group");
const QString ConnectedRow = QStringLiteral("connect");
const QString AudioRow = QStringLiteral("audioChannel");

} // namespace

DvrListTreeWidget::DvrListTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    connectAction = new QAction(tr("&Connect"), this);
    disconnectAction = new QAction(tr("&Disconnect"), this);
    allDisconnectAction = new QAction(tr("&AllDisconnect"), this);
    connect(connectAction, &QAction::triggered, this, &DvrListTreeWidget::OnConnectClicked);
    connect(disconnectAction, &QAction::triggered, this, &DvrListTreeWidget::OnDisConnectClicked);
    connect(allDisconnectAction, &QAction::triggered, this, &DvrListTreeWidget::ReqAllDeviceDisConnect);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &DvrListTreeWidget::OnItemDoubleClicked);
}

void DvrListTreeWidget::OnConnectClicked() {
    emit ReqDeviceConnect(currentIndex());
}

void DvrListTreeWidget::OnDisConnectClicked() {
    emit ReqDeviceDisConnect(currentIndex());
}

void DvrListTreeWidget::ReqAllDeviceDisConnect() {
    emit ReqAllDeviceDisconnect();
}

void DvrListTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* current = currentItem();
    if (!current)
        return;
    // A click on empty space leaves the current row as it was: the menu is for a row under the cursor only.
    if (event->reason() == QContextMenuEvent::Mouse && !itemAt(event->pos()))
        return;
    connectAction->setEnabled(true);
    disconnectAction->setEnabled(true);
    const QString kind = current->data(0, RoleData).toString();
    QMenu menu(this);
    // A recorder row gets the connect pair only while no group is connected or while it is a child
    // of the connected group. A row marked connected can only be disconnected, and any other row
    // can only be connected.
    if (kind != GroupRow) {
        if (connectedGroupItem && connectedGroupItem->indexOfChild(current) < 0)
            return;
        if (kind == ConnectedRow)
            connectAction->setEnabled(false);
        else
            disconnectAction->setEnabled(false);
        menu.addAction(connectAction);
        menu.addAction(disconnectAction);
    } else {
        // Only the connected group's own row offers disconnect-all.
        if (!connectedGroupItem || current != connectedGroupItem)
            return;
        menu.addAction(allDisconnectAction);
    }
    menu.exec(event->globalPos());
}

void DvrListTreeWidget::OnItemDoubleClicked(QTreeWidgetItem* item, int) {
    if (!item || item->data(0, RoleData).toString() != AudioRow)
        return;
    QTreeWidgetItem* recorder = item->parent();
    if (!recorder)
        return;
    // Column 1 holds the channel and column 2 the on/off state, both in the channel row's user
    // data; column 2 of the parent row holds the device idx.
    const int channel = item->data(1, RoleData).toInt();
    const int state = item->data(2, RoleData).toInt();
    const int deviceIdx = recorder->data(2, RoleData).toInt();
    // A state of 0 becomes 1, and anything else becomes 0; the request asks to enable when the
    // state was 0. Clearing the siblings leaves at most one channel marked on per recorder.
    item->setData(2, RoleData, state != 0 ? 0 : 1);
    emit ReqAudioChannelEnable(deviceIdx, channel, state == 0);
    for (int i = 0; i < recorder->childCount(); ++i) {
        if (recorder->child(i) != item)
            recorder->child(i)->setData(2, RoleData, 0);
    }
}
