#pragma once

#include "Platform/Common/Result.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QModelIndex>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <vector>

class BackendAdapter;
class CenterTabWidget;
class DVRListTitleWidget;
class DataBaseManager;
class DvrListTreeItem;
class DvrListTreeWidget;
class DvrLogViewWidget;
class GLWidget;
class MainWidget;
class PtzControlWidget;
class QTimer;
class QTreeView;
class QTreeWidgetItem;
class QWindow;
class SearchBottomWidget;
class SearchCalendarWidget;
class SetupWidget;
class TreeModel;
class VideoControlBarWidget;

// The program's window and the controller between the panels and the recorders: it builds and wires the panes and
// the Live, Search and Setup tabs, connects the recorders of the device list through one back-end adapter each,
// relays every panel request to the adapter of its recorder, and takes it all down at the end.
// Threads: GUI thread only; the adapters' signals arrive queued, and the adapters are driven by queued invocations.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent);
    ~MainWindow() override;

    // Builds and wires the window; false when the device book cannot be opened (see InitializeError).
    bool Initialize();
    // Stops streaming, unwires and deletes the adapters, then the widgets. Runs once; also after a failed Initialize.
    void Finalize();
    // What kept Initialize from building the window; empty when it did not fail.
    QString InitializeError() const { return initError; }

    // (Re)fills the device list from the device book.
    void SetDvrListTree();
    QString GetConnectionResultString(Vesk::Result ret);
    bool isConnectDevice(int deviceIdx);
    bool isConnectDevice();
    // The folder (with its trailing '/') from which new adapters load the device plug-in; the bundle's unless set.
    void SetPluginFolder(const QString& folder) { pluginFolder = folder; }
    // The first adapter of the recorder, or null.
    BackendAdapter* GetBackendAdapterPtr(int deviceIdx) const;

public slots:
    void OnChangeCenterWidget(int i);
    void ReqStopAllStreaming();

    // Connection flow and device list.
    void OnConnectClicked();
    void OnGroupManagerFinish();
    void OnConnectResult(int deviceNum, int result);
    void OnGetResourceSuccess(int deviceNum, bool rtn);
    void OnDisConnect(int deviceNum);
    void OnRtspConnected(int deviceNum, bool bResult);
    void ReqConnectFromDeviceTree(QModelIndex index);
    void ReqDisConnectFromDeviceTree(QModelIndex index);
    void ReqAlldisConnectFromDeviceTree();
    void IconUpdate();

    // Relays of the panels' requests.
    void ReqEventLog(int deviceIdx, long startTime, long endTime, int direction, int searchMode, QString flag);
    void ReqSearchTimeLine(int deviceNum, int year, int month, int day);
    void ReqSearchPlay(int deviceNum, long channelMask, long startTime, long endTime, int direction, int playSpeed);
    void ReqSearchPlay(int direction, int mode);
    void ReqPtzControl(QString param);
    void ReqChangeChannelMask(int deviceNum, long channelMask);
    void ReqChangeLayout(int rows, int cols);
    void ReqEnableAudio(bool bEnable);
    void ReqEnableDeviceAudioChannel(int deviceIdx, int channel, bool bEnable);
    void ResChangeCamTitle(int deviceNum, QStringList* camtitle);
    void OnStopStream();
    void OnBackupPopup();
    void GetLog();
    void ReqStartStreaming(int deviceNum, long channel_mask, int path);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up and tabs.
    void placePanels();
    void wire();
    // The Live and Search walls: their OpenGL contexts load the graphics driver and compile its shaders, a good part
    // of the start, so they are made in the first turn after the window's first paint, or before that when something
    // needs them. Every user of the walls calls this first.
    void ensureWalls();
    void enterLive();
    bool enterSearch();
    bool enterSetup();
    void refuseTab();
    void setTabsEnabled(bool enabled);
    void selectLiveTab();
    // 1, or 0 for the stream of one big tile.
    static int StreamPath(GLWidget* view);

    // Connection flow.
    static DvrListTreeItem* GroupRowOf(QTreeWidgetItem* row);
    // The user id and password to connect the row with; false when the user did not confirm the login dialog.
    bool credentialsFor(DvrListTreeItem* row, QString& user, QString& password);
    // The row's adapter, made and wired when the recorder has none yet.
    BackendAdapter* adapterFor(DvrListTreeItem* row);
    void connectRow(DvrListTreeItem* row, const QString& user, const QString& password);
    void startWaitAnimation();
    void stopWaitAnimationWhenIdle();
    // Gives the buttons back once no row waits and no recorder is connected.
    void releaseButtonsWhenIdle();
    void startLogPoll();

    MainWidget* mainWidget = nullptr;
    GLWidget* liveView = nullptr;
    GLWidget* searchView = nullptr;
    // The Live and Search tab pages, which hold the walls once they are made.
    QWidget* livePage = nullptr;
    QWidget* searchPage = nullptr;
    QWindow* exposeWatched = nullptr; // the window whose first expose makes the walls
    SetupWidget* setupWidget = nullptr;
    DVRListTitleWidget* titleWidget = nullptr;
    DvrListTreeWidget* deviceTree = nullptr;
    DvrLogViewWidget* logView = nullptr;
    SearchBottomWidget* searchBottom = nullptr;
    CenterTabWidget* centerTabs = nullptr;
    VideoControlBarWidget* controlBar = nullptr;
    SearchCalendarWidget* calendar = nullptr;
    PtzControlWidget* ptzPanel = nullptr;
    QTreeWidgetItem* connectedGroupItem = nullptr; // not owned
    QTimer* waitIconTimer = nullptr;
    QTimer* logPollTimer = nullptr;
    QMutex mutex; // waitingItems and the adapter walks of the result handlers
    std::unique_ptr<DataBaseManager> deviceBook;
    BackendAdapter* lastAdapter = nullptr; // one of adapters
    std::vector<std::unique_ptr<BackendAdapter>> adapters;
    int centerMode = 0; // 0 before the first tab selection, 1 Live, 2 Search, 3 Setup
    int searchDeviceIdx = -1;
    QTreeView* sampleTree = nullptr;
    TreeModel* sampleModel = nullptr;
    std::list<DvrListTreeItem*> waitingItems; // not owned
    int waitIconFrame = 1;

    std::vector<QMetaObject::Connection> wiring; // what Initialize connected
    // Per adapter: a PTZ command is on its way and unanswered.
    std::map<BackendAdapter*, std::shared_ptr<std::atomic<int>>> ptzInFlight;
    QString pluginFolder; // empty: the bundle's
    QString initError;
    bool finalized = false;
    bool finalizing = false;
};
