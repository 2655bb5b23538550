// The relays: each panel request goes to the adapter of its recorder, queued on the adapter's thread, except the
// play control of a running playback, which is a direct call. Also the log poll, the camera titles and the backup
// entry point.

#include "Client/Shell/MainWindow.h"

#include "Client/Backend/BackendAdapter.h"
#include "Client/Panels/PtzControlWidget.h"
#include "Client/Panels/SearchBottomWidget.h"
#include "Client/Panels/SearchCalendarWidget.h"
#include "Client/Panels/TimeLineWidget.h"
#include "Client/Panels/VideoControlBarWidget.h"
#include "Client/Shell/BackupDialog.h"
#include "Client/Shell/CenterTabWidget.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/GLWidget.h"

#include <memory>

namespace {

constexpr int kModeStop = 3;
constexpr int kPlaySpeed = 1;

} // namespace

void MainWindow::ReqEventLog(int deviceIdx, long startTime, long endTime, int direction, int searchMode, QString flag) {
    if (BackendAdapter* adapter = GetBackendAdapterPtr(deviceIdx))
        QMetaObject::invokeMethod(adapter, "GetLogSlot", Qt::QueuedConnection, Q_ARG(long, startTime),
                                  Q_ARG(long, endTime), Q_ARG(int, direction), Q_ARG(int, searchMode),
                                  Q_ARG(QString, flag));
}

void MainWindow::ReqSearchTimeLine(int deviceNum, int year, int month, int day) {
    BackendAdapter* adapter = GetBackendAdapterPtr(deviceNum);
    if (!adapter)
        return;
    calendar->SetCurrentDay(year, month, day);
    searchBottom->SetDate(deviceNum, year, month, day);
    QMetaObject::invokeMethod(adapter, "UpdateTimeLine", Qt::QueuedConnection, Q_ARG(int, year), Q_ARG(int, month),
                              Q_ARG(int, day));
}

void MainWindow::ReqSearchPlay(int deviceNum, long channelMask, long startTime, long endTime, int direction,
                               int playSpeed) {
    ensureWalls();
    BackendAdapter* adapter = GetBackendAdapterPtr(deviceNum);
    // A new playback never starts over a running one.
    if (!adapter || adapter->isStreaming())
        return;
    controlBar->SetPlayBtnDisable(true, direction);
    searchView->SetStartVideo(true);
    const int path = StreamPath(searchView);
    QMetaObject::invokeMethod(adapter, "PlaySearchStream", Qt::QueuedConnection, Q_ARG(long, channelMask),
                              Q_ARG(long, startTime), Q_ARG(long, endTime), Q_ARG(int, direction),
                              Q_ARG(int, playSpeed), Q_ARG(int, path));
}

void MainWindow::ReqSearchPlay(int direction, int mode) {
    ensureWalls();
    if (mode == kModeStop) {
        searchBottom->GetTimeLineWidgetPrt()->SetStreaming(false);
        controlBar->SetPlayBtnDisable(false, 0);
        searchView->SetStartVideo(false);
    } else {
        searchView->SetStartVideo(true);
    }
    BackendAdapter* adapter = GetBackendAdapterPtr(searchDeviceIdx);
    if (!adapter)
        return;
    const long mask = searchView->getChannelMask(searchDeviceIdx);
    if (mask == 0)
        return;
    if (mode == kModeStop || adapter->isStreaming()) {
        adapter->ReqSearchPlay(direction, mode, mask, StreamPath(searchView), searchView->GetLastDisplayTime());
        return;
    }
    // Nothing plays: play and fast alike start at normal speed from the time line's selected time.
    ReqSearchPlay(searchDeviceIdx, mask, searchBottom->GetTimeLineWidgetPrt()->GetSelectUTCTime(), 0, direction,
                  kPlaySpeed);
}

