// The connection flow: the device list filled from the book, recorders connected through their adapters, the wait
// animation, and the adapters' reports of connect results, resources, disconnections and failed streams.

#include "Client/Shell/MainWindow.h"

#include "Client/Backend/BackendAdapter.h"
#include "Client/Book/DataBaseManager.h"
#include "Client/Management/DvrListTreeWidget.h"
#include "Client/Panels/DvrLogViewWidget.h"
#include "Client/Panels/SearchBottomWidget.h"
#include "Client/Panels/SearchCalendarWidget.h"
#include "Client/Panels/SearchLogWidget.h"
#include "Client/Panels/TimeLineWidget.h"
#include "Client/Panels/VideoControlBarWidget.h"
#include "Client/Shell/CenterTabWidget.h"
#include "Client/Shell/DVRListTitleWidget.h"
#include "Client/Shell/DvrListTreeItem.h"
#include "Client/Shell/LoginInputDlg.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/GLWidget.h"
#include "Client/Video/LiveMediaClient.h"

#include <QDebug>
#include <QMessageBox>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

namespace {

using namespace Vesk::ResultCode;

// Each frame of the wait animation stays 150 ms, and six frames make one cycle, so the icons come
// round every 900 ms.
constexpr int kWaitFrameMs = 150;
constexpr int kWaitFrames = 6;
// Once started, the poll ticks every 3000 ms, and GetLog asks only connected adapters.
constexpr int kLogPollMs = 3000;
const char kDisconnectedIcon[] = ":/images/icons/sp_tricon_dvr_d.png";
const char kConnectedIcon[] = ":/images/icons/sp_tricon_dvr_e.png";
// These are the texts kept in column 0's Qt::UserRole: group rows carry "group", and recorder rows
// switch between "connect" and "disconnect".
const char kGroupRow[] = "group";
const char kRowConnected[] = "connect";
const char kRowDisconnected[] = "disconnect";

// Other code reads column 0's user role to tell group, connected and disconnected rows apart.
void MarkRow(QTreeWidgetItem* row, const char* state) {
    row->setData(0, Qt::UserRole, QString::fromLatin1(state));
}

// Asks the adapter of a recorder row to disconnect, queued to its thread, and marks the row; false, and nothing done,
// for a row without an adapter or no recorder row.
bool RequestDisconnect(const MainWindow& window, DvrListTreeItem* row) {
    // The adapter is found by device index, so a row whose recorder never went through connectRow
    // has none and gives false.
    BackendAdapter* adapter = row ? window.GetBackendAdapterPtr(row->deviceIdx) : nullptr;
    if (!adapter)
        return false;
    // The call is queued, so the disconnect runs on the adapter's thread. The row is marked at
    // once, before the adapter acts, and its icon changes only when OnDisConnect arrives.
    QMetaObject::invokeMethod(adapter, "ReqDisconnect", Qt::QueuedConnection);
    MarkRow(row, kRowDisconnected);
    return true;
}

// The recorder rows of a group row with that device index.
template <class Visit> void ForRowsOf(QTreeWidgetItem* group, int deviceIdx, Visit visit) {
    if (!group)
        return;
    // Only direct children are checked, and items that fail the dynamic_cast are skipped. Every
    // row with a matching index is visited, not just the first.
    for (int i = 0; i < group->childCount(); ++i) {
        auto* row = dynamic_cast<DvrListTreeItem*>(group->child(i));
        if (row && row->deviceIdx == deviceIdx)
            visit(row);
    }
}

} // namespace

