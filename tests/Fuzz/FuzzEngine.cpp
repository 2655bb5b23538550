// A peer's bytes into the engine: the session stream cut into messages, message bodies and configuration documents.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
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
#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterMsgRegistry.h"
#include "tests/Platform/ComService/InertComService.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

// The messages the plug-in and the program exchange.
const unsigned int kMsgIds[] = {
    Vesk::MsgIdLogin,
    Vesk::MsgIdLogout,
    Vesk::MsgIdLoginReply,
    Vesk::MsgIdLogoutReply,
    Vesk::MsgIdLoginChangeReply,
    Vesk::MsgIdGetVideoInName,
    Vesk::MsgIdGetVideoInType,
    Vesk::MsgIdGetVideoInState,
    Vesk::MsgIdGetVideoInStatus,
    Vesk::MsgIdSetPtzControl,
    Vesk::MsgIdGetAudioInName,
    Vesk::MsgIdGetVideoInNameReply,
    Vesk::MsgIdGetVideoInTypeReply,
    Vesk::MsgIdGetVideoInStateReply,
    Vesk::MsgIdGetVideoInStatusReply,
    Vesk::MsgIdSetPtzControlReply,
    Vesk::MsgIdGetAudioInNameReply,
    Vesk::MsgIdGetAlarmInName,
    Vesk::MsgIdGetAlarmOutName,
    Vesk::MsgIdGetAlarmInStatus,
    Vesk::MsgIdGetAlarmOutStatus,
    Vesk::MsgIdSetAlarmInControl,
    Vesk::MsgIdSetAlarmOutControl,
    Vesk::MsgIdGetAlarmInNameReply,
    Vesk::MsgIdGetAlarmOutNameReply,
    Vesk::MsgIdGetAlarmInStatusReply,
    Vesk::MsgIdGetAlarmOutStatusReply,
    Vesk::MsgIdSetAlarmInControlReply,
    Vesk::MsgIdSetAlarmOutControlReply,
    Vesk::MsgIdGetCfg,
    Vesk::MsgIdSetCfg,
    Vesk::MsgIdGetCfgReply,
    Vesk::MsgIdSetCfgReply,
    Vesk::MsgIdGetStorage,
    Vesk::MsgIdGetHddSmartInfo,
    Vesk::MsgIdGetStorageReply,
    Vesk::MsgIdGetHddSmartInfoReply,
    Vesk::MsgIdGetRecType,
    Vesk::MsgIdGetRecCalendar,
    Vesk::MsgIdGetRecTimeline,
    Vesk::MsgIdGetRecEvent,
    Vesk::MsgIdConfirmRecData,
    Vesk::MsgIdGetRecTypeReply,
    Vesk::MsgIdGetRecCalendarReply,
    Vesk::MsgIdGetRecTimelineReply,
    Vesk::MsgIdGetRecEventReply,
    Vesk::MsgIdGetRecStorageReply,
    Vesk::MsgIdGetRecSizeReply,
    Vesk::MsgIdGetRecDaysReply,
    Vesk::MsgIdGetRecPeriodReply,
    Vesk::MsgIdGetRecModeReply,
    Vesk::MsgIdConfirmRecDataReply,
    Vesk::MsgIdSetEmgRecReply,
    Vesk::MsgIdGetRemoteCountReply,
    Vesk::MsgIdConfirmNetworkPortReply,
    Vesk::MsgIdGetSystemInfo,
    Vesk::MsgIdGetResource,
    Vesk::MsgIdGetLogMsg,
    Vesk::MsgIdGetSystemInfoReply,
    Vesk::MsgIdGetResourceReply,
    Vesk::MsgIdGetLogMsgReply,
    Vesk::MsgIdSetRebootReply,
    Vesk::MsgIdSetSystemTimeReply,
    Vesk::MsgIdSetTimeServerSyncReply,
    Vesk::MsgIdGetCpuStatusReply,
    Vesk::MsgIdGetMemStatusReply,
    Vesk::MsgIdGetNicStatusReply,
    Vesk::MsgIdSetTriggerFlags,
    Vesk::MsgIdSetTriggerFlagsReply,
    Vesk::MsgIdTriggerDeviceState,
    Vesk::MsgIdTriggerVideoInName,
    Vesk::MsgIdTriggerVideoInType,
    Vesk::MsgIdTriggerVideoInState,
    Vesk::MsgIdTriggerAudioInName,
    Vesk::MsgIdTriggerAlarmInName,
    Vesk::MsgIdTriggerAlarmInState,
    Vesk::MsgIdTriggerAlarmOutName,
    Vesk::MsgIdTriggerAlarmOutState,
    Vesk::MsgIdTriggerCfg,
    Vesk::MsgIdTriggerStorage,
    Vesk::MsgIdTriggerHddSmart,
    Vesk::MsgIdTriggerRecType,
    Vesk::MsgIdTriggerRecState,
    Vesk::MsgIdTriggerRecSize,
    Vesk::MsgIdTriggerRecStorage,
    Vesk::MsgIdTriggerRemoteCount,
    Vesk::MsgIdTriggerResource,
    Vesk::MsgIdTriggerLogMsg,
    Vesk::MsgIdTriggerSystemState,
    Vesk::MsgIdTriggerEvent,
    Vesk::MsgIdStartStreaming,
    Vesk::MsgIdStopStreaming,
    Vesk::MsgIdStart2wayAudioStreaming,
    Vesk::MsgIdStop2wayAudioStreaming,
    Vesk::MsgIdSetLiveStreamingPath,
    Vesk::MsgIdSetSearchStreamingPath,
    Vesk::MsgIdStop2wayAudioStreamingReply,
    Vesk::MsgIdStream,
    Vesk::MsgIdMgntGetLogMsg,
    Vesk::MsgIdMgntGetLogMsgReply,
    Vesk::MsgIdMgntRecStartStreaming,
    Vesk::MsgIdMgntRecStopStreaming,
    Vesk::MsgIdMgntRecResumeStreaming,
    Vesk::MsgIdMgntRecPauseStreaming,
    Vesk::MsgIdMgntSetRecServerResource,
};
constexpr std::size_t kMsgIdCount = sizeof kMsgIds / sizeof kMsgIds[0];

