#include "Frameworks/Common/VeskBackendAdapterService.h"

#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgGetComPortReply.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgProtocolMedia.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStop2wayAudioStreamingReply.h"
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgProtocolNetwork.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecControl.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerEvent.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/VeskBackendAdapterServiceObserver.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComService.h"

#include <memory>

namespace Vesk {

namespace {

// Each creator under the identifier its class's constructor sets.
template <class... Msgs> void Register(ComMsgFactory& factory) {
    (factory.AddMsgCreator(Msgs().MsgId, new ComMsgTemplateCreator<Msgs>()), ...);
}

// The back end's replies and notifications, and the two two-way audio requests; no request else, and no creator
// for the start two-way audio reply.
void RegisterBackendMessages(ComMsgFactory& factory) {
    Register<ComMsgLoginReply, ComMsgLogoutReply, ComMsgLoginChangeReply>(factory);
    Register<ComMsgGetVideoInNameReply, ComMsgGetVideoInTypeReply, ComMsgGetVideoInStateReply,
             ComMsgGetVideoInStatusReply, ComMsgSetPtzControlReply, ComMsgGetVideoInAdjReply, ComMsgSetVideoInAdjReply,
             ComMsgGetAudioInNameReply>(factory);
    Register<ComMsgGetComPortReply, ComMsgGetAlarmInNameReply, ComMsgGetAlarmOutNameReply, ComMsgGetAlarmInStatusReply,
             ComMsgGetAlarmOutStatusReply, ComMsgSetAlarmInControlReply, ComMsgSetAlarmOutControlReply>(factory);
    Register<ComMsgGetCfgReply, ComMsgSetCfgReply, ComMsgGetCfgExportReply, ComMsgSetCfgImportReply,
             ComMsgSetCfgEnterReply, ComMsgSetCfgLeaveReply, ComMsgSetCfgForcelyLeavePost>(factory);
    Register<ComMsgGetStorageReply, ComMsgGetHddSmartInfoReply>(factory);
    Register<ComMsgGetRecTypeReply, ComMsgGetRecCalendarReply, ComMsgGetRecTimelineReply, ComMsgGetRecEventReply,
             ComMsgGetRecStorageReply, ComMsgGetRecSizeReply, ComMsgGetRecDaysReply, ComMsgGetRecPeriodReply,
             ComMsgGetRecModeReply, ComMsgSetEmgRecReply, ComMsgConfirmRecDataReply>(factory);
    Register<ComMsgGetRemoteCountReply, ComMsgConfirmNetworkPortReply>(factory);
    Register<ComMsgGetSystemInfoReply, ComMsgGetResourceReply, ComMsgGetLogMsgReply, ComMsgSetRebootReply,
             ComMsgSetSystemTimeReply, ComMsgSetTimeServerSyncReply, ComMsgGetCpuStatusReply, ComMsgGetMemStatusReply,
             ComMsgGetNicStatusReply>(factory);
    Register<ComMsgSetTriggerFlagsReply, ComMsgTriggerAudioInName, ComMsgTriggerAlarmInName, ComMsgTriggerAlarmOutName,
             ComMsgTriggerAlarmInState, ComMsgTriggerAlarmOutState, ComMsgTriggerVideoInName, ComMsgTriggerVideoInType,
             ComMsgTriggerVideoInState, ComMsgTriggerCfg, ComMsgTriggerEvent, ComMsgTriggerLogMsg, ComMsgTriggerRecType,
             ComMsgTriggerRecState, ComMsgTriggerRecSize, ComMsgTriggerRecStorage, ComMsgTriggerRemoteCount,
             ComMsgTriggerResource, ComMsgTriggerStorage, ComMsgTriggerHddSmart, ComMsgTriggerSystemState>(factory);
    Register<ComMsgStream, ComMsgStart2wayAudioStreaming, ComMsgStop2wayAudioStreaming,
             ComMsgStop2wayAudioStreamingReply>(factory);
}

} // namespace

VeskBackendAdapterService::VeskBackendAdapterService() = default;

VeskBackendAdapterService::~VeskBackendAdapterService() {
    Destroy();
}

Result VeskBackendAdapterService::Create(ComMsgFactory* factory) {
    CreateComService(m_comService);
    m_givenFactory = factory;
    m_factory = factory ? factory : new ComMsgFactory();
    m_parser = new ComMsgParserProtocol();
    if (!m_comService || !m_factory) {
        Destroy();
        return ResultCode::CannotCreate;
    }
    m_comService->SetObserver(this);
    m_comService->Create();
    RegisterBackendMessages(*m_factory);
    m_parser->SetMsgFactory(m_factory);
    m_comService->AddMsgParser(m_parser);
    m_comService->AddIoService(ComChannelShm);
    m_comService->AddIoService(ComChannelNetTcp);
    m_comService->Start();
    return ResultCode::Ok;
}

void VeskBackendAdapterService::Destroy() {
    if (m_comService) {
        // Stopping reports the last disconnections and hands the queued arrays back, to this service still.
        m_comService->Stop();
        delete m_comService;
        m_comService = nullptr;
    }
    delete m_parser;
    m_parser = nullptr;
    if (!m_givenFactory)
        delete m_factory;
    m_factory = nullptr;
    m_givenFactory = nullptr;
}

template <class Report> bool VeskBackendAdapterService::Forward(const unsigned long long& sessionId, Report&& report) {
    VeskBackendAdapterServiceObserver* observer = nullptr;
    std::multimap<unsigned long long, std::thread::id>::iterator reporting;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_observers.find(sessionId);
        if (found == m_observers.end())
            return false;
        observer = found->second;
        reporting = m_reporting.emplace(sessionId, std::this_thread::get_id());
    }
    report(*observer);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reporting.erase(reporting);
    }
    m_reportDone.notify_all();
    return true;
}