void MainWindow::SetDvrListTree() {
    // Without an open book or its shared query the tree keeps its old rows.
    if (!deviceBook || !deviceBook->query)
        return;
    struct Group {
        int idx;
        QString name;
    };
    std::vector<Group> groups;
    QSqlQuery* query = deviceBook->query;
    if (query->exec(QStringLiteral("select * from group_info")))
        while (query->next())
            groups.push_back(
                {query->value(QStringLiteral("idx")).toInt(), query->value(QStringLiteral("name")).toString()});
    // A reader left open holds SQLite's lock, and the group dialog's commit on its own connection would fail.
    query->finish();

    {
        // The old rows are about to be deleted, so waitingItems must drop its pointers first. The
        // lock is the one IconUpdate and OnConnectResult hold while they walk that list.
        QMutexLocker lock(&mutex);
        waitingItems.clear();
    }
    // With the list now empty, this stops and deletes the wait timer if there is one.
    stopWaitAnimationWhenIdle();
    // Both copies of the connected group pointer are cleared before clear() deletes the row they
    // point to.
    deviceTree->connectedGroupItem = nullptr;
    deviceTree->clear();
    connectedGroupItem = nullptr;

    // Groups become top-level rows in the order the book returned them. Their recorder rows are
    // added in the next loop.
    for (const Group& group : groups) {
        auto* row = new DvrListTreeItem();
        row->kind = DvrListTreeItem::Group;
        row->groupIdx = group.idx;
        row->setText(0, group.name);
        MarkRow(row, kGroupRow);
        deviceTree->addTopLevelItem(row);
    }

    struct Device {
        int idx;
        QString name, host, httpPort, rtspPort, userId, column;
    };
    for (int top = 0; top < deviceTree->topLevelItemCount(); ++top) {
        // Every top-level item is a Group row made just above, which is why static_cast is enough
        // here.
        auto* group = static_cast<DvrListTreeItem*>(deviceTree->topLevelItem(top));
        std::vector<Device> devices;
        {
            // Each group gets its own prepared query, bound to the group's idx, so the shared
            // query is not reused while the groups are walked.
            QSqlQuery members(deviceBook->database);
            members.prepare(QStringLiteral("select * from devices where groupidx = ?"));
            members.addBindValue(group->groupIdx);
            if (members.exec())
                while (members.next())
                    devices.push_back({members.value(QStringLiteral("idx")).toInt(),
                                       members.value(QStringLiteral("name")).toString(),
                                       members.value(QStringLiteral("host")).toString(),
                                       members.value(QStringLiteral("httpport")).toString(),
                                       members.value(QStringLiteral("rtspport")).toString(),
                                       members.value(QStringLiteral("userid")).toString(),
                                       members.value(QStringLiteral("userpass")).toString()});
        }
        for (const Device& device : devices) {
            auto* row = new DvrListTreeItem();
            row->kind = DvrListTreeItem::Recorder;
            row->groupIdx = group->groupIdx;
            row->deviceIdx = device.idx;
            row->host = device.host;
            row->httpPort = device.httpPort;
            row->rtspPort = device.rtspPort;
            row->userId = device.userId;
            // The value read from the userpass column goes through the book's devicePassword
            // together with the device idx. The row keeps the result for credentialsFor.
            row->password = deviceBook->devicePassword(device.idx, device.column);
            row->name = device.name;
            row->setText(0, device.name);
            MarkRow(row, kRowDisconnected);
            // Columns 1 and 2 carry the group and device index in their user role, beside the
            // item's own fields.
            row->setData(1, Qt::UserRole, group->groupIdx);
            row->setData(2, Qt::UserRole, device.idx);
            row->setIcon(0, QIcon(QString::fromLatin1(kDisconnectedIcon)));
            // This resets the animation to its first frame.
            waitIconFrame = 1;
            group->addChild(row);
        }
    }
}

void MainWindow::OnGroupManagerFinish() {
    // The group dialog may have changed groups or devices, so the whole tree is rebuilt, and any
    // rows still waiting are forgotten.
    SetDvrListTree();
}

DvrListTreeItem* MainWindow::GroupRowOf(QTreeWidgetItem* row) {
    // The walk goes up at most three levels: the item, its parent and its grandparent. A recorder
    // row gives its group, a group row gives itself, and anything else gives null.
    for (int step = 0; step < 3 && row; ++step, row = row->parent()) {
        auto* item = dynamic_cast<DvrListTreeItem*>(row);
        if (item && item->kind == DvrListTreeItem::Group)
            return item;
    }
    return nullptr;
}

