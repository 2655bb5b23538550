// Handlers that describe the recorder: its resource tree, channel names, types and states, system information,
// configuration records, a port check and the trigger flags. Most answer from the channel store.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Bases/String.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Frameworks/Common/ResourceMgntServer.h"
#include "Frameworks/Common/ResourceServer.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvReplyHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrNetworkInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrSystemInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <locale>
#include <memory>

namespace Vesk {

namespace {

using namespace ResultCode;

// The recorder as a device of the resource tree is always reported online.
constexpr unsigned int DeviceStateOnline = 4;
constexpr unsigned int VideoInTypeCamera = 1;
constexpr char SystemVendor[] = "Nuv Security";

// Posts the reply of one getter of the family, its map filled by fill; 102 when the factory cannot make it.
template <class Reply, class Fill>
Result AnswerFromStore(NuvBackendAdapter& adapter, ComMsgFactory* factory, unsigned int replyId, Fill&& fill) {
    // Each getter of this family checks the login first; a refused login's result is returned
    // unchanged and no reply is posted.
    const Result login = adapter.ConfirmLogin();
    if (login != Ok)
        return login;
    // Post creates the reply, lets fill write into it and queues it. Its false becomes
    // CannotCreate. Fill returns nothing, so identifiers the store does not know cannot turn the
    // answer into an error.
    return NuvReplyHelper::Post<Reply>(adapter, factory, replyId, fill) ? Ok : CannotCreate;
}

// Appends a record for each channel number below count whose identifier has a name in the store; channels
// without one (above the store's channel range, or gone) are left out.
template <class Record, class IdOf, class NameOf>
void AppendChannels(std::list<Record*>& list, unsigned long count, IdOf idOf, NameOf nameOf) {
    // Channels are visited from 0 upward, so each list keeps channel order with the gaps closed.
    // With count 4 and no name for channel 2, the list holds channels 0, 1 and 3, and list
    // position no longer equals channel number.
    for (unsigned long channel = 0; channel < count; ++channel) {
        // The unique_ptr owns the record until it is in the list, so the record of a skipped
        // channel is freed when the loop continues.
        auto record = std::make_unique<Record>();
        record->Id = idOf(static_cast<int>(channel));
        if (!nameOf(record->Id, record->Name))
            continue;
        // Release comes after push_back so that a throwing push_back still frees the record; once
        // released, the list holds the only pointer.
        list.push_back(record.get());
        record.release();
    }
}

// The decimal value of a recorder setting as atoi reads it (0 for text that is not a number), without atoi's
// undefined overflow.
long long DecimalSetting(const std::string& text) {
    // Errno is cleared because strtoll only sets it on failure, and a stale ERANGE would turn a
    // valid setting into 0.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Empty or non-numeric text and out-of-range text both give 0. Text such as "8000abc" reads as
    // 8000, since the end pointer is not checked.
    return errno == ERANGE ? 0 : value;
}

} // namespace

// Builds the whole tree in one reply: a management server holding one device with its six channel
// lists, plus the links from each camera to its audio input.
Result NuvBackendAdapter::ReqGetRecServerResource() {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    auto reply = NuvReplyHelper::Create<ComMsgGetResourceReply>(factory, MsgIdGetResourceReply);
    if (!reply)
        return CannotCreate;

    // The connection info supplies the device's address, web port, model and credentials.
    const RtspInfo info = CurrentRtspInfo();
    Guid device = GuidNone;
    {
        // ReqSetRecServerResource writes deviceId under the same lock; only the copy is used after
        // the lock is released.
        CsLocker locker(connectionLock);
        device = deviceId;
    }
    // One default locale serves every conversion of this reply.
    const std::locale locale;
    auto server = std::make_unique<ResourceMgntServer>();
    server->Address = mbs_to_tcs(info.host, locale);
    server->Port = mbs_to_tcs(info.webPort, locale);

    auto record = std::make_unique<ResourceDevice>();
    record->Id = device;
    // The recorder model, cast to unsigned, stands as the device type.
    record->Type = static_cast<unsigned int>(info.model);
    record->State = DeviceStateOnline;
    // The device's address and port copy the server's, so both come from the same connection info.
    record->Address = server->Address;
    record->Port = server->Port;
    // Kept in memory only: the device record's XML form leaves both out.
    record->UserId = mbs_to_tcs(info.user, locale);
    record->UserPassword = mbs_to_tcs(info.password, locale);

    const auto& store = properties;
    AppendChannels(
        record->VideoIns, store.GetVideoInCount(), [&](int c) { return store.GetVideoInIdByChannel(c); },
        [&](const Guid& id, std::string& name) { return store.GetVideoInName(id, name); });
    // Only video inputs get a type here, and it is always the camera constant; the store's
    // video-in type is not consulted.
    for (ResourceVideoIn* videoIn : record->VideoIns)
        videoIn->Type = VideoInTypeCamera;
    AppendChannels(
        record->VideoOuts, store.GetVideoOutCount(), [&](int c) { return store.GetVideoOutIdByChannel(c); },
        [&](const Guid& id, std::string& name) { return store.GetVideoOutName(id, name); });
    AppendChannels(
        record->AudioIns, store.GetAudioInCount(), [&](int c) { return store.GetAudioInIdByChannel(c); },
        [&](const Guid& id, std::string& name) { return store.GetAudioInName(id, name); });
    AppendChannels(
        record->AudioOuts, store.GetAudioOutCount(), [&](int c) { return store.GetAudioOutIdByChannel(c); },
        [&](const Guid& id, std::string& name) { return store.GetAudioOutName(id, name); });
    AppendChannels(
        record->AlarmIns, store.GetAlarmInCount(), [&](int c) { return store.GetAlarmInIdByChannel(c); },
        [&](const Guid& id, std::string& name) { return store.GetAlarmInName(id, name); });
    AppendChannels(
        record->AlarmOuts, store.GetAlarmOutCount(), [&](int c) { return store.GetAlarmOutIdByChannel(c); },
        [&](const Guid& id, std::string& name) { return store.GetAlarmOutName(id, name); });
    // The device is handed to the server only after its lists are complete, again with release
    // after push_back.
    server->Devices.push_back(record.get());
    record.release();

    // A camera and the audio input of the same channel number belong together.
    const unsigned long linked = std::min(store.GetVideoInCount(), store.GetAudioInCount());
    // Only channel numbers present in both counts are paired. With 8 cameras and 4 audio inputs,
    // cameras 0 to 3 each get one audio input and cameras 4 to 7 get none.
    for (unsigned long channel = 0; channel < linked; ++channel) {
        const Guid videoIn = store.GetVideoInIdByChannel(static_cast<int>(channel));
        const Guid audioIn = store.GetAudioInIdByChannel(static_cast<int>(channel));
        // A channel whose identifier is missing for either kind gets no link.
        if (videoIn != GuidNone && audioIn != GuidNone)
            server->AvLink[videoIn] = {audioIn};
    }

    // The holder is tagged as a management server and takes over the raw server pointer.
    auto holder = std::make_unique<ResourceServer>();
    holder->Kind = ResourceServer::KindMgntServer;
    holder->ServerRecord = server.release();
    reply->Servers.Append(std::move(holder));
    // The reply is queued for asynchronous delivery; Ok only tells that it was queued.
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

// Replaces the device identifier and the whole channel store from the given lists. The unnamed
// string parameter is ignored, and no login check or reply takes place.
Result NuvBackendAdapter::ReqSetRecServerResource(const Guid& id, const std::string&, const std::deque<Guid>& videoIns,
                                                  const std::deque<Guid>& videoOuts, const std::deque<Guid>& audioIns,
                                                  const std::deque<Guid>& audioOuts, const std::deque<Guid>& alarmIns,
                                                  const std::deque<Guid>& alarmOuts) {
    {
        CsLocker locker(connectionLock);
        deviceId = id;
    }
    // Clearing first removes channels missing from the new lists instead of leaving them over from
    // an earlier call.
    properties.Clear();
    // Each list numbers its channels by position; every new record is reported to the observer.
    auto enter = [](const std::deque<Guid>& ids, auto record, auto set) {
        // With videoIns {A, B, C}, A becomes channel 0, B channel 1 and C channel 2. Every other
        // field keeps the default of the record passed in.
        int channel = 0;
        for (const Guid& channelId : ids) {
            record.channel = channel++;
            set(channelId, record);
        }
    };
    auto& store = properties;
    enter(videoIns, NuvH264ResourceProperties::VideoInProperties{},
          [&](const Guid& c, const auto& r) { store.SetVideoInProperties(c, r); });
    enter(videoOuts, NuvH264ResourceProperties::VideoOutProperties{},
          [&](const Guid& c, const auto& r) { store.SetVideoOutProperties(c, r); });
    enter(audioIns, NuvH264ResourceProperties::AudioInProperties{},
          [&](const Guid& c, const auto& r) { store.SetAudioInProperties(c, r); });
    enter(audioOuts, NuvH264ResourceProperties::AudioOutProperties{},
          [&](const Guid& c, const auto& r) { store.SetAudioOutProperties(c, r); });
    enter(alarmIns, NuvH264ResourceProperties::AlarmInProperties{},
          [&](const Guid& c, const auto& r) { store.SetAlarmInProperties(c, r); });
    enter(alarmOuts, NuvH264ResourceProperties::AlarmOutProperties{},
          [&](const Guid& c, const auto& r) { store.SetAlarmOutProperties(c, r); });
    // Always Ok, whatever the lists held, including all six being empty.
    return Ok;
}

// A nonzero all asks the store for every video input; otherwise only the identifiers in ids are
// asked for.
Result NuvBackendAdapter::ReqGetVideoInName(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetVideoInNameReply>(*this, factory, MsgIdGetVideoInNameReply, [&](auto& reply) {
        if (all)
            properties.GetVideoInName(reply.Names);
        else
            properties.GetVideoInName(ids, reply.Names);
    });
}

// Types are answered from the store alone; the recorder itself is not asked.
Result NuvBackendAdapter::ReqGetVideoInType(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetVideoInTypeReply>(*this, factory, MsgIdGetVideoInTypeReply, [&](auto& reply) {
        if (all)
            properties.GetVideoInType(reply.Types);
        else
            properties.GetVideoInType(ids, reply.Types);
    });
}

// States come from the store, so they are as current as whatever last wrote them there.
Result NuvBackendAdapter::ReqGetVideoInState(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetVideoInStateReply>(*this, factory, MsgIdGetVideoInStateReply, [&](auto& reply) {
        if (all)
            properties.GetVideoInState(reply.States);
        else
            properties.GetVideoInState(ids, reply.States);
    });
}

Result NuvBackendAdapter::ReqGetRecType(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetRecTypeReply>(*this, factory, MsgIdGetRecTypeReply, [&](auto& reply) {
        if (all)
            properties.GetRecType(reply.RecTypes);
        else
            properties.GetRecType(ids, reply.RecTypes);
    });
}

Result NuvBackendAdapter::ReqGetAudioInName(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetAudioInNameReply>(*this, factory, MsgIdGetAudioInNameReply, [&](auto& reply) {
        if (all)
            properties.GetAudioInName(reply.Names);
        else
            properties.GetAudioInName(ids, reply.Names);
    });
}

Result NuvBackendAdapter::ReqGetAlarmInName(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetAlarmInNameReply>(*this, factory, MsgIdGetAlarmInNameReply, [&](auto& reply) {
        if (all)
            properties.GetAlarmInName(reply.Names);
        else
            properties.GetAlarmInName(ids, reply.Names);
    });
}

Result NuvBackendAdapter::ReqGetAlarmOutName(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetAlarmOutNameReply>(*this, factory, MsgIdGetAlarmOutNameReply, [&](auto& reply) {
        if (all)
            properties.GetAlarmOutName(reply.Names);
        else
            properties.GetAlarmOutName(ids, reply.Names);
    });
}

// Alarm-input status is the store's alarm-in state map, chosen by the same all-or-ids rule.
Result NuvBackendAdapter::ReqGetAlarmInStatus(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetAlarmInStatusReply>(*this, factory, MsgIdGetAlarmInStatusReply, [&](auto& reply) {
        if (all)
            properties.GetAlarmInState(reply.States);
        else
            properties.GetAlarmInState(ids, reply.States);
    });
}

Result NuvBackendAdapter::ReqGetAlarmOutStatus(const std::set<Guid>& ids, int all) {
    return AnswerFromStore<ComMsgGetAlarmOutStatusReply>(*this, factory, MsgIdGetAlarmOutStatusReply, [&](auto& reply) {
        if (all)
            properties.GetAlarmOutState(reply.States);
        else
            properties.GetAlarmOutState(ids, reply.States);
    });
}

// The identifier set and both integers are ignored.
Result NuvBackendAdapter::ReqGetCfg(const std::set<unsigned long>&, int, int) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    // The recorder's configuration is not read here: an empty list, and the request counts as not carried out.
    if (!NuvReplyHelper::Post<ComMsgGetCfgReply>(*this, factory, MsgIdGetCfgReply, [](auto&) {}))
        return CannotCreate;
    // The empty reply is posted before NotCarriedOut is returned, so the caller gets both an
    // answer and a non-Ok result.
    return NotCarriedOut;
}

Result NuvBackendAdapter::ReqSetCfg(const std::list<CfgData*>& records) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    // Only the camera names of the video-input records are taken; the store reports the names that changed.
    for (const CfgData* record : records) {
        // Null entries and records of other categories are passed over. The dynamic_cast also
        // skips a record that reports the category without being of that type.
        if (!record || record->GetCategory() != CfgResourceVideoInData::Category)
            continue;
        const auto* videoIns = dynamic_cast<const CfgResourceVideoInData*>(record);
        if (!videoIns)
            continue;
        // Each video input of the record gets its name written by identifier; every other field of
        // the record is dropped.
        for (const auto& [id, videoIn] : videoIns->VideoIns)
            properties.SetVideoInName(id, videoIn.Name);
    }
    // The reply says Ok whatever the store did with the names.
    return NuvReplyHelper::Post<ComMsgSetCfgReply>(*this, factory, MsgIdSetCfgReply,
                                                   [](auto& reply) { reply.Result = Ok; })
               ? Ok
               : CannotCreate;
}

