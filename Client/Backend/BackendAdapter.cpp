// The adapter as a whole: binding the device plug-in, connecting, the information step after a connect, the
// observer's connection callbacks, the direct accessors and the tear-down.

#include "Client/Backend/BackendAdapter.h"

#include "Bases/Module.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/LiveMediaClient.h"
#include "Client/Video/NuvDecode.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/FrontendAdapter.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Common/PluginIds.h"
#include "Platform/Common/PluginLoader.h"
#include "Platform/Common/Result.h"

#include <QDebug>
#include <QMutexLocker>

#include <exception>
#include <vector>

namespace {

using namespace Vesk::ResultCode;

constexpr const char* kPluginSubfolder = "/Contents/MacOS/VeskBackendAdapter/";
constexpr std::size_t kModulePathBytes = 1024;
constexpr unsigned long kResourceRetryWaitSeconds = 1;

// The plug-in libraries stay loaded until the process ends, so every adapter's loader is kept, reachable, for the
// process's life.
Vesk::PluginLoader* NewLoader() {
    static QMutex lock;
    static auto* loaders = new std::vector<std::unique_ptr<Vesk::PluginLoader>>();
    QMutexLocker locker(&lock);
    loaders->push_back(std::make_unique<Vesk::PluginLoader>());
    return loaders->back().get();
}

} // namespace

std::string BackendAdapter::PluginFolder() {
    char bundle[kModulePathBytes] = {};
    Vesk::GetModulePath(bundle, sizeof bundle);
    return std::string(bundle) + kPluginSubfolder;
}

BackendAdapter::BackendAdapter() : BackendAdapter(PluginFolder()) {}

BackendAdapter::BackendAdapter(const std::string& pluginFolder) : QThread(nullptr) {
    qRegisterMetaType<QStringList*>("QStringList*");
    qRegisterMetaType<std::list<QStringList>*>("std::list<QStringList>*");
    decoderSlots.fill(-1);

    start();
    moveToThread(this);

    playbackQueue = std::make_unique<FrameQueueThread>();
    QObject::connect(playbackQueue.get(), &FrameQueueThread::pauseStream, this, &BackendAdapter::PauseSearchStream);
    QObject::connect(playbackQueue.get(), &FrameQueueThread::resumeStream, this, &BackendAdapter::ResumeSearchStream);
    playbackQueue->start();
    playbackQueue->tryWait();

    liveQueue = std::make_unique<LiveMediaClient>();
    liveQueue->start();
    liveQueue->tryWait();

    bindPlugin(pluginFolder);
}

void BackendAdapter::bindPlugin(const std::string& pluginFolder) {
    loader = NewLoader();
    loader->SetDir(pluginFolder.c_str(), pluginFolder.size());
    if (loader->LoadFromTypeId(Vesk::PluginTypeIdBackendAdapter) != Ok)
        return;
    Vesk::Plugin* made = loader->NewPlugin(Vesk::PluginIdBackendAdapterNuv);
    if (!made)
        return;
    auto* adapter = dynamic_cast<Vesk::FrontendAdapter*>(made);
    if (!adapter) {
        delete made;
        return;
    }
    plugin.reset(adapter);
    plugin->SetObserver(this);
    factory = std::make_unique<Vesk::ComMsgFactory>();
    service.reset(plugin->NewService());
    if (service)
        service->Create(factory.get());
    plugin->SetFactory(factory.get());
    plugin->Create();
    plugin->Start();
    for (int& slot : decoderSlots)
        slot = nuv_decode_create();
    slotsTaken = true;
}

BackendAdapter::~BackendAdapter() {
    // The plug-in stops first: a slot in hand that waits for the recorder through it (a page read, a connect) gives
    // up at once, so that the thread is not waited for below as long as a recorder that does not answer would make
    // it wait. A slot that runs after it finds the plug-in stopped.
    if (plugin)
        plugin->Destroy();
    // No queued slot may run during or after the destruction.
    quit();
    wait();

    if (plugin) {
        plugin->Disconnect();
        // Joins the plug-in's threads: no observer call, and so no frame for the queues, comes after it.
        plugin->Destroy();
        plugin.reset();
    }
    service.reset();
    factory.reset();

    // The queue threads end before the playback queue's decoder slots go: a slot is never freed while a queue
    // thread can still decode on it.
    liveQueue->setStopFlag(true);
    liveQueue->tryResume();
    liveQueue->wait();
    liveQueue.reset();
    playbackQueue->setStopFlag(true);
    playbackQueue->tryResume();
    playbackQueue->wait();
    playbackQueue.reset();

    if (slotsTaken)
        for (int slot : decoderSlots)
            if (slot >= 0)
                nuv_decode_delete(slot);
}