void MainWindow::OnConnectClicked() {
    if (!deviceTree->currentIndex().isValid())
        return;
    DvrListTreeItem* group = GroupRowOf(deviceTree->currentItem());
    // An empty group has nothing to connect, so the buttons stay as they are.
    if (!group || group->childCount() == 0)
        return;

    // The buttons are disabled before any login dialog shows. The group becomes the connected
    // group of both the window and the tree, and the later result and disconnect handlers look
    // only inside it.
    titleWidget->SetConnectBtnEnable(false);
    titleWidget->SetGroupMgrBtnEnable(false);
    connectedGroupItem = group;
    deviceTree->connectedGroupItem = group;
    // The timer starts before the loop, so rows that connectRow adds animate while the later login
    // dialogs are open.
    startWaitAnimation();
    for (int i = 0; i < group->childCount(); ++i) {
        auto* row = dynamic_cast<DvrListTreeItem*>(group->child(i));
        QString user, password;
        if (row && credentialsFor(row, user, password))
            connectRow(row, user, password);
    }
    // Every login dialog may have been closed without OK.
    stopWaitAnimationWhenIdle();
    // If no row ended up waiting and nothing is connected, the buttons come back here. Otherwise
    // OnConnectResult releases them.
    releaseButtonsWhenIdle();
}

void MainWindow::ReqConnectFromDeviceTree(QModelIndex index) {
    // The group comes from the current item; index gives only the row's position inside it.
    if (!deviceTree->currentIndex().isValid() || !deviceTree->currentItem())
        return;
    DvrListTreeItem* group = GroupRowOf(deviceTree->currentItem());
    if (!group)
        return;
    // For example, index row 2 in a group of three picks its third recorder, while row 3 gives
    // null.
    const int position = index.row();
    auto* row = position >= 0 && position < group->childCount() ? dynamic_cast<DvrListTreeItem*>(group->child(position))
                                                                : nullptr;
    if (!row)
        return; // the buttons stay as they are

    titleWidget->SetConnectBtnEnable(false);
    titleWidget->SetGroupMgrBtnEnable(false);
    connectedGroupItem = group;
    deviceTree->connectedGroupItem = group;
    startWaitAnimation();
    QString user, password;
    if (credentialsFor(row, user, password))
        connectRow(row, user, password);
    stopWaitAnimationWhenIdle();
    releaseButtonsWhenIdle();
    // Unlike OnConnectClicked, the single-row connect starts the log poll right away.
    startLogPoll();
}

bool MainWindow::credentialsFor(DvrListTreeItem* row, QString& user, QString& password) {
    // The dialog is skipped only when both the stored id and the stored password are non-empty.
    if (!row->userId.isEmpty() && !row->password.isEmpty()) {
        user = row->userId;
        password = row->password;
        return true;
    }
    // The dialog shows "host : httpPort" and starts with the stored user id filled in.
    LoginInputDlg dialog(QStringLiteral("%1 : %2").arg(row->host, row->httpPort), this);
    dialog.userId = row->userId;
    // A dialog closed without OK carries no password: the recorder is not connected with an empty one.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    user = dialog.userId;
    password = dialog.password;
    return true;
}

