// The window as a whole: building and wiring it, the three centre tabs and the shut-down.

#include "Client/Shell/MainWindow.h"

#include "Client/Backend/BackendAdapter.h"
#include "Client/Book/DataBaseManager.h"
#include "Client/Management/DvrListTreeWidget.h"
#include "Client/Management/GroupManagerDlg.h"
#include "Client/Management/TreeModel.h"
#include "Client/Panels/DvrLogViewWidget.h"
#include "Client/Panels/PtzControlWidget.h"
#include "Client/Panels/SearchBottomWidget.h"
#include "Client/Panels/SearchCalendarWidget.h"
#include "Client/Panels/SearchLogWidget.h"
#include "Client/Panels/TimeLineWidget.h"
#include "Client/Panels/VideoControlBarWidget.h"
#include "Client/Shell/CenterTabWidget.h"
#include "Client/Shell/DVRListTitleWidget.h"
#include "Client/Shell/MainWidget.h"
#include "Client/Shell/SetupWidget.h"
#include "Client/Time/RecorderTime.h"
#include "Client/Video/GLWidget.h"
#include "Client/Video/NuvDecode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Tab indices follow the addTab order in Initialize.
constexpr int kLiveTab = 0;
constexpr int kSearchTab = 1;
constexpr int kSetupTab = 2;
// Values of centerMode; 0 means no mode, which makes the next entry into Live run enterLive in
// full.
constexpr int kModeLive = 1;
constexpr int kModeSearch = 2;
constexpr int kModeSetup = 3;
constexpr int kPtzHeight = 370;
constexpr int kCalendarWidth = 276;
constexpr int kCalendarHeight = 277;
constexpr int kControlBarHeight = 35;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
constexpr int kSearchColumns = 4;
constexpr int kSearchRows = 4;
// Microseconds slept on the GUI thread after each recorder's Live requests in enterLive.
constexpr unsigned long kLivePauseUs = 500;
// Milliseconds Finalize waits after queuing the stops, and only when any adapter exists.
constexpr unsigned long kStopSettleMs = 500;
// Appended to QDir::homePath(), which has no trailing slash.
const char kBookFile[] = "/Velmora.db";
const char kSqlDriver[] = "QSQLITE";

// The tab texts are padded so that the tabs keep their width in the skin.
QString TabText(const char* text, int before) {
    // Example: TabText("Live", 14) gives 14 spaces, then "Live", then 13 spaces, 31 characters in
    // all.
    return QString(before, QLatin1Char(' ')) + QLatin1String(text) + QString(13, QLatin1Char(' '));
}

// A tab page that holds a wall once it is made, black as the wall until then.
QWidget* WallPage() {
    // The page has no parent until addTab reparents it into the tab widget. Autofill with a black
    // window colour paints the page before a GLWidget joins its layout.
    auto* page = new QWidget(nullptr);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    // In a bundle the program finds Qt's plug-ins only in its own folder, as a deployed bundle does.
    QDir folder(QCoreApplication::applicationDirPath());
    if (folder.dirName() == QLatin1String("MacOS")) {
        // If the plugins folder is absent, cd fails and leaves the folder at MacOS, and that
        // folder becomes the only library path.
        folder.cd(QStringLiteral("plugins"));
        QCoreApplication::setLibraryPaths({folder.absolutePath()});
    }
}

MainWindow::~MainWindow() {
    Finalize();
}