void BackendAdapter::run() {
    try {
        exec();
    } catch (const std::exception& error) {
        qDebug() << "BackendAdapter thread ended:" << error.what();
    }
}

Vesk::Result BackendAdapter::Create(Vesk::ComMsgFactory*) {
    return Ok;
}

void BackendAdapter::Destroy() {}

bool BackendAdapter::isConnected() {
    return plugin && plugin->IsConnected() != 0;
}

void BackendAdapter::getDeviceInfo(DeviceInfo& info) {
    QMutexLocker locker(&infoLock);
    info.deviceIdx = infoDeviceIdx;
    info.modelIndex = modelIndex;
    info.modelClass = modelClass;
    info.videoIns = videoIns;
    info.audioIns = audioIns;
}

long BackendAdapter::getCurrentTime() {
    return currentTime;
}

int BackendAdapter::getTimeZone() const {
    return timeZone;
}

int BackendAdapter::getDstFlag() const {
    return dstFlag;
}

LiveMediaClient* BackendAdapter::getLiveQueue() const {
    return liveQueue.get();
}

FrameQueueThread* BackendAdapter::getPlaybackQueue() const {
    return playbackQueue.get();
}

void BackendAdapter::ConncectSlot() {
    connectRecorder();
}

void BackendAdapter::connectRecorder() {
    if (!plugin) {
        // Nothing to connect with: the main window shows the code as a failure.
        emit OnConnectResult(deviceIdx, CannotCreate);
        return;
    }
    {
        QMutexLocker locker(&infoLock);
        logDeviceName = deviceName;
    }
    const QByteArray address = host.toUtf8();
    const QByteArray user = userId.toUtf8();
    const QByteArray secret = password.toUtf8();
    Vesk::Result result = Ok;
    {
        QMutexLocker locker(&connectLock);
        result = plugin->Connect(service.get(), address.toStdString(), std::to_string(httpPort), user.toStdString(),
                                 secret.toStdString());
    }
    // 0 is reported by the connected callback, after the information step. A recorder connected already is read
    // again as after a connect: the window waits for the result of every connect it asked for.
    if (result == AlreadyConnected)
        OnSingleTaskComplete();
    else if (result != Ok)
        emit OnConnectResult(deviceIdx, static_cast<int>(result));
}

Vesk::Result BackendAdapter::OnBackendAdapterConnected(Vesk::FrontendAdapter&, Vesk::Result result) {
    if (result != Ok) {
        emit OnConnectResult(deviceIdx, static_cast<int>(result));
        return Ok;
    }
    logRepeats.Reset();
    QMetaObject::invokeMethod(this, "OnSingleTaskComplete", Qt::QueuedConnection);
    return Ok;
}

void BackendAdapter::OnSingleTaskComplete() {
    if (!plugin)
        return;
    logPoll.Reset();
    readInfoScript();
    readDateTimePage();

    qDebug() << "MsgCodeGetResource : " << deviceIdx;
    const Vesk::ComMsgGetResource request;
    QThread::sleep(kResourceRetryWaitSeconds);
    Vesk::Result sent = send(request);
    if (sent != Ok) {
        QThread::sleep(kResourceRetryWaitSeconds);
        sent = send(request);
        if (sent != Ok)
            qDebug() << "MsgCodeGetResource fail : " << deviceIdx;
    }
    // A recorder that never got the request never answers it: that is a failed connect, not a success.
    emit OnConnectResult(deviceIdx, static_cast<int>(sent));
}

Vesk::Result BackendAdapter::OnBackendAdapterDisconnected(Vesk::FrontendAdapter&, Vesk::Result) {
    emit OnDisConnect(deviceIdx);
    return Ok;
}

Vesk::Result BackendAdapter::OnBackendAdapterAuthentication(Vesk::FrontendAdapter&, Vesk::Result) {
    return Ok;
}

Vesk::Result BackendAdapter::OnBackendAdapterPreMarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) {
    return Ok;
}

Vesk::Result BackendAdapter::OnBackendAdapterPreUnmarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) {
    return Ok;
}

Vesk::Result BackendAdapter::send(const Vesk::ComMsg& request) {
    return plugin ? plugin->SendPacket(request) : NotConnected;
}
