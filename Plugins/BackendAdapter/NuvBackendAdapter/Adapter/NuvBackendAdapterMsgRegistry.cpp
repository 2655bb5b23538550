/*
 * Fills a ComMsgFactory with one creator per message identifier, pairing each identifier with the
 * message class built for it. Register walks the groups in order and calls Add for every pair, and
 * Add allocates a ComMsgTemplateCreator for the class and hands it to AddMsgCreator. The adapter's
 * request handlers and change reports then ask the same factory for messages by identifier and
 * cast the result to the class they expect. An identifier and its class must therefore match here,
 * or those callers get nothing usable.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterMsgRegistry.h"

#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgProtocolMedia.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetLiveStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetSearchStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStop2wayAudioStreamingReply.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgProtocolNetwork.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecControl.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerEvent.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"

namespace Vesk {

namespace {

// Msg names the class the creator builds and id the identifier it answers to. Nothing checks that
// the two belong together, so a wrong pairing only shows when a caller's cast of the created
// message fails.
template <class Msg> void Add(ComMsgFactory& factory, unsigned int id) {
    // Each call allocates a separate creator and passes the raw pointer on without keeping it
    // here.
    factory.AddMsgCreator(id, new ComMsgTemplateCreator<Msg>());
}

} // namespace

// Covers requests the client sends, replies the adapter builds and notifications it posts. When
// creation for a reply or notification yields nothing, ReqSetPtzControl and ReqSetAlarmOutControl
// return CannotCreate, and PostTrigger drops the report.
void NuvBackendAdapterMsgRegistry::Register(ComMsgFactory& factory) {
    // Authentication.
    Add<ComMsgLogin>(factory, MsgIdLogin);
    Add<ComMsgLogout>(factory, MsgIdLogout);
    Add<ComMsgLoginReply>(factory, MsgIdLoginReply);
    Add<ComMsgLogoutReply>(factory, MsgIdLogoutReply);
    // Registered without a matching request in this list; the same holds for several replies
    // below, such as those of recording size, days and period.
    Add<ComMsgLoginChangeReply>(factory, MsgIdLoginChangeReply);

    // Audio and video channels.
    Add<ComMsgGetVideoInName>(factory, MsgIdGetVideoInName);
    Add<ComMsgGetVideoInType>(factory, MsgIdGetVideoInType);
    Add<ComMsgGetVideoInState>(factory, MsgIdGetVideoInState);
    Add<ComMsgGetVideoInStatus>(factory, MsgIdGetVideoInStatus);
    Add<ComMsgSetPtzControl>(factory, MsgIdSetPtzControl);
    Add<ComMsgGetAudioInName>(factory, MsgIdGetAudioInName);
    Add<ComMsgGetVideoInNameReply>(factory, MsgIdGetVideoInNameReply);
    Add<ComMsgGetVideoInTypeReply>(factory, MsgIdGetVideoInTypeReply);
    Add<ComMsgGetVideoInStateReply>(factory, MsgIdGetVideoInStateReply);
    Add<ComMsgGetVideoInStatusReply>(factory, MsgIdGetVideoInStatusReply);
    // ReqSetPtzControl creates its answer from this entry before it steers any camera; without it
    // the request returns CannotCreate and nothing moves.
    Add<ComMsgSetPtzControlReply>(factory, MsgIdSetPtzControlReply);
    Add<ComMsgGetAudioInNameReply>(factory, MsgIdGetAudioInNameReply);

    // Inputs and outputs.
    Add<ComMsgGetAlarmInName>(factory, MsgIdGetAlarmInName);
    Add<ComMsgGetAlarmOutName>(factory, MsgIdGetAlarmOutName);
    Add<ComMsgGetAlarmInStatus>(factory, MsgIdGetAlarmInStatus);
    Add<ComMsgGetAlarmOutStatus>(factory, MsgIdGetAlarmOutStatus);
    Add<ComMsgSetAlarmInControl>(factory, MsgIdSetAlarmInControl);
    Add<ComMsgSetAlarmOutControl>(factory, MsgIdSetAlarmOutControl);
    Add<ComMsgGetAlarmInNameReply>(factory, MsgIdGetAlarmInNameReply);
    Add<ComMsgGetAlarmOutNameReply>(factory, MsgIdGetAlarmOutNameReply);
    Add<ComMsgGetAlarmInStatusReply>(factory, MsgIdGetAlarmInStatusReply);
    Add<ComMsgGetAlarmOutStatusReply>(factory, MsgIdGetAlarmOutStatusReply);
    Add<ComMsgSetAlarmInControlReply>(factory, MsgIdSetAlarmInControlReply);
    // ReqSetAlarmOutControl likewise builds this reply before switching any output and records the
    // switches' outcome in its Result.
    Add<ComMsgSetAlarmOutControlReply>(factory, MsgIdSetAlarmOutControlReply);

    // Configuration.
    Add<ComMsgGetCfg>(factory, MsgIdGetCfg);
    Add<ComMsgSetCfg>(factory, MsgIdSetCfg);
    Add<ComMsgGetCfgReply>(factory, MsgIdGetCfgReply);
    Add<ComMsgSetCfgReply>(factory, MsgIdSetCfgReply);

    // Storage.
    Add<ComMsgGetStorage>(factory, MsgIdGetStorage);
    Add<ComMsgGetHddSmartInfo>(factory, MsgIdGetHddSmartInfo);
    Add<ComMsgGetStorageReply>(factory, MsgIdGetStorageReply);
    Add<ComMsgGetHddSmartInfoReply>(factory, MsgIdGetHddSmartInfoReply);

    // Recording.
    Add<ComMsgGetRecType>(factory, MsgIdGetRecType);
    Add<ComMsgGetRecCalendar>(factory, MsgIdGetRecCalendar);
    Add<ComMsgGetRecTimeline>(factory, MsgIdGetRecTimeline);
    Add<ComMsgGetRecEvent>(factory, MsgIdGetRecEvent);
    Add<ComMsgConfirmRecData>(factory, MsgIdConfirmRecData);
    Add<ComMsgGetRecTypeReply>(factory, MsgIdGetRecTypeReply);
    Add<ComMsgGetRecCalendarReply>(factory, MsgIdGetRecCalendarReply);
    Add<ComMsgGetRecTimelineReply>(factory, MsgIdGetRecTimelineReply);
    Add<ComMsgGetRecEventReply>(factory, MsgIdGetRecEventReply);
    Add<ComMsgGetRecStorageReply>(factory, MsgIdGetRecStorageReply);
    Add<ComMsgGetRecSizeReply>(factory, MsgIdGetRecSizeReply);
    Add<ComMsgGetRecDaysReply>(factory, MsgIdGetRecDaysReply);
    Add<ComMsgGetRecPeriodReply>(factory, MsgIdGetRecPeriodReply);
    // ReqGetRecMode only asks whether this reply can be created: with the entry it returns
    // NotCarriedOut, without it CannotCreate.
    Add<ComMsgGetRecModeReply>(factory, MsgIdGetRecModeReply);
    Add<ComMsgConfirmRecDataReply>(factory, MsgIdConfirmRecDataReply);
    Add<ComMsgSetEmgRecReply>(factory, MsgIdSetEmgRecReply);

    // Network.
    Add<ComMsgGetRemoteCountReply>(factory, MsgIdGetRemoteCountReply);
    Add<ComMsgConfirmNetworkPortReply>(factory, MsgIdConfirmNetworkPortReply);

    // System.
    Add<ComMsgGetSystemInfo>(factory, MsgIdGetSystemInfo);
    Add<ComMsgGetResource>(factory, MsgIdGetResource);
    Add<ComMsgGetLogMsg>(factory, MsgIdGetLogMsg);
    Add<ComMsgGetSystemInfoReply>(factory, MsgIdGetSystemInfoReply);
    Add<ComMsgGetResourceReply>(factory, MsgIdGetResourceReply);
    Add<ComMsgGetLogMsgReply>(factory, MsgIdGetLogMsgReply);
    Add<ComMsgSetRebootReply>(factory, MsgIdSetRebootReply);
    Add<ComMsgSetSystemTimeReply>(factory, MsgIdSetSystemTimeReply);
    Add<ComMsgSetTimeServerSyncReply>(factory, MsgIdSetTimeServerSyncReply);
    Add<ComMsgGetCpuStatusReply>(factory, MsgIdGetCpuStatusReply);
    Add<ComMsgGetMemStatusReply>(factory, MsgIdGetMemStatusReply);
    Add<ComMsgGetNicStatusReply>(factory, MsgIdGetNicStatusReply);

    // Triggers: the flags request and the notifications a client can receive from this plug-in.
    Add<ComMsgSetTriggerFlags>(factory, MsgIdSetTriggerFlags);
    Add<ComMsgSetTriggerFlagsReply>(factory, MsgIdSetTriggerFlagsReply);
    // OnPropertyChangedDeviceState posts this class, filling its States map with one device's
    // state.
    Add<ComMsgTriggerDeviceState>(factory, MsgIdTriggerDeviceState);
    // Posted by OnPropertyChangedVideoInName with one entry in its Names map.
    Add<ComMsgTriggerVideoInName>(factory, MsgIdTriggerVideoInName);
    Add<ComMsgTriggerVideoInType>(factory, MsgIdTriggerVideoInType);
    // Posted by OnPropertyChangedVideoInState with one entry in States.
    Add<ComMsgTriggerVideoInState>(factory, MsgIdTriggerVideoInState);
    Add<ComMsgTriggerAudioInName>(factory, MsgIdTriggerAudioInName);
    Add<ComMsgTriggerAlarmInName>(factory, MsgIdTriggerAlarmInName);
    Add<ComMsgTriggerAlarmInState>(factory, MsgIdTriggerAlarmInState);
    Add<ComMsgTriggerAlarmOutName>(factory, MsgIdTriggerAlarmOutName);
    Add<ComMsgTriggerAlarmOutState>(factory, MsgIdTriggerAlarmOutState);
    Add<ComMsgTriggerCfg>(factory, MsgIdTriggerCfg);
    Add<ComMsgTriggerStorage>(factory, MsgIdTriggerStorage);
    Add<ComMsgTriggerHddSmart>(factory, MsgIdTriggerHddSmart);
    // Posted by OnPropertyChangedAvRecType with one entry in RecTypes.
    Add<ComMsgTriggerRecType>(factory, MsgIdTriggerRecType);
    Add<ComMsgTriggerRecState>(factory, MsgIdTriggerRecState);
    Add<ComMsgTriggerRecSize>(factory, MsgIdTriggerRecSize);
    Add<ComMsgTriggerRecStorage>(factory, MsgIdTriggerRecStorage);
    Add<ComMsgTriggerRemoteCount>(factory, MsgIdTriggerRemoteCount);
    Add<ComMsgTriggerResource>(factory, MsgIdTriggerResource);
    Add<ComMsgTriggerLogMsg>(factory, MsgIdTriggerLogMsg);
    Add<ComMsgTriggerSystemState>(factory, MsgIdTriggerSystemState);
    Add<ComMsgTriggerEvent>(factory, MsgIdTriggerEvent);

    // Media streaming.
    Add<ComMsgStartStreaming>(factory, MsgIdStartStreaming);
    Add<ComMsgStopStreaming>(factory, MsgIdStopStreaming);
    Add<ComMsgStart2wayAudioStreaming>(factory, MsgIdStart2wayAudioStreaming);
    Add<ComMsgStop2wayAudioStreaming>(factory, MsgIdStop2wayAudioStreaming);
    Add<ComMsgSetLiveStreamingPath>(factory, MsgIdSetLiveStreamingPath);
    Add<ComMsgSetSearchStreamingPath>(factory, MsgIdSetSearchStreamingPath);
    // Of the two-way audio pair, only the stop reply is registered here.
    Add<ComMsgStop2wayAudioStreamingReply>(factory, MsgIdStop2wayAudioStreamingReply);
    Add<ComMsgStream>(factory, MsgIdStream);

    // Management.
    Add<ComMsgMgntGetLogMsg>(factory, MsgIdMgntGetLogMsg);
    // Management carries the log request with its reply and the recording-stream controls, whose
    // replies are not registered here.
    Add<ComMsgMgntGetLogMsgReply>(factory, MsgIdMgntGetLogMsgReply);
    Add<ComMsgMgntRecStartStreaming>(factory, MsgIdMgntRecStartStreaming);
    Add<ComMsgMgntRecStopStreaming>(factory, MsgIdMgntRecStopStreaming);
    Add<ComMsgMgntRecResumeStreaming>(factory, MsgIdMgntRecResumeStreaming);
    Add<ComMsgMgntRecPauseStreaming>(factory, MsgIdMgntRecPauseStreaming);
    Add<ComMsgMgntSetRecServerResource>(factory, MsgIdMgntSetRecServerResource);
}

} // namespace Vesk