void MainWindow::ReqPtzControl(QString param) {
    ensureWalls();
    int device = -1, channel = -1;
    liveView->SelectDeviceAndChannel(device, channel);
    if (device < 0)
        return;
    BackendAdapter* adapter = GetBackendAdapterPtr(device);
    if (!adapter)
        return;
    // A held button repeats its move every 200 ms; a recorder that answers slower would get the moves queued
    // behind each other and the final stop long after the release. So a move waits for nothing: it is dropped while
    // a command to that recorder is unanswered. A stop always goes.
    std::shared_ptr<std::atomic<int>>& inFlight = ptzInFlight[adapter];
    if (!inFlight)
        inFlight = std::make_shared<std::atomic<int>>(0);
    if (*inFlight > 0 && param != PtzControlWidget::StopCommand())
        return;
    const QString command = param + QStringLiteral("&channel=%1").arg(channel);
    ++*inFlight;
    std::shared_ptr<std::atomic<int>> counter = inFlight;
    QMetaObject::invokeMethod(
        adapter,
        [adapter, command, counter] {
            adapter->ReqPtzControl(command);
            --*counter;
        },
        Qt::QueuedConnection);
}

void MainWindow::ReqChangeChannelMask(int deviceNum, long channelMask) {
    if (BackendAdapter* adapter = GetBackendAdapterPtr(deviceNum))
        QMetaObject::invokeMethod(adapter, "ReqSetVideoChannelMask", Qt::QueuedConnection, Q_ARG(long, channelMask));
}

void MainWindow::ReqStartStreaming(int deviceNum, long channel_mask, int path) {
    if (BackendAdapter* adapter = GetBackendAdapterPtr(deviceNum))
        QMetaObject::invokeMethod(adapter, "ReqStartStreaming", Qt::QueuedConnection, Q_ARG(long, channel_mask),
                                  Q_ARG(int, path));
}

void MainWindow::ReqChangeLayout(int rows, int cols) {
    ensureWalls();
    QWidget* page = centerTabs->currentWidget();
    if (page == livePage)
        liveView->ChangeRenderLayout(rows, cols);
    else if (page == searchPage)
        searchView->ChangeRenderLayout(rows, cols);
}

void MainWindow::ReqEnableAudio(bool) {}

void MainWindow::ReqEnableDeviceAudioChannel(int deviceIdx, int channel, bool bEnable) {
    if (BackendAdapter* adapter = GetBackendAdapterPtr(deviceIdx))
        QMetaObject::invokeMethod(adapter, "ReqAudioEnable", Qt::QueuedConnection, Q_ARG(int, channel),
                                  Q_ARG(bool, bEnable));
}

void MainWindow::ResChangeCamTitle(int deviceNum, QStringList* camtitle) {
    const std::unique_ptr<QStringList> titles(camtitle);
    if (!titles || finalizing)
        return;
    liveView->SetCamTitle(deviceNum, *titles);
    searchView->SetCamTitle(deviceNum, *titles);
}

void MainWindow::OnStopStream() {}

void MainWindow::OnBackupPopup() {
    BackendAdapter* adapter = GetBackendAdapterPtr(searchDeviceIdx);
    if (!adapter || adapter->isStreaming())
        return;
    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    TimeLineWidget* timeLine = searchBottom->GetTimeLineWidgetPrt();
    const long selected = timeLine->GetSelectUTCTime();

    BackupDialog dialog(nullptr);
    // While the dialog is open the recorder's playback goes into the backup files, not to the Search wall.
    adapter->getPlaybackQueue()->setSink(&dialog);
    dialog.SetBackednAdapterPtr(adapter);
    dialog.SetDeviceInfo(info);
    dialog.SetSelectedTime(selected, timeLine->ZoneIndex(), timeLine->DaylightFlag());
    dialog.exec();
    // The dialog asked for the stop as it closed; until the adapter's thread has run it, pictures of the backup's
    // range may still come, and they are not the wall's.
    BackupDialog::HandBackAfterStop(adapter, searchView);
}

void MainWindow::GetLog() {
    // An adapter whose last poll has not ended skips this tick.
    for (const auto& adapter : adapters)
        if (adapter && adapter->isConnected())
            adapter->queueLogPoll();
}