BackendAdapter* MainWindow::adapterFor(DvrListTreeItem* row) {
    // There is one adapter per device index. A reconnect reuses it together with its connections,
    // so the signals below are wired only once per recorder.
    if (BackendAdapter* existing = GetBackendAdapterPtr(row->deviceIdx))
        return existing;
    // Without a folder set, the adapter's default constructor decides where the plug-in comes
    // from.
    auto made = pluginFolder.isEmpty() ? std::make_unique<BackendAdapter>()
                                       : std::make_unique<BackendAdapter>(pluginFolder.toStdString());
    BackendAdapter* adapter = made.get();
    lastAdapter = adapter;
    // The walls must exist before they can become the frame sinks, so they are made early here
    // when the first paint has not yet come.
    ensureWalls();
    adapter->getLiveQueue()->setSink(liveView);
    adapter->getPlaybackQueue()->setSink(searchView);
    adapters.push_back(std::move(made));
    // ReqPtzControl reads this counter to drop moves while a command to this adapter is
    // unanswered.
    ptzInFlight[adapter] = std::make_shared<std::atomic<int>>(0);

    SearchLogWidget* searchLog = searchBottom->GetSerchLogWidgetPtr();
    TimeLineWidget* timeLine = searchBottom->GetTimeLineWidgetPrt();
    connect(adapter, &BackendAdapter::OnChangeCamTitle, this, &MainWindow::ResChangeCamTitle);
    connect(adapter, &BackendAdapter::OnConnectResult, this, &MainWindow::OnConnectResult);
    connect(adapter, &BackendAdapter::OnLogMsgUpdate, logView, &DvrLogViewWidget::OnUpdateDvrLog);
    connect(adapter, &BackendAdapter::OnGetResourceSucess, this, &MainWindow::OnGetResourceSuccess);
    connect(adapter, &BackendAdapter::OnTimeLineUpdate, searchBottom, &SearchBottomWidget::OnTimeLineUpdate);
    connect(adapter, &BackendAdapter::OnLogMsgSearchUpdate, searchLog, &SearchLogWidget::OnSearchUpdateDvrLog);
    connect(adapter, &BackendAdapter::OnDisConnect, this, &MainWindow::OnDisConnect);
    connect(adapter, &BackendAdapter::OnRtspConnected, this, &MainWindow::OnRtspConnected);
    connect(adapter, &BackendAdapter::OnStopStream, timeLine, &TimeLineWidget::OnStopStream);
    // A playback that ends by itself ends as a stop does for the calendar, whose day clicks ask again.
    connect(adapter, &BackendAdapter::OnStopStream, calendar, &SearchCalendarWidget::OnStopStream);
    connect(adapter, &BackendAdapter::OnStopStream, this, &MainWindow::OnStopStream);
    connect(adapter, &BackendAdapter::OnStopStream, controlBar, &VideoControlBarWidget::OnStopStream);
    connect(adapter, &BackendAdapter::OnGetStream, controlBar, &VideoControlBarWidget::OnGetStream);
    // Both walls are wired to every adapter, so each wall's PushStreamStop reaches all of them.
    connect(liveView, &GLWidget::PushStreamStop, adapter, &BackendAdapter::PushStreamStop);
    connect(searchView, &GLWidget::PushStreamStop, adapter, &BackendAdapter::PushStreamStop);
    return adapter;
}

void MainWindow::connectRow(DvrListTreeItem* row, const QString& user, const QString& password) {
    BackendAdapter* adapter = adapterFor(row);
    waitingItems.push_back(row);
    // The fields are written before ConncectSlot is queued, and that slot reads them on the
    // adapter's thread. The row stays in waitingItems until OnConnectResult reports its device
    // index.
    adapter->deviceIdx = row->deviceIdx;
    adapter->host = row->host;
    adapter->deviceName = row->name;
    // A port that is not a decimal number becomes 0.
    adapter->httpPort = row->httpPort.toInt(nullptr, 10);
    adapter->rtspPort = row->rtspPort.toInt(nullptr, 10);
    adapter->userId = user;
    adapter->password = password;
    QMetaObject::invokeMethod(adapter, "ConncectSlot", Qt::QueuedConnection);
}

void MainWindow::startWaitAnimation() {
    // The timer is made on demand, parented to the window, and deleted when idle, so each wait
    // starts a fresh one.
    if (!waitIconTimer) {
        waitIconTimer = new QTimer(this);
        connect(waitIconTimer, &QTimer::timeout, this, &MainWindow::IconUpdate);
    }
    // A second start while the timer runs is skipped, so the frame interval is not restarted.
    if (!waitIconTimer->isActive())
        waitIconTimer->start(kWaitFrameMs);
}

void MainWindow::stopWaitAnimationWhenIdle() {
    // Nothing happens while any row waits or when there is no timer.
    if (!waitingItems.empty() || !waitIconTimer)
        return;
    waitIconTimer->stop();
    delete waitIconTimer;
    waitIconTimer = nullptr;
}