bool MainWindow::Initialize() {
    // On failure nothing below is built and initError holds the message for the caller; on success
    // it stays empty.
    initError.clear();
    deviceBook = std::make_unique<DataBaseManager>();
    const QString bookPath = QDir::homePath() + QLatin1String(kBookFile);
    if (!deviceBook->open(bookPath)) {
        // The driver check tells a missing SQLite plug-in apart from a file the driver could not
        // open; the second case gets the database's own error text.
        if (!QSqlDatabase::isDriverAvailable(QLatin1String(kSqlDriver)))
            initError = QStringLiteral("The device book %1 cannot be opened: Qt's SQLite driver (sqldrivers/"
                                       "libqsqlite.so) is not in the plug-in folders %2.")
                            .arg(bookPath, QCoreApplication::libraryPaths().join(QLatin1String(", ")));
        else
            initError = QStringLiteral("The device book %1 cannot be opened: %2")
                            .arg(bookPath, deviceBook->database.lastError().text());
        return false;
    }

    // Every panel is made parentless; placePanels and the tab widget reparent them, and
    // setCentralWidget hands mainWidget to the window.
    mainWidget = new MainWidget(nullptr);
    titleWidget = new DVRListTitleWidget(nullptr);
    sampleTree = new QTreeView(nullptr);
    sampleModel = new TreeModel(nullptr);
    deviceTree = new DvrListTreeWidget(nullptr);
    ptzPanel = new PtzControlWidget(nullptr);
    calendar = new SearchCalendarWidget(nullptr);
    logView = new DvrLogViewWidget(nullptr);
    searchBottom = new SearchBottomWidget(nullptr);
    centerTabs = new CenterTabWidget(nullptr);
    livePage = WallPage();
    searchPage = WallPage();
    setupWidget = new SetupWidget(nullptr);
    controlBar = new VideoControlBarWidget(nullptr);
    deviceTree->setObjectName(QStringLiteral("deviceTree"));

    // Built beside the device list and never shown.
    sampleTree->setAutoScroll(true);
    sampleTree->setModel(sampleModel);
    sampleTree->setAttribute(Qt::WA_MacShowFocusRect, false);
    sampleTree->setHeaderHidden(true);
    sampleTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    sampleTree->setFixedWidth(titleWidget->width());

    deviceTree->setAttribute(Qt::WA_MacShowFocusRect, false);
    deviceTree->setHeaderHidden(true);
    ptzPanel->setFixedHeight(kPtzHeight);
    calendar->setFixedSize(kCalendarWidth, kCalendarHeight);
    // The fixed size sets the width to 276; the height then stays 0 until enterSearch gives the
    // calendar its 277 pixels.
    calendar->setFixedHeight(0);

    centerTabs->addTab(livePage, TabText("Live", 14));
    centerTabs->addTab(searchPage, TabText("Search", 13));
    centerTabs->addTab(setupWidget, TabText("Setup", 14));
    setTabsEnabled(false);

    controlBar->setStyleSheet(QStringLiteral("background-color:black"));
    controlBar->setFixedHeight(kControlBarHeight);

    placePanels();
    setContentsMargins(0, 0, 0, 0);
    resize(kWindowWidth, kWindowHeight);
    setCentralWidget(mainWidget);

    titleWidget->SetGroupManagerDialogFactory([] { return std::make_unique<GroupManagerDlg>(nullptr); });
    SetDvrListTree();
    nuv_decode_init();
    // wire assigns the wiring list and ensureWalls appends to it, so wire must run first or the
    // walls' connections would drop out of the list Finalize disconnects. It also runs after
    // addTab, so the currentChanged from adding the first tab never reaches OnChangeCenterWidget.
    wire();

    // The Live tab as OnChangeCenterWidget enters it, before any recorder is connected and before the walls.
    centerMode = 0;
    enterLive();
    return true;
}