Vesk::ComMsgFactory& Factory() {
    static Vesk::ComMsgFactory factory;
    static const bool registered = (Vesk::NuvBackendAdapterMsgRegistry::Register(factory), true);
    (void)registered;
    return factory;
}

using Bytes = std::vector<unsigned char>;

// The message in wire form, or nothing when it cannot be written.
bool Marshal(const Vesk::ComMsg& message, Bytes& out) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (message.Marshal(data, length) != 0 || !data)
        return false;
    std::unique_ptr<unsigned char[]> owned(data);
    out.assign(data, data + length);
    return true;
}

// Reads wire bytes as the parser hands them over: the header in host order.
std::unique_ptr<Vesk::ComMsg> Read(unsigned int msgId, Bytes wire) {
    std::unique_ptr<Vesk::ComMsg> message(Factory().CreateMsg(msgId));
    if (!message || wire.size() < Vesk::MsgHdrSize)
        return nullptr;
    Vesk::ComMsgByteOrderHelper::ConvertMsgHdr(wire.data());
    if (message->Unmarshal(wire.data(), wire.size()) != 0)
        return nullptr;
    return message;
}

} // namespace

int StreamParser(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static Vesk::ComMsgParserProtocol parser;
    static VeskTest::InertComService service;
    parser.SetMsgFactory(&Factory());
    const std::size_t chunk = 1 + data[0] * 7u;
    Vesk::SerialBuffer buffer;
    std::size_t fed = 0;
    for (std::size_t offset = 1; offset < size; offset += chunk) {
        const unsigned long length = static_cast<unsigned long>(std::min(chunk, size - offset));
        std::list<Vesk::ComMsg*> messages;
        bool broken = false;
        const bool made = parser.ParseStream(service, 1, data + offset, length, buffer, messages, broken);
        fed += length;
        VESK_FUZZ_CHECK(made == !messages.empty());
        VESK_FUZZ_CHECK(buffer.GetSize() <= fed);
        for (Vesk::ComMsg* message : messages) {
            std::unique_ptr<Vesk::ComMsg> owned(message);
            if (auto* stream = dynamic_cast<Vesk::ComMsgStream*>(message)) {
                if (stream->StreamData)
                    VESK_FUZZ_CHECK(stream->StreamData->GetTotalLength() <= fed);
            }
        }
        if (broken) {
            VESK_FUZZ_CHECK(buffer.GetSize() == 0);
            break;
        }
    }
    return 0;
}