void MainWindow::releaseButtonsWhenIdle() {
    // The buttons stay disabled while a row waits or while any adapter reports a connection.
    if (!waitingItems.empty() || isConnectDevice())
        return;
    titleWidget->SetConnectBtnEnable(true);
    titleWidget->SetGroupMgrBtnEnable(true);
    deviceTree->connectedGroupItem = nullptr;
}

void MainWindow::startLogPoll() {
    // The poll is made once and is not stopped here, so later calls do nothing.
    if (logPollTimer)
        return;
    logPollTimer = new QTimer(this);
    logPollTimer->setInterval(kLogPollMs);
    connect(logPollTimer, &QTimer::timeout, this, &MainWindow::GetLog);
    logPollTimer->start();
}

void MainWindow::IconUpdate() {
    const QIcon frame(QStringLiteral(":/images/icons/waiting_0%1.png").arg(waitIconFrame));
    {
        QMutexLocker lock(&mutex);
        for (DvrListTreeItem* row : waitingItems)
            row->setIcon(0, frame);
    }
    // The frames cycle through 1 to 6. For example, frame 6 gives 6 % 6 + 1 = 1, and frame 3 gives
    // 4.
    waitIconFrame = waitIconFrame % kWaitFrames + 1;
}

void MainWindow::OnConnectResult(int deviceNum, int result) {
    // Results that come in while Finalize runs are dropped.
    if (result == static_cast<int>(AlreadyConnected) || finalizing)
        return;
    // 1001 says "connected" as 0 does: it is no failure.
    const bool connected = result == static_cast<int>(Ok) || result == static_cast<int>(Connected);
    QString name;
    {
        QMutexLocker lock(&mutex);
        DvrListTreeItem* answered = nullptr;
        // Only the first waiting row with that device index leaves the list.
        for (auto it = waitingItems.begin(); it != waitingItems.end(); ++it) {
            if ((*it)->deviceIdx == deviceNum) {
                answered = *it;
                waitingItems.erase(it);
                break;
            }
        }
        stopWaitAnimationWhenIdle();
        startLogPoll();
        // A result for a device with no waiting row still updates the buttons and tabs.
        if (answered) {
            answered->setIcon(0, QIcon(QString::fromLatin1(connected ? kConnectedIcon : kDisconnectedIcon)));
            if (!connected)
                name = answered->name;
        }
        releaseButtonsWhenIdle();
        // The tabs follow whether any adapter is connected, not just this one. With none left,
        // Live is selected and every tab is disabled.
        if (isConnectDevice()) {
            setTabsEnabled(true);
        } else {
            selectLiveTab();
            setTabsEnabled(false);
        }
    }
    // The message box opens only after the lock is released; its exec() runs a nested event loop
    // that can deliver more handlers taking the same mutex.
    if (connected)
        return;
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    name + QLatin1String(" - ") + GetConnectionResultString(static_cast<Vesk::Result>(result)),
                    QMessageBox::Ok, this);
    box.setInformativeText(QStringLiteral("please check the device informations."));
    box.exec();
}

QString MainWindow::GetConnectionResultString(Vesk::Result ret) {
    // Ok and Connected both read as success, and NotAuthorised gets its own text. Any other code
    // is put into the "Code(%1)" text.
    if (ret == Ok || ret == Connected)
        return QStringLiteral("connected.");
    if (ret == NotAuthorised)
        return QStringLiteral("Invalid user id or password.");
    return QStringLiteral("Connection Failed - Code(%1)").arg(ret);
}