void MainWindow::ensureWalls() {
    // Makes the walls once; later calls, and any call after Finalize, return at once.
    if (liveView || finalized)
        return;
    liveView = new GLWidget(nullptr);
    searchView = new GLWidget(nullptr);
    liveView->setObjectName(QStringLiteral("liveView"));
    searchView->setObjectName(QStringLiteral("searchView"));
    liveView->SetMode(0);
    searchView->SetMode(1);
    searchView->resize(0, 0);
    livePage->layout()->addWidget(liveView);
    searchPage->layout()->addWidget(searchView);
    TimeLineWidget* timeLine = searchBottom->GetTimeLineWidgetPrt();
    // The walls' connections join the same list, so Finalize disconnects them with the rest.
    wiring.insert(
        wiring.end(),
        {
            connect(liveView, &GLWidget::ReqChangeChannelMask, this, &MainWindow::ReqChangeChannelMask),
            connect(liveView, &GLWidget::ReqStopAllStreaming, this, &MainWindow::ReqStopAllStreaming),
            connect(liveView, &GLWidget::ReqStartStreaming, this, &MainWindow::ReqStartStreaming),
            connect(searchView, &GLWidget::ReqChangeChannelMask, this, &MainWindow::ReqChangeChannelMask),
            connect(searchView, &GLWidget::ReqStopAllStreaming, this, &MainWindow::ReqStopAllStreaming),
            connect(searchView, &GLWidget::ReqStartStreaming, this, &MainWindow::ReqStartStreaming),
            connect(searchView, &GLWidget::CurrentDisplayTime, timeLine, &TimeLineWidget::OnTimeLineBarUpdate),
        });
    // Before the walls only the Live tab can have been entered, and no recorder connected.
    liveView->SetStartVideo(centerMode == kModeLive);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QWindow* window = windowHandle();
    // Watches the window handle only while the walls do not exist, and at most once per handle, so
    // repeated shows do not install the filter twice.
    if (!liveView && window && window != exposeWatched) {
        window->installEventFilter(this);
        exposeWatched = window;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The expose paints the window; the walls follow in the next turn.
    if (watched == exposeWatched && event->type() == QEvent::Expose && exposeWatched->isExposed()) {
        exposeWatched->removeEventFilter(this);
        exposeWatched = nullptr;
        // Queued, so ensureWalls runs after this expose has been handled rather than inside the
        // filter.
        QMetaObject::invokeMethod(this, &MainWindow::ensureWalls, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::placePanels() {
    // The left column, top to bottom, holds the title, device list, PTZ panel and calendar; the
    // centre holds the tabs above the control bar.
    mainWidget->AddLeftWidget(titleWidget);
    mainWidget->AddLeftWidget(deviceTree);
    mainWidget->AddLeftWidget(ptzPanel);
    mainWidget->AddLeftWidget(calendar);
    mainWidget->AddCenterWidget(centerTabs);
    mainWidget->AddCenterWidget(controlBar);
    mainWidget->AddBttomWidget(logView, 0);
}

void MainWindow::wire() {
    SearchLogWidget* searchLog = searchBottom->GetSerchLogWidgetPtr();
    TimeLineWidget* timeLine = searchBottom->GetTimeLineWidgetPrt();
    // qOverload picks the six-argument ReqSearchPlay for playback from the panels and the
    // two-argument one for the play controls.
    const auto playFromPanel = qOverload<int, long, long, long, int, int>(&MainWindow::ReqSearchPlay);
    const auto playControl = qOverload<int, int>(&MainWindow::ReqSearchPlay);
    // Assignment replaces whatever wiring held before.
    wiring = {
        connect(searchLog, &SearchLogWidget::OnSearchByEvent, this, &MainWindow::ReqEventLog),
        connect(searchLog, &SearchLogWidget::PlaySearchStream, this, playFromPanel),
        connect(timeLine, &TimeLineWidget::OnRequestTimeLine, this, &MainWindow::ReqSearchTimeLine),
        connect(timeLine, &TimeLineWidget::PlaySearchStream, this, playFromPanel),
        connect(titleWidget, &DVRListTitleWidget::GroupManagerFinish, this, &MainWindow::OnGroupManagerFinish),
        connect(titleWidget, &DVRListTitleWidget::ConnectClicked, this, &MainWindow::OnConnectClicked),
        connect(deviceTree, &DvrListTreeWidget::ReqAudioChannelEnable, this, &MainWindow::ReqEnableDeviceAudioChannel),
        connect(deviceTree, &DvrListTreeWidget::ReqDeviceConnect, this, &MainWindow::ReqConnectFromDeviceTree),
        connect(deviceTree, &DvrListTreeWidget::ReqDeviceDisConnect, this, &MainWindow::ReqDisConnectFromDeviceTree),
        connect(deviceTree, &DvrListTreeWidget::ReqAllDeviceDisconnect, this,
                &MainWindow::ReqAlldisConnectFromDeviceTree),
        connect(ptzPanel, &PtzControlWidget::ReqPtzControl, this, &MainWindow::ReqPtzControl),
        connect(centerTabs, &QTabWidget::currentChanged, this, &MainWindow::OnChangeCenterWidget),
        connect(calendar, &SearchCalendarWidget::OnRequestTimeLine, this, &MainWindow::ReqSearchTimeLine),
        connect(searchBottom, &SearchBottomWidget::ReqSearchPlay, this, playControl),
        connect(controlBar, &VideoControlBarWidget::OnStartStream, calendar, &SearchCalendarWidget::OnStartStream),
        connect(controlBar, &VideoControlBarWidget::OnStopClick, calendar, &SearchCalendarWidget::OnStopStream),
        connect(controlBar, &VideoControlBarWidget::OnStartStream, timeLine, &TimeLineWidget::OnStartStream),
        connect(controlBar, &VideoControlBarWidget::OnStopClick, timeLine, &TimeLineWidget::OnStopStream),
        connect(controlBar, &VideoControlBarWidget::ReqSearchPlay, this, playControl),
        connect(controlBar, &VideoControlBarWidget::ReqChangeLayout, this, &MainWindow::ReqChangeLayout),
        connect(controlBar, &VideoControlBarWidget::ReqEnableAudio, this, &MainWindow::ReqEnableAudio),
        connect(controlBar, &VideoControlBarWidget::OnBackupPopup, this, &MainWindow::OnBackupPopup),
    };
}

void MainWindow::setTabsEnabled(bool enabled) {
    // Last tab first: Qt moves the selection off a current tab that gets disabled, to the next enabled one.
    for (int tab = centerTabs->count() - 1; tab >= 0; --tab)
        centerTabs->setTabEnabled(tab, enabled);
}

void MainWindow::selectLiveTab() {
    centerTabs->setCurrentIndex(kLiveTab);
}

int MainWindow::StreamPath(GLWidget* view) {
    // A division of 1 (one view) selects stream path 0; any other division selects path 1.
    return view->getDivision() == 1 ? 0 : 1;
}

void MainWindow::ReqStopAllStreaming() {
    // Each stop is queued, by slot name, to the adapter's own thread; empty adapter slots are
    // skipped.
    for (const auto& adapter : adapters)
        if (adapter)
            QMetaObject::invokeMethod(adapter.get(), "StopStreaming", Qt::QueuedConnection);
}

void MainWindow::OnChangeCenterWidget(int i) {
    // The tab can change before the expose-queued ensureWalls has run, and the walls are used
    // right away below.
    ensureWalls();
    // Every tab change first stops all streams and both walls' video; the mode being entered
    // starts its own again.
    ReqStopAllStreaming();
    liveView->SetStartVideo(false);
    searchView->SetStartVideo(false);
    switch (i) {
    case kLiveTab:
        if (centerMode != kModeLive)
            enterLive();
        break;
    case kSearchTab:
        if (!enterSearch())
            refuseTab();
        break;
    case kSetupTab:
        if (!enterSetup())
            refuseTab();
        break;
    default:
        break;
    }
}

void MainWindow::refuseTab() {
    // Back to Live, with its video started again.
    centerMode = 0;
    selectLiveTab();
    // Runs enterLive here if no tab change reached OnChangeCenterWidget.
    if (centerMode != kModeLive)
        enterLive();
}

void MainWindow::enterLive() {
    centerMode = kModeLive;
    setupWidget->Close();
    mainWidget->SetBottomHide(false);
    controlBar->show();
    // Puts the log view back at full height at the bottom and collapses the search panel (see
    // MainWidget::AddBttomWidget).
    mainWidget->AddBttomWidget(logView, 0);
    controlBar->ShowPlaySpeedControl(false);
    controlBar->SetMode(0);

    // Before the walls are made no recorder is connected; they start their video as here (ensureWalls).
    if (liveView) {
        liveView->SetStartVideo(true);
        const int path = StreamPath(liveView);
        for (const auto& adapter : adapters) {
            if (!adapter)
                continue;
            // The Live wall supplies each recorder's mask by its device index; the mask is both
            // set and passed to PlayLive, with the path chosen by the wall's division.
            const long mask = liveView->getChannelMask(adapter->deviceIdx);
            // The Search view may have narrowed the recorder's displayed channels.
            QMetaObject::invokeMethod(adapter.get(), "ReqSetVideoChannelMask", Qt::QueuedConnection, Q_ARG(long, mask));
            QMetaObject::invokeMethod(adapter.get(), "PlayLive", Qt::QueuedConnection, Q_ARG(long, mask),
                                      Q_ARG(int, path));
            qDebug() << "Live Channel : " << mask;
            QThread::usleep(kLivePauseUs);
        }
    }
    // The calendar folds to 0 and the PTZ panel takes back its 370 pixels.
    calendar->setFixedHeight(0);
    ptzPanel->setFixedHeight(kPtzHeight);
}

bool MainWindow::enterSearch() {
    // The wall's selection picks the recorder. With none selected, or one not connected, the
    // method returns false before changing any state, and the caller refuses the tab.
    int device = -1, channel = -1;
    liveView->SelectDeviceAndChannel(device, channel);
    BackendAdapter* adapter = device < 0 ? nullptr : GetBackendAdapterPtr(device);
    if (!adapter || !adapter->isConnected())
        return false;

    centerMode = kModeSearch;
    setupWidget->Close();
    mainWidget->SetBottomHide(false);
    controlBar->show();
    searchBottom->GetSerchLogWidgetPtr()->resetList();
    TimeLineWidget* timeLine = searchBottom->GetTimeLineWidgetPrt();
    timeLine->SetStreaming(false);
    mainWidget->AddBttomWidget(searchBottom, 1);

    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    QStringList titles;
    // Camera titles come from the recorder's video inputs, in their order.
    for (const auto& input : info.videoIns)
        titles << QString::fromStdString(input.Name);
    searchDeviceIdx = device;
    calendar->SetDeviceIdx(device);
    controlBar->ShowPlaySpeedControl(true);
    controlBar->SetMode(1);
    controlBar->RestCtrl();
    searchView->ClearInfo();
    searchView->SetCamTitle(device, titles);
    searchView->ChangeRenderLayout(kSearchColumns, kSearchRows);

    // The recorder's own time, zone and DST flag drive the bottom panel; when they convert to a
    // valid local date, they also set the calendar's current day.
    const long now = adapter->getCurrentTime();
    const int zone = adapter->getTimeZone();
    const int dst = adapter->getDstFlag();
    searchBottom->clearWidget();
    searchBottom->SetCurrentTime(device, now, zone, dst);
    const RecorderTime::Local local = RecorderTime::ToLocal(now, zone, dst);
    if (local.date.isValid())
        calendar->SetCurrentDay(local.date.year(), local.date.month(), local.date.day());
    // Asks the adapter, on its own thread, for a timeline, with -1 for all three arguments.
    QMetaObject::invokeMethod(adapter, "UpdateTimeLine", Qt::QueuedConnection, Q_ARG(int, -1), Q_ARG(int, -1),
                              Q_ARG(int, -1));

    // The calendar takes 277 pixels and the PTZ panel folds to 0, the reverse of enterLive.
    calendar->setFixedHeight(kCalendarHeight);
    ptzPanel->setFixedHeight(0);
    return true;
}

bool MainWindow::enterSetup() {
    int device = -1, channel = -1;
    liveView->SelectDeviceAndChannel(device, channel);
    // The same selection check as enterSearch: with no connected recorder, nothing changes and the
    // method returns false.
    BackendAdapter* adapter = device < 0 ? nullptr : GetBackendAdapterPtr(device);
    if (!adapter || !adapter->isConnected())
        return false;

    centerMode = kModeSetup;
    // Setup hides the bottom pane and the control bar and folds the calendar and the PTZ panel,
    // leaving the centre to the page.
    mainWidget->SetBottomHide(true);
    controlBar->hide();
    calendar->setFixedHeight(0);
    ptzPanel->setFixedHeight(0);

    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(adapter->host);
    page.setPort(adapter->httpPort);
    page.setPath(info.modelClass != 0 ? QStringLiteral("/html/setup_cam_title.htm")
                                      : QStringLiteral("/html/setup_cam_cam.htm"));
    page.setQuery(QStringLiteral("no_frame"));
    // The credentials answer the page's authentication request; they never go into the address.
    setupWidget->SetUrl(page, adapter->userId, adapter->password);
    return true;
}

void MainWindow::Finalize() {
    // Runs once; the destructor calls it too, so an earlier explicit call leaves the destructor
    // nothing to do.
    if (finalized)
        return;
    finalized = true;
    finalizing = true;

    // Timers and streams stop before any adapter or widget goes.
    if (waitIconTimer)
        waitIconTimer->stop();
    if (logPollTimer)
        logPollTimer->stop();
    ReqStopAllStreaming();
    if (liveView)
        liveView->SetStartVideo(false);
    if (searchView)
        searchView->SetStartVideo(false);
    // The adapters' threads act on the stop before the adapters go.
    if (!adapters.empty())
        QThread::msleep(kStopSettleMs);

    // The signal connections go before the adapters and widgets, so none of their signals reach
    // this window's slots during teardown.
    for (const QMetaObject::Connection& connection : wiring)
        disconnect(connection);
    wiring.clear();

    // Each adapter joins its thread, its plug-in's threads and its frame queues before the renderers go.
    for (auto& adapter : adapters)
        adapter.reset();
    adapters.clear();
    // ptzInFlight and lastAdapter are cleared together with the adapters.
    ptzInFlight.clear();
    lastAdapter = nullptr;
    // Signals the adapters queued before they went carry heap lists that only their receivers free.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    if (setupWidget)
        setupWidget->Close();

    // Deleting a widget removes it from its Qt parent, so deleting the walls before the tab
    // widget, and panels before mainWidget, deletes nothing twice.
    delete controlBar;
    controlBar = nullptr;
    delete setupWidget;
    setupWidget = nullptr;
    delete searchView;
    searchView = nullptr;
    delete liveView;
    liveView = nullptr;
    delete centerTabs;
    centerTabs = nullptr;
    // The wall pages belong to the tab widget and went with it; only the pointers are cleared.
    livePage = nullptr;
    searchPage = nullptr;
    delete searchBottom;
    searchBottom = nullptr;
    delete logView;
    logView = nullptr;
    delete calendar;
    calendar = nullptr;
    connectedGroupItem = nullptr;
    waitingItems.clear();
    delete deviceTree;
    deviceTree = nullptr;
    delete sampleModel;
    sampleModel = nullptr;
    delete sampleTree;
    sampleTree = nullptr;
    delete titleWidget;
    titleWidget = nullptr;
    // The PTZ panel lives in the frame's left pane and goes with it.
    delete mainWidget;
    mainWidget = nullptr;
    ptzPanel = nullptr;
}