Result VeskBackendAdapterService::OnStartedListen(ComService&, ComChannel, const std::string&) {
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnStoppedListen(ComService&, ComChannel, const std::string&) {
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnAccepted(ComService&, ComChannel, const std::string&, const unsigned long long&) {
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnConnected(ComService&, const unsigned long long& id) {
    Forward(id, [&](VeskBackendAdapterServiceObserver& observer) { observer.OnConnected(*this, id); });
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnDisconnected(ComService&, const unsigned long long& id, Result status) {
    Forward(id, [&](VeskBackendAdapterServiceObserver& observer) { observer.OnDisconnected(*this, id, status); });
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnSendedPacket(ComService&, const unsigned long long&, unsigned char* data,
                                                 unsigned long, unsigned long) {
    delete[] data;
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnRecvPacket(ComService&, const unsigned long long&, unsigned char*, unsigned long) {
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnRecvPacket(ComService&, const unsigned long long& id, ComMsg* message) {
    if (!message)
        return ResultCode::InvalidArgument;
    if (!Forward(id, [&](VeskBackendAdapterServiceObserver& observer) { observer.OnRecvPacket(*this, id, message); }))
        delete message;
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnPreMarshal(ComService&, const unsigned long long& id, ComMsg* message) {
    if (!message)
        return ResultCode::InvalidArgument;
    Forward(id, [&](VeskBackendAdapterServiceObserver& observer) { observer.OnPreMarshal(*this, id, message); });
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnPreUnmarshal(ComService&, const unsigned long long& id, ComMsg* message) {
    if (!message)
        return ResultCode::InvalidArgument;
    Forward(id, [&](VeskBackendAdapterServiceObserver& observer) { observer.OnPreUnmarshal(*this, id, message); });
    return ResultCode::Ok;
}

Result VeskBackendAdapterService::OnGiveBackPacket(ComService&, const unsigned long long&, unsigned char* data,
                                                   unsigned long, unsigned long) {
    delete[] data;
    return ResultCode::Ok;
}

void VeskBackendAdapterService::AddObserver(const unsigned long long& sessionId,
                                            VeskBackendAdapterServiceObserver* observer) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_observers.emplace(sessionId, observer);
}

void VeskBackendAdapterService::RemoveObserver(const unsigned long long& sessionId) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_lock);
    m_observers.erase(sessionId);
    m_reportDone.wait(lock, [&] {
        const auto range = m_reporting.equal_range(sessionId);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second != self)
                return false;
        }
        return true;
    });
}

VeskBackendAdapterServiceObserver* VeskBackendAdapterService::FindObserver(const unsigned long long& sessionId) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_observers.find(sessionId);
    return found == m_observers.end() ? nullptr : found->second;
}

} // namespace Vesk