void MainWindow::OnGetResourceSuccess(int deviceNum, bool rtn) {
    if (finalizing)
        return;
    QMutexLocker lock(&mutex);
    // The path is read from the Live wall: 0 when it shows one big tile, 1 otherwise.
    const int path = StreamPath(liveView);
    BackendAdapter* adapter = nullptr;
    // When rtn is false nothing happens. Otherwise only a connected adapter of this device is
    // used.
    if (rtn)
        for (const auto& candidate : adapters)
            if (candidate && candidate->deviceIdx == deviceNum && candidate->isConnected()) {
                adapter = candidate.get();
                break;
            }
    if (!adapter)
        return;

    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    QStringList titles;
    // The camera titles are the video inputs' names, in the order the device info lists them.
    for (const auto& input : info.videoIns)
        titles << QString::fromStdString(input.Name);
    liveView->SetCamTitle(deviceNum, titles);
    liveView->SetDeviceConnectState(deviceNum, true);
    liveView->draw();
    // Only rows under the connected group are marked; OnConnectResult already set the icon.
    ForRowsOf(connectedGroupItem, deviceNum, [](DvrListTreeItem* row) { MarkRow(row, kRowConnected); });

    liveView->SetStartVideo(true);
    const long mask = liveView->getChannelMask(deviceNum);
    // The mask comes from the Live wall, so live streaming starts with the channels the wall shows
    // for this device.
    QMetaObject::invokeMethod(adapter, "PlayLive", Qt::QueuedConnection, Q_ARG(long, mask), Q_ARG(int, path));
    qDebug() << "Live Channel : " << mask;
}

void MainWindow::OnDisConnect(int deviceNum) {
    if (finalizing)
        return;
    // The buttons and both walls are reset only when no row waits and no adapter is connected any
    // more.
    if (waitingItems.empty() && !isConnectDevice()) {
        titleWidget->SetConnectBtnEnable(true);
        titleWidget->SetGroupMgrBtnEnable(true);
        searchView->ClearInfo();
        liveView->ClearInfo();
        deviceTree->connectedGroupItem = nullptr;
    }
    // The wall's state for the device is cleared inside the row visit. With no matching row under
    // the connected group, the wall keeps its titles.
    ForRowsOf(connectedGroupItem, deviceNum, [this, deviceNum](DvrListTreeItem* row) {
        row->setIcon(0, QIcon(QString::fromLatin1(kDisconnectedIcon)));
        MarkRow(row, kRowDisconnected);
        liveView->SetDeviceConnectState(deviceNum, false);
        liveView->RemoveCamTitle(deviceNum);
    });
    if (!isConnectDevice()) {
        selectLiveTab();
        setTabsEnabled(false);
    }
}

// The bool is ignored: any RTSP report for the device leads to a disconnect request.
void MainWindow::OnRtspConnected(int deviceNum, bool) {
    if (finalizing)
        return;
    bool done = false;
    // The done flag limits the request to the first matching row that has an adapter.
    ForRowsOf(connectedGroupItem, deviceNum, [this, &done](DvrListTreeItem* row) {
        if (!done)
            done = RequestDisconnect(*this, row);
    });
    if (!isConnectDevice())
        selectLiveTab();
}

void MainWindow::ReqDisConnectFromDeviceTree(QModelIndex index) {
    const int position = index.row();
    // The position is counted inside connectedGroupItem. With no connected group, nothing is
    // requested.
    if (connectedGroupItem && position >= 0 && position < connectedGroupItem->childCount()) {
        RequestDisconnect(*this, dynamic_cast<DvrListTreeItem*>(connectedGroupItem->child(position)));
    }
    if (!isConnectDevice())
        selectLiveTab();
}

void MainWindow::ReqAlldisConnectFromDeviceTree() {
    // Every recorder row of the connected group is asked; RequestDisconnect skips rows without an
    // adapter.
    for (int i = 0; connectedGroupItem && i < connectedGroupItem->childCount(); ++i)
        RequestDisconnect(*this, dynamic_cast<DvrListTreeItem*>(connectedGroupItem->child(i)));
    if (!isConnectDevice())
        selectLiveTab();
}

bool MainWindow::isConnectDevice(int deviceIdx) {
    BackendAdapter* adapter = GetBackendAdapterPtr(deviceIdx);
    return adapter && adapter->isConnected();
}

bool MainWindow::isConnectDevice() {
    for (const auto& adapter : adapters)
        if (adapter && adapter->isConnected())
            return true;
    return false;
}

BackendAdapter* MainWindow::GetBackendAdapterPtr(int deviceIdx) const {
    // The search is linear, and the first adapter with the index wins.
    for (const auto& adapter : adapters)
        if (adapter && adapter->deviceIdx == deviceIdx)
            return adapter.get();
    return nullptr;
}
