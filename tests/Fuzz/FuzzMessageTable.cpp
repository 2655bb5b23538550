// Every message class of the framework, each made by its own creator: the message bodies a peer may send.

#include "tests/Fuzz/FuzzMessages.h"

#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgLogoutReply.h"
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgAvAdj.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgGetVideoInStatusReply.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/Backup/ComMsgProtocolBackup.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfgExport.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Messages/Device/ComMsgProtocolDevice.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgGetComPortReply.h"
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
#include "Platform/ComService/ComMsgCreator.h"
#include "Platform/ComService/ComMsgFactory.h"

namespace VeskFuzz {

namespace {

// Each class made by its default constructor, by the name its identifier and class share.
#define VESK_FUZZ_MESSAGE_CLASSES(X)                                                                                   \
    X(GetVideoInAdj)                                                                                                   \
    X(GetVideoInAdjReply)                                                                                              \
    X(SetVideoInAdj)                                                                                                   \
    X(SetVideoInAdjReply)                                                                                              \
    X(GetAudioInAdj)                                                                                                   \
    X(GetAudioInAdjReply)                                                                                              \
    X(SetAudioInAdj)                                                                                                   \
    X(SetAudioInAdjReply)                                                                                              \
    X(GetAudioOutAdj)                                                                                                  \
    X(GetAudioOutAdjReply)                                                                                             \
    X(SetAudioOutAdj)                                                                                                  \
    X(SetAudioOutAdjReply)                                                                                             \
    X(GetCfg)                                                                                                          \
    X(GetCfgExport)                                                                                                    \
    X(GetComPortReply)                                                                                                 \
    X(GetVideoInStatusReply)                                                                                           \
    X(LogoutReply)                                                                                                     \
    X(MgntDeviceResource)                                                                                              \
    X(MgntLiveQuality)                                                                                                 \
    X(MgntRecQuality)                                                                                                  \
    X(MgntGetLogField)                                                                                                 \
    X(MgntGetLogFieldReply)                                                                                            \
    X(MgntGetLogMsg)                                                                                                   \
    X(MgntGetLogMsgReply)                                                                                              \
    X(MgntRecStartStreaming)                                                                                           \
    X(MgntRecStopStreaming)                                                                                            \
    X(MgntRecResumeStreaming)                                                                                          \
    X(MgntRecPauseStreaming)                                                                                           \
    X(MgntSetDeviceMotionZone)                                                                                         \
    X(MgntSetRecServerResource)                                                                                        \
    X(Login)                                                                                                           \
    X(LoginReply)                                                                                                      \
    X(Logout)                                                                                                          \
    X(LoginChange)                                                                                                     \
    X(LoginChangeReply)                                                                                                \
    X(GetVideoInName)                                                                                                  \
    X(GetVideoInNameReply)                                                                                             \
    X(GetVideoInType)                                                                                                  \
    X(GetVideoInTypeReply)                                                                                             \
    X(GetVideoInState)                                                                                                 \
    X(GetVideoInStateReply)                                                                                            \
    X(GetVideoInStatus)                                                                                                \
    X(SetPtzControlReply)                                                                                              \
    X(GetAudioInName)                                                                                                  \
    X(GetAudioInNameReply)                                                                                             \
    X(GetBackupDataSizeEstimation)                                                                                     \
    X(GetBackupDataSizeEstimationReply)                                                                                \
    X(GetCfgReply)                                                                                                     \
    X(SetCfg)                                                                                                          \
    X(SetCfgReply)                                                                                                     \
    X(GetCfgExportReply)                                                                                               \
    X(SetCfgImport)                                                                                                    \
    X(SetCfgImportReply)                                                                                               \
    X(SetCfgEnter)                                                                                                     \
    X(SetCfgEnterReply)                                                                                                \
    X(SetCfgLeave)                                                                                                     \
    X(SetCfgLeaveReply)                                                                                                \
    X(SetCfgForcelyLeavePost)                                                                                          \
    X(GetDeviceName)                                                                                                   \
    X(GetDeviceNameReply)                                                                                              \
    X(GetDeviceType)                                                                                                   \
    X(GetDeviceTypeReply)                                                                                              \
    X(GetDeviceState)                                                                                                  \
    X(GetDeviceStateReply)                                                                                             \
    X(GetAvailableDevice)                                                                                              \
    X(GetAvailableDeviceReply)                                                                                         \
    X(GetDeviceCapability)                                                                                             \
    X(GetDeviceCapabilityReply)                                                                                        \
    X(GetComPort)                                                                                                      \
    X(GetAlarmInName)                                                                                                  \
    X(GetAlarmInNameReply)                                                                                             \
    X(GetAlarmOutName)                                                                                                 \
    X(GetAlarmOutNameReply)                                                                                            \
    X(GetAlarmInStatus)                                                                                                \
    X(GetAlarmInStatusReply)                                                                                           \
    X(GetAlarmOutStatus)                                                                                               \
    X(GetAlarmOutStatusReply)                                                                                          \
    X(SetAlarmInControl)                                                                                               \
    X(SetAlarmInControlReply)                                                                                          \
    X(SetAlarmOutControl)                                                                                              \
    X(SetAlarmOutControlReply)                                                                                         \
    X(ResumeStreaming)                                                                                                 \
    X(PauseStreaming)                                                                                                  \
    X(Start2wayAudioStreaming)                                                                                         \
    X(Start2wayAudioStreamingReply)                                                                                    \
    X(Stop2wayAudioStreaming)                                                                                          \
    X(GetRemoteCount)                                                                                                  \
    X(GetRemoteCountReply)                                                                                             \
    X(ConfirmNetworkPort)                                                                                              \
    X(ConfirmNetworkPortReply)                                                                                         \
    X(StartDeviceDiscovery)                                                                                            \
    X(StartDeviceDiscoveryReply)                                                                                       \
    X(StopDeviceDiscovery)                                                                                             \
    X(StopDeviceDiscoveryReply)                                                                                        \
    X(GetDiscoveredDevice)                                                                                             \
    X(GetDiscoveredDeviceReply)                                                                                        \
    X(PostDiscoveredDevice)                                                                                            \
    X(SetEmgRec)                                                                                                       \
    X(SetEmgRecReply)                                                                                                  \
    X(StartScheduledRec)                                                                                               \
    X(StartScheduledRecReply)                                                                                          \
    X(StopScheduledRec)                                                                                                \
    X(StopScheduledRecReply)                                                                                           \
    X(StartManuallyRec)                                                                                                \
    X(StartManuallyRecReply)                                                                                           \
    X(StopManuallyRec)                                                                                                 \
    X(StopManuallyRecReply)                                                                                            \
    X(GetManuallyRec)                                                                                                  \
    X(GetManuallyRecReply)                                                                                             \
    X(GetRecType)                                                                                                      \
    X(GetRecTypeReply)                                                                                                 \
    X(GetRecCalendar)                                                                                                  \
    X(GetRecCalendarReply)                                                                                             \
    X(GetRecTimeline)                                                                                                  \
    X(GetRecTimelineReply)                                                                                             \
    X(GetRecEvent)                                                                                                     \
    X(GetRecEventReply)                                                                                                \
    X(GetRecStorage)                                                                                                   \
    X(GetRecStorageReply)                                                                                              \
    X(GetRecSize)                                                                                                      \
    X(GetRecSizeReply)                                                                                                 \
    X(GetRecDays)                                                                                                      \
    X(GetRecDaysReply)                                                                                                 \
    X(GetRecPeriod)                                                                                                    \
    X(GetRecPeriodReply)                                                                                               \
    X(GetRecMode)                                                                                                      \
    X(GetRecModeReply)                                                                                                 \
    X(SetRecStorage)                                                                                                   \
    X(SetRecStorageReply)                                                                                              \
    X(ConfirmRecData)                                                                                                  \
    X(ConfirmRecDataReply)                                                                                             \
    X(SetLiveStreamingPath)                                                                                            \
    X(SetPtzControl)                                                                                                   \
    X(SetSearchStreamingPath)                                                                                          \
    X(StartStreaming)                                                                                                  \
    X(Stop2wayAudioStreamingReply)                                                                                     \
    X(StopStreaming)                                                                                                   \
    X(GetStorage)                                                                                                      \
    X(GetStorageReply)                                                                                                 \
    X(GetHddSmartInfo)                                                                                                 \
    X(GetHddSmartInfoReply)                                                                                            \
    X(Stream)                                                                                                          \
    X(GetSystemInfo)                                                                                                   \
    X(GetSystemInfoReply)                                                                                              \
    X(GetLogField)                                                                                                     \
    X(GetLogFieldReply)                                                                                                \
    X(GetLogMsg)                                                                                                       \
    X(GetLogMsgReply)                                                                                                  \
    X(SetLogMsg)                                                                                                       \
    X(SetLogMsgReply)                                                                                                  \
    X(SetReboot)                                                                                                       \
    X(SetRebootReply)                                                                                                  \
    X(SetSystemTime)                                                                                                   \
    X(SetSystemTimeReply)                                                                                              \
    X(SetTimeServerSync)                                                                                               \
    X(SetTimeServerSyncReply)                                                                                          \
    X(GetResource)                                                                                                     \
    X(GetResourceReply)                                                                                                \
    X(GetTimeZoneList)                                                                                                 \
    X(GetTimeZoneListReply)                                                                                            \
    X(GetTimeZoneDisplayList)                                                                                          \
    X(GetTimeZoneDisplayListReply)                                                                                     \
    X(GetAvailableBackendAdapter)                                                                                      \
    X(GetAvailableBackendAdapterReply)                                                                                 \
    X(GetCpuStatus)                                                                                                    \
    X(GetCpuStatusReply)                                                                                               \
    X(GetMemStatus)                                                                                                    \
    X(GetMemStatusReply)                                                                                               \
    X(GetNicStatus)                                                                                                    \
    X(GetNicStatusReply)                                                                                               \
    X(SetTriggerFlags)                                                                                                 \
    X(SetTriggerFlagsReply)                                                                                            \
    X(TriggerDeviceName)                                                                                               \
    X(TriggerDeviceType)                                                                                               \
    X(TriggerDeviceState)                                                                                              \
    X(TriggerVideoInName)                                                                                              \
    X(TriggerVideoInType)                                                                                              \
    X(TriggerVideoInState)                                                                                             \
    X(TriggerVideoOutName)                                                                                             \
    X(TriggerVideoOutType)                                                                                             \
    X(TriggerVideoOutState)                                                                                            \
    X(TriggerAudioInName)                                                                                              \
    X(TriggerAudioInState)                                                                                             \
    X(TriggerAudioOutName)                                                                                             \
    X(TriggerAudioOutState)                                                                                            \
    X(TriggerAlarmInName)                                                                                              \
    X(TriggerAlarmInState)                                                                                             \
    X(TriggerAlarmOutName)                                                                                             \
    X(TriggerAlarmOutState)                                                                                            \
    X(TriggerEvent)                                                                                                    \
    X(TriggerCfg)                                                                                                      \
    X(TriggerStorage)                                                                                                  \
    X(TriggerHddSmart)                                                                                                 \
    X(TriggerRecType)                                                                                                  \
    X(TriggerRecState)                                                                                                 \
    X(TriggerRecSize)                                                                                                  \
    X(TriggerRecStorage)                                                                                               \
    X(TriggerRemoteCount)                                                                                              \
    X(TriggerResource)                                                                                                 \
    X(TriggerResourceDevice)                                                                                           \
    X(TriggerLogMsg)                                                                                                   \
    X(TriggerSystemState)

// A message of the header alone.
class BareHeaderCreator : public Vesk::ComMsgCreator {
public:
    // Makes messages carrying only a header with the identifier fixed at construction. It is used
    // for the one identifier that has no class in the list.
    explicit BareHeaderCreator(unsigned int id) : id(id) {}
    // Each call returns a new header object built from the stored identifier.
    Vesk::ComMsg* CreateMsg() override { return new Vesk::ComMsgHdr(id); }

private:
    unsigned int id;
};

} // namespace

// Lists every identifier with its name, in the order of the class list, and ends with
// TriggerStreamFailure. That last row is added by hand because the list holds only names that have
// both an identifier and a message class. EngineSeeds walks this table in order, so its session
// keeps the same order. The names are the list's own tokens, turned into strings.
const std::vector<MessageClass>& EveryMessageClass() {
// For GetCfg, this row expands to {Vesk::MsgIdGetCfg, "GetCfg"}. The trailing comma lets the
// hand-written last row follow the expanded ones inside the same braces.
#define VESK_FUZZ_ROW(name) {Vesk::MsgId##name, #name},
    // Being static, the table is built once, on the first call, and the reference returned stays
    // valid for the rest of the run.
    static const std::vector<MessageClass> classes = {
        VESK_FUZZ_MESSAGE_CLASSES(VESK_FUZZ_ROW){Vesk::MsgIdTriggerStreamFailure, "TriggerStreamFailure"}};
#undef VESK_FUZZ_ROW
    return classes;
}

// Registers one creator for each name in the list, then a header-only creator for
// TriggerStreamFailure. Because it expands the same list as EveryMessageClass, the factory and the
// table cover the same identifiers. The creators are handed to the factory as new objects.
void AddEveryMessageClass(Vesk::ComMsgFactory& factory) {
// For GetCfg, this expands to factory.AddMsgCreator(Vesk::MsgIdGetCfg, new
// Vesk::ComMsgTemplateCreator<Vesk::ComMsgGetCfg>()). A name added to the list therefore needs
// both an identifier and a class of that name, or this does not compile.
#define VESK_FUZZ_ADD(name)                                                                                            \
    factory.AddMsgCreator(Vesk::MsgId##name, new Vesk::ComMsgTemplateCreator<Vesk::ComMsg##name>());
    // This expands to one AddMsgCreator call per listed name, in list order.
    VESK_FUZZ_MESSAGE_CLASSES(VESK_FUZZ_ADD)
#undef VESK_FUZZ_ADD
    factory.AddMsgCreator(Vesk::MsgIdTriggerStreamFailure, new BareHeaderCreator(Vesk::MsgIdTriggerStreamFailure));
}

} // namespace VeskFuzz
