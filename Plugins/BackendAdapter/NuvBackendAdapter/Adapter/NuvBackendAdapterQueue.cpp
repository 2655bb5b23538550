// The adapter's queues and worker threads: requests go to the send thread as clones, answers and connection events
// reach the observer on the reply thread, and the camera poll writes camera titles and covert flags into the store.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Bases/String.h"
#include "Bases/VeskSemaphore.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrCamera.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrServiceMgr.h"

#include <locale>
#include <utility>

namespace Vesk {

using namespace ResultCode;

namespace {

// How long a queue thread waits for work before it looks at its stop request again.
constexpr uint32_t QueueWaitMs = 100;
constexpr uint32_t CovertState = 4;
// Camera polls in a row that find the recorder refusing connections before it counts as gone.
constexpr int PollsBeforeGone = 2;

} // namespace

Result NuvBackendAdapter::Start() {
    stopping = false;
    sendThread.SetThreadHandler(this);
    sendThread.StartThread(0);
    replyThread.SetThreadHandler(this);
    replyThread.StartThread(0);
    return Ok;
}

void NuvBackendAdapter::Stop() {
    // First of all: whatever waits for the recorder now gives up, so that nothing below waits on it.
    stopping = true;
    if (streamManager)
        streamManager->CancelPlays();
    {
        // A login or stream start in hand ends first, or finds the connection gone.
        CsLocker connecting(connectLock);
        status = NotConnected;
        connected = 0;
        authenticated = 0;
        AddAsyncReplyMsg(ReplyItemDisconnected, Ok);
    }
    // Each queue thread sees its stop request within one wait, or once the handler or observer call in hand returns.
    // Neither is waited for under connectLock: the work in hand may need it.
    sendThread.StopThread(VeskSemaphore::Infinite, 0);
    {
        // Once the reply thread is gone nothing drains the streams' frames or the poll's posts: both end first.
        CsLocker connecting(connectLock);
        if (streamManager)
            streamManager->DeleteAllService();
        StopPollThreads();
    }
    replyThread.StopThread(VeskSemaphore::Infinite, 0);
    {
        CsLocker locker(sendLock);
        sendQueue.clear();
    }
    {
        CsLocker locker(replyLock);
        replyQueue.clear();
    }
    // The two events stay open: the camera poll and the stream services may still post, and setting an event must
    // never meet one being closed. A signal left set costs one empty pass after the next Start.
}

void NuvBackendAdapter::StartPollThreads() {
    cameraPollEvent.Create(1, 0);
    cameraPollThread.SetThreadHandler(this);
    cameraPollThread.StartThread(0);
    liveStatusEvent.Create(1, 0);
    liveStatusThread.SetThreadHandler(this);
    liveStatusThread.StartThread(0);
}

void NuvBackendAdapter::StopPollThreads() {
    cameraPollThread.StopThread(VeskSemaphore::Infinite, 0);
    liveStatusThread.StopThread(VeskSemaphore::Infinite, 0);
    cameraPollEvent.Close();
    liveStatusEvent.Close();
}

void NuvBackendAdapter::AddAsyncReplyMsg(unsigned long kind, Result result) {
    auto item = std::make_unique<AsyncReplyItem>();
    item->kind = kind;
    item->result = result;
    {
        CsLocker locker(replyLock);
        replyQueue.push_back(std::move(item));
    }
    replyEvent.Set();
}

void NuvBackendAdapter::AddAsyncReplyMsg(ComMsgHdr* message) {
    auto item = std::make_unique<AsyncReplyItem>();
    item->kind = ReplyItemMessage;
    item->message.reset(message);
    {
        CsLocker locker(replyLock);
        replyQueue.push_back(std::move(item));
    }
    replyEvent.Set();
}

bool NuvBackendAdapter::OnThreadHandlerPreStart(Thread&) {
    return true;
}

int NuvBackendAdapter::OnThreadHandlerEntry(Thread& thread) {
    if (&thread == &sendThread)
        OnAsyncSendMsgThreadEntry();
    else if (&thread == &replyThread)
        OnAsyncReplyMsgThreadEntry();
    else if (&thread == &cameraPollThread)
        OnTriggerMsgThreadEntry();
    else if (&thread == &liveStatusThread)
        OnTriggerMsgLiveStatusThreadEntry();
    return 0;
}

void NuvBackendAdapter::OnAsyncSendMsgThreadEntry() {
    while (!sendThread.IsStopThread(0)) {
        if (!sendEvent.Wait(QueueWaitMs))
            continue;
        std::list<std::unique_ptr<ComMsg>> local;
        {
            CsLocker locker(sendLock);
            if (sendQueue.empty()) {
                sendEvent.Reset();
                continue;
            }
            local.swap(sendQueue);
        }
        for (auto& request : local) {
            DispatchRequest(*request);
            request.reset();
        }
    }
}

void NuvBackendAdapter::OnAsyncReplyMsgThreadEntry() {
    while (!replyThread.IsStopThread(0)) {
        if (!replyEvent.Wait(QueueWaitMs))
            continue;
        std::list<std::unique_ptr<AsyncReplyItem>> local;
        {
            CsLocker locker(replyLock);
            if (replyQueue.empty()) {
                replyEvent.Reset();
                continue;
            }
            local.swap(replyQueue);
        }
        for (auto& item : local) {
            DeliverReplyItem(*item);
            item.reset();
        }
    }
}

void NuvBackendAdapter::DeliverReplyItem(AsyncReplyItem& item) {
    if (item.kind == ReplyItemRecorderLost) {
        // Reported as any disconnection, once the streams of the connection have ended.
        Disconnect();
        return;
    }
    FrontendAdapterObserver* const current = observer;
    if (!current)
        return; // the item and its message go with it
    switch (item.kind) {
    case ReplyItemConnected:
        current->OnBackendAdapterConnected(*this, item.result);
        ReqLogin();
        break;
    case ReplyItemDisconnected:
        current->OnBackendAdapterDisconnected(*this, item.result);
        break;
    case ReplyItemAuthentication:
        current->OnBackendAdapterAuthentication(*this, item.result);
        break;
    case ReplyItemMessage:
        HandToObserver(current, item.message.release());
        break;
    default:
        break;
    }
}

void NuvBackendAdapter::OnTriggerMsgThreadEntry() {
    int unreachable = 0;
    while (!cameraPollThread.IsStopThread(cameraPollPeriod)) {
        if (!IsConnected() || !controlService) {
            unreachable = 0;
            continue;
        }
        // A recorder that does not answer may only be slow or stalled, or behind a network gap, and its streams
        // come back when it answers; one whose host refuses connections has ended (or restarts): the client is
        // told it is gone, once.
        if (PollCameras() || !RecorderRefuses())
            unreachable = 0;
        else if (++unreachable == PollsBeforeGone)
            AddAsyncReplyMsg(ReplyItemRecorderLost, NotConnected);
    }
}

bool NuvBackendAdapter::RecorderRefuses() {
    return streamManager->ProbeRtspServer(CurrentRtspInfo(), &stopping) == NuvH264DvrStreamService::Reach::Refused;
}

bool NuvBackendAdapter::PollCameras() {
    std::list<DvrCamera> cameras;
    // A list filled only in part is still used as far as it goes.
    const bool answered = controlService->GetCameraInfo(cameras);
    const std::locale locale;
    int channel = 0;
    for (const DvrCamera& camera : cameras) {
        const Guid id = properties.GetVideoInIdByChannel(channel++);
        if (id == InvalidVideoInId)
            continue;
        properties.SetVideoInName(id, mbs_to_tcs(camera.title, locale));
        // A covert flag cleared on the recorder leaves the state as it is.
        if (camera.covert)
            properties.SetVideoInState(id, CovertState, 0);
    }
    return answered;
}

void NuvBackendAdapter::OnTriggerMsgLiveStatusThreadEntry() {}

} // namespace Vesk