int MessageXml(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned int msgId = kMsgIds[data[0] % kMsgIdCount];
    std::unique_ptr<Vesk::ComMsg> blank(Factory().CreateMsg(msgId));
    Bytes wire;
    if (!blank || !Marshal(*blank, wire) || wire.size() < Vesk::MsgHdrSize)
        return 0;
    // The class's own header, with the input as its body.
    wire.resize(Vesk::MsgHdrSize);
    wire.insert(wire.end(), data + 1, data + size);
    const unsigned long bodyLength = static_cast<unsigned long>(size - 1);
    for (int i = 0; i < 4; ++i)
        wire[offsetof(Vesk::MsgHdr, BodyLength) + i] = static_cast<unsigned char>(bodyLength >> (8 * (3 - i)));
    std::unique_ptr<Vesk::ComMsg> read = Read(msgId, wire);
    if (!read)
        return 0;
    // What was read is written, and reading that back writes the same bytes again.
    Bytes written;
    if (!Marshal(*read, written))
        return 0;
    std::unique_ptr<Vesk::ComMsg> again = Read(msgId, written);
    VESK_FUZZ_CHECK(again != nullptr);
    Bytes rewritten;
    VESK_FUZZ_CHECK(Marshal(*again, rewritten));
    VESK_FUZZ_CHECK(written == rewritten);
    return 0;
}

std::vector<Seed> EngineSeeds() {
    std::vector<Seed> seeds;
    Bytes session;
    for (std::size_t i = 0; i < kMsgIdCount; ++i) {
        std::unique_ptr<Vesk::ComMsg> message(Factory().CreateMsg(kMsgIds[i]));
        Bytes wire;
        if (!message || !Marshal(*message, wire) || wire.size() < Vesk::MsgHdrSize)
            continue;
        Seed seed{"message_xml", "msg" + std::to_string(i), {static_cast<std::uint8_t>(i)}};
        seed.bytes.insert(seed.bytes.end(), wire.begin() + Vesk::MsgHdrSize, wire.end());
        seeds.push_back(seed);
        if (i % 8 == 0)
            session.insert(session.end(), wire.begin(), wire.end());
    }
    Vesk::ComMsgStream stream;
    constexpr unsigned int kPayload = 32;
    auto* record = new unsigned char[sizeof(Vesk::Stream) + kPayload]();
    stream.StreamData = reinterpret_cast<Vesk::Stream*>(record);
    stream.StreamData->HeaderLength = sizeof(Vesk::Stream);
    stream.StreamData->PayloadLength = kPayload;
    Bytes wire;
    if (Marshal(stream, wire))
        session.insert(session.end(), wire.begin(), wire.end());
    for (std::uint8_t chunk : {0, 3, 255}) {
        Seed seed{"stream_parser", "session_chunk" + std::to_string(chunk), {chunk}};
        seed.bytes.insert(seed.bytes.end(), session.begin(), session.end());
        seeds.push_back(seed);
    }
    Vesk::CfgResourceVideoInData record2;
    record2.InitFactoryDefault();
    unsigned char* saved = nullptr;
    unsigned long length = 0;
    if (record2.Save(saved, length) == 0 && saved) {
        seeds.push_back(Seed{"config_xml", "factory_default", Bytes(saved, saved + length)});
        delete[] saved;
    }
    return seeds;
}

int ConfigXml(const std::uint8_t* data, std::size_t size) {
    Bytes document(data, data + size);
    Vesk::CfgResourceVideoInData record;
    if (record.Load(document.data(), static_cast<unsigned long>(document.size())) != 0)
        return 0;
    // A document that loads saves, and what it saves loads to the same record.
    unsigned char* saved = nullptr;
    unsigned long length = 0;
    VESK_FUZZ_CHECK(record.Save(saved, length) == 0 && saved);
    std::unique_ptr<unsigned char[]> owned(saved);
    Vesk::CfgResourceVideoInData again;
    VESK_FUZZ_CHECK(again.Load(saved, length) == 0);
    VESK_FUZZ_CHECK(again.Test(record) != 0);
    return 0;
}

} // namespace VeskFuzz