Result NuvBackendAdapter::ReqGetSystemInfo() {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    auto reply = NuvReplyHelper::Create<ComMsgGetSystemInfoReply>(factory, MsgIdGetSystemInfoReply);
    if (!reply)
        return CannotCreate;
    // A failed read still answers, with the vendor alone.
    DvrSystemInfo system;
    // Without a control service, system stays default-constructed, and its empty fields fill the
    // model and system names.
    if (controlService)
        controlService->GetSystemInfo(system);
    const std::locale locale;
    reply->Vendor = SystemVendor;
    // The recorder's software version is sent as the model name.
    reply->ModelName = mbs_to_tcs(system.swver, locale);
    reply->SystemName = mbs_to_tcs(system.sysname, locale);
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqConfirmNetworkPort(unsigned long port) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    DvrNetworkInfo network;
    // A missing control service and a failed network read both give NotConnected.
    if (!controlService || !controlService->GetNetworkInfo(network))
        return NotConnected;
    // The recorder's port text is compared as a number. "8000" matches port 8000, while
    // non-numeric text reads as 0 and so matches only port 0.
    return DecimalSetting(network.netserviceport) == static_cast<long long>(port) ? Ok : Failed;
}

// After the login check, an Ok reply is posted; the channel set and the integer argument are
// ignored as well.
Result NuvBackendAdapter::ReqSetTriggerFlags(unsigned char, const std::set<unsigned long>&, int) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    // The flags are not kept: every notification is sent whatever they say.
    return NuvReplyHelper::Post<ComMsgSetTriggerFlagsReply>(*this, factory, MsgIdSetTriggerFlagsReply,
                                                            [](auto& reply) { reply.Result = Ok; })
               ? Ok
               : CannotCreate;
}

} // namespace Vesk
