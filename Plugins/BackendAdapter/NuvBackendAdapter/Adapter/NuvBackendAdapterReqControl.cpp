// Handlers that act on the recorder (PTZ cameras and alarm outputs), and those of the request table that the
// recorder does not serve: they check the login and answer without calling it.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvReplyHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"

#include <algorithm>

namespace Vesk {

namespace {

using namespace ResultCode;

// PTZ cameras and alarm outputs the recorder can address: channels 0 to 15.
constexpr int DeviceChannels = 16;

// Alarm-output control values: 1 off, 2 on; 0 and 3 to 5 are actions this recorder does not carry out; larger
// values are passed over.
constexpr unsigned short AlarmOutOff = 1;
constexpr unsigned short AlarmOutOn = 2;
constexpr unsigned short AlarmOutLastAction = 5;

// The preset commands address a preset; its number is the action's value.
bool IsPresetCommand(DvrPtzCmd cmd) {
    return cmd == DvrPtzPresetSet || cmd == DvrPtzPresetClear || cmd == DvrPtzPresetMove;
}

// The code of a refused recorder call; a facade that kept none still reports a failure.
Result CallFailure(NuvH264DvrRtspControlService& facade) {
    const Result code = facade.GetLastError();
    return code != Ok ? code : Failed;
}

// The login code, or answer once logged in.
Result AnswerAfterLogin(NuvBackendAdapter& adapter, Result answer) {
    const Result login = adapter.ConfirmLogin();
    return login != Ok ? login : answer;
}

} // namespace

Result NuvBackendAdapter::ReqSetPtzControl(std::list<MsgBodyPtzControl*> actions) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    if (!controlService)
        return CannotCreate;
    auto reply = NuvReplyHelper::Create<ComMsgSetPtzControlReply>(factory, MsgIdSetPtzControlReply);
    if (!reply)
        return CannotCreate;

    RtspInfo info = CurrentRtspInfo();
    Result outcome = Ok;
    for (const MsgBodyPtzControl* record : actions) {
        if (!record)
            continue;
        int channel = -1;
        // The nil identifier is no camera, although it is what a channel without one answers.
        for (int c = 0; c < DeviceChannels && record->VideoInId != InvalidVideoInId && channel < 0; ++c)
            if (properties.GetVideoInIdByChannel(c) == record->VideoInId)
                channel = c;
        // A camera this recorder does not have is not steered: no other camera moves in its place.
        if (channel < 0) {
            if (outcome == Ok)
                outcome = InvalidArgument;
            continue;
        }
        for (const MsgBodyPtzAction& action : record->Actions) {
            DvrPtzCmd cmd = DvrPtzStop;
            int parameter1 = 0;
            int parameter2 = 0;
            if (!ConvertVeskPtzToNuvDvr(action.Command, cmd, parameter1, parameter2))
                continue; // no recorder command for it
            if (IsPresetCommand(cmd))
                parameter1 = action.Value;
            if (!controlService->SetPtzControl(info, channel, cmd, parameter1, parameter2) && outcome == Ok)
                outcome = CallFailure(*controlService);
        }
    }
    reply->Result = outcome;
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqSetAlarmOutControl(const std::map<Guid, unsigned short>& outputs, unsigned short control,
                                                int all) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    if (!controlService)
        return CannotCreate;
    auto reply = NuvReplyHelper::Create<ComMsgSetAlarmOutControlReply>(factory, MsgIdSetAlarmOutControlReply);
    if (!reply)
        return CannotCreate;

    // The mask bit of an alarm output the recorder can address; 0 for any other identifier.
    const int outputCount = static_cast<int>(std::min<unsigned long>(properties.GetAlarmOutCount(), DeviceChannels));
    auto bitOf = [&](const Guid& id) {
        for (int c = 0; c < outputCount && id != GuidNone; ++c)
            if (properties.GetAlarmOutIdByChannel(c) == id)
                return 1L << c;
        return 0L;
    };
    const RtspInfo info = CurrentRtspInfo();
    auto switchOutputs = [&](long mask, unsigned short value) {
        const int on = value == AlarmOutOn ? 1 : 0;
        reply->Result = controlService->SetAlarmOut(info, mask, on) ? Ok : CallFailure(*controlService);
    };

    if (all) {
        // Every alarm output of the recorder.
        long mask = 0;
        for (int c = 0; c < outputCount; ++c)
            mask |= bitOf(properties.GetAlarmOutIdByChannel(c));
        if (control == AlarmOutOff || control == AlarmOutOn)
            switchOutputs(mask, control);
    } else {
        for (const auto& [id, value] : outputs) {
            if (value > AlarmOutLastAction)
                continue;
            if (value != AlarmOutOff && value != AlarmOutOn) {
                reply->Result = NotCarriedOut;
                continue;
            }
            const long bit = bitOf(id);
            // An output the recorder does not have is not switched, and the reply says so.
            if (bit == 0) {
                reply->Result = InvalidArgument;
                continue;
            }
            switchOutputs(bit, value);
        }
    }
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqSetAlarmInControl(const std::map<Guid, unsigned short>&, int) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetVideoInStatus(const std::set<Guid>&, int) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetStorage(const std::set<Guid>&, int) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetHddSmartInfo(const std::map<Guid, std::list<unsigned long>>&, int) {
    return AnswerAfterLogin(*this, Ok);
}

Result NuvBackendAdapter::ReqGetRecStorage(std::string&) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetRecStorage() {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetRecSize(const std::set<Guid>&, long long, long long) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetRecSize(long long, long long) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetRecMode() {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    return NuvReplyHelper::CanCreate<ComMsgGetRecModeReply>(factory, MsgIdGetRecModeReply) ? NotCarriedOut
                                                                                           : CannotCreate;
}

Result NuvBackendAdapter::ReqSetRecStorage(unsigned int, unsigned long long, const std::string&) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqSetEmgRec(const std::map<Guid, unsigned short>&) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqSetEmgRec(unsigned short) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqConfirmRecData(const std::set<Guid>&, long long, long long, int) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetRemoteCount() {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqGetResource() {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqSetReboot() {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqSetDateTime(long long) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqSetNtpTimeSync(const std::string&) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

Result NuvBackendAdapter::ReqSetTimeZone(const TimeZone&) {
    return AnswerAfterLogin(*this, NotCarriedOut);
}

} // namespace Vesk
