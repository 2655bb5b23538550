/*
 * Checks that NuvBackendAdapterService::Create registers in a ComMsgFactory exactly the message
 * classes listed in Expected, and tests the service's lifecycle and observer routing. Expected
 * pairs each identifier with the exact class the factory must build for it. One test builds every
 * entry and compares its dynamic type and header id. Another scans every code of the plug-in's
 * families to confirm nothing else can be made. Further tests cover keeping a creator registered
 * earlier, a factory outliving the service, running without a factory, and how ComService
 * callbacks are routed to a per-session observer found by session id.
 */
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
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterServiceObserver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace {

using Vesk::ComMsg;
using Vesk::ComMsgFactory;

// One expected registration: the identifier, and the dynamic class the factory must return for it.
struct Registered {
    std::uint32_t id;
    std::type_index type;
};

// Stores typeid(Msg), so the check matches the exact class and not a base class.
template <class Msg> Registered Entry(std::uint32_t id) {
    return Registered{id, std::type_index(typeid(Msg))};
}

// Every message the plug-in exchanges, by family: 34 requests, 44 replies and 27 posts.
std::vector<Registered> Expected() {
    using namespace Vesk;
    // Each id holds its kind in the top four bits (1 request, 2 reply, 3 post), a family in bits
    // 16 to 27 and a code in the low 16 bits. For example, 0x300C00C8 is a post of family 0x00C
    // with code 0x0C8. Only membership of this list is checked, not its order.
    return {
        // Authentication.
        Entry<ComMsgLogin>(0x10010001),
        Entry<ComMsgLogout>(0x10010002),
        Entry<ComMsgLoginReply>(0x20010001),
        Entry<ComMsgLogoutReply>(0x20010002),
        Entry<ComMsgLoginChangeReply>(0x20010003),
        // Audio and video channels.
        Entry<ComMsgGetVideoInName>(0x10030004),
        Entry<ComMsgGetVideoInType>(0x10030005),
        Entry<ComMsgGetVideoInState>(0x10030006),
        Entry<ComMsgGetVideoInStatus>(0x10030007),
        Entry<ComMsgSetPtzControl>(0x10030008),
        Entry<ComMsgGetAudioInName>(0x1003000B),
        Entry<ComMsgGetVideoInNameReply>(0x20030004),
        Entry<ComMsgGetVideoInTypeReply>(0x20030005),
        Entry<ComMsgGetVideoInStateReply>(0x20030006),
        Entry<ComMsgGetVideoInStatusReply>(0x20030007),
        Entry<ComMsgSetPtzControlReply>(0x20030008),
        Entry<ComMsgGetAudioInNameReply>(0x2003000B),
        // Inputs and outputs.
        Entry<ComMsgGetAlarmInName>(0x10040002),
        Entry<ComMsgGetAlarmOutName>(0x10040003),
        Entry<ComMsgGetAlarmInStatus>(0x10040004),
        Entry<ComMsgGetAlarmOutStatus>(0x10040005),
        Entry<ComMsgSetAlarmInControl>(0x10040006),
        Entry<ComMsgSetAlarmOutControl>(0x10040007),
        Entry<ComMsgGetAlarmInNameReply>(0x20040002),
        Entry<ComMsgGetAlarmOutNameReply>(0x20040003),
        Entry<ComMsgGetAlarmInStatusReply>(0x20040004),
        Entry<ComMsgGetAlarmOutStatusReply>(0x20040005),
        Entry<ComMsgSetAlarmInControlReply>(0x20040006),
        Entry<ComMsgSetAlarmOutControlReply>(0x20040007),
        // Configuration.
        Entry<ComMsgGetCfg>(0x10060001),
        Entry<ComMsgSetCfg>(0x10060002),
        Entry<ComMsgGetCfgReply>(0x20060001),
        Entry<ComMsgSetCfgReply>(0x20060002),
        // Storage.
        Entry<ComMsgGetStorage>(0x10070001),
        Entry<ComMsgGetHddSmartInfo>(0x10070002),
        Entry<ComMsgGetStorageReply>(0x20070001),
        Entry<ComMsgGetHddSmartInfoReply>(0x20070002),
        // Recording.
        Entry<ComMsgGetRecType>(0x10080001),
        Entry<ComMsgGetRecCalendar>(0x10080002),
        Entry<ComMsgGetRecTimeline>(0x10080003),
        Entry<ComMsgGetRecEvent>(0x10080004),
        Entry<ComMsgConfirmRecData>(0x1008000B),
        Entry<ComMsgGetRecTypeReply>(0x20080001),
        Entry<ComMsgGetRecCalendarReply>(0x20080002),
        Entry<ComMsgGetRecTimelineReply>(0x20080003),
        Entry<ComMsgGetRecEventReply>(0x20080004),
        Entry<ComMsgGetRecStorageReply>(0x20080005),
        Entry<ComMsgGetRecSizeReply>(0x20080006),
        Entry<ComMsgGetRecDaysReply>(0x20080007),
        Entry<ComMsgGetRecPeriodReply>(0x20080008),
        Entry<ComMsgGetRecModeReply>(0x20080009),
        Entry<ComMsgConfirmRecDataReply>(0x2008000B),
        Entry<ComMsgSetEmgRecReply>(0x2008000C),
        // Network.
        Entry<ComMsgGetRemoteCountReply>(0x200A0001),
        Entry<ComMsgConfirmNetworkPortReply>(0x200A0002),
        // System.
        Entry<ComMsgGetSystemInfo>(0x100B0001),
        Entry<ComMsgGetResource>(0x100B0002),
        Entry<ComMsgGetLogMsg>(0x100B0004),
        Entry<ComMsgGetSystemInfoReply>(0x200B0001),
        Entry<ComMsgGetResourceReply>(0x200B0002),
        Entry<ComMsgGetLogMsgReply>(0x200B0004),
        Entry<ComMsgSetRebootReply>(0x200B0006),
        Entry<ComMsgSetSystemTimeReply>(0x200B0007),
        Entry<ComMsgSetTimeServerSyncReply>(0x200B0008),
        Entry<ComMsgGetCpuStatusReply>(0x200B000D),
        Entry<ComMsgGetMemStatusReply>(0x200B000E),
        Entry<ComMsgGetNicStatusReply>(0x200B000F),
        // Triggers.
        Entry<ComMsgSetTriggerFlags>(0x100C0001),
        Entry<ComMsgSetTriggerFlagsReply>(0x200C0001),
        Entry<ComMsgTriggerDeviceState>(0x300C0066),
        Entry<ComMsgTriggerVideoInName>(0x300C00C8),
        Entry<ComMsgTriggerVideoInType>(0x300C00C9),
        Entry<ComMsgTriggerVideoInState>(0x300C00CA),
        Entry<ComMsgTriggerAudioInName>(0x300C00CE),
        Entry<ComMsgTriggerAlarmInName>(0x300C012C),
        Entry<ComMsgTriggerAlarmInState>(0x300C012D),
        Entry<ComMsgTriggerAlarmOutName>(0x300C012E),
        Entry<ComMsgTriggerAlarmOutState>(0x300C012F),
        Entry<ComMsgTriggerCfg>(0x300C0190),
        Entry<ComMsgTriggerStorage>(0x300C01F5),
        Entry<ComMsgTriggerHddSmart>(0x300C01F6),
        Entry<ComMsgTriggerRecType>(0x300C0258),
        Entry<ComMsgTriggerRecState>(0x300C0259),
        Entry<ComMsgTriggerRecSize>(0x300C025A),
        Entry<ComMsgTriggerRecStorage>(0x300C025B),
        Entry<ComMsgTriggerRemoteCount>(0x300C02BC),
        Entry<ComMsgTriggerResource>(0x300C0320),
        Entry<ComMsgTriggerLogMsg>(0x300C032A),
        Entry<ComMsgTriggerSystemState>(0x300C032B),
        Entry<ComMsgTriggerEvent>(0x300C0384),
        // Media streaming.
        Entry<ComMsgStartStreaming>(0x11000001),
        Entry<ComMsgStopStreaming>(0x11000002),
        Entry<ComMsgStart2wayAudioStreaming>(0x110000C9),
        Entry<ComMsgStop2wayAudioStreaming>(0x110000CA),
        Entry<ComMsgSetLiveStreamingPath>(0x1100012D),
        Entry<ComMsgSetSearchStreamingPath>(0x1100012E),
        Entry<ComMsgStop2wayAudioStreamingReply>(0x210000CA),
        Entry<ComMsgStream>(0x31000064),
        // Management.
        Entry<ComMsgMgntGetLogMsg>(0x1E000005),
        Entry<ComMsgMgntGetLogMsgReply>(0x2E000005),
        Entry<ComMsgMgntRecStartStreaming>(0x3E000006),
        Entry<ComMsgMgntRecStopStreaming>(0x3E000007),
        Entry<ComMsgMgntRecResumeStreaming>(0x3E000008),
        Entry<ComMsgMgntRecPauseStreaming>(0x3E000009),
        Entry<ComMsgMgntSetRecServerResource>(0x3E00000C),
    };
}

// A factory filled by the adapter service, as the window program has it filled.
class RegistryTest : public ::testing::Test {
protected:
    // Create returns 0 on success. Each test gets a fresh factory, filled once.
    void SetUp() override { ASSERT_EQ(0u, service.Create(&factory)); }

    // CreateMsg returns nullptr for an unregistered id. The caller owns any message it creates.
    std::unique_ptr<ComMsg> Make(std::uint32_t id) { return std::unique_ptr<ComMsg>(factory.CreateMsg(id)); }

    // The factory is declared before the service, so the service is destroyed first and the
    // factory outlives it.
    ComMsgFactory factory;
    Vesk::NuvBackendAdapterService service;
};

} // namespace

TEST_F(RegistryTest, EveryIdentifierOfTheTableMakesItsClass) {
    const auto expected = Expected();
    // 105 is 34 requests plus 44 replies plus 27 posts, the counts checked at the end.
    ASSERT_EQ(105u, expected.size());
    std::size_t requests = 0;
    std::size_t replies = 0;
    std::size_t posts = 0;
    for (const Registered& entry : expected) {
        const auto message = Make(entry.id);
        ASSERT_NE(nullptr, message) << std::hex << entry.id;
        // typeid on the dereferenced pointer gives the dynamic class, so a creator that builds the
        // wrong class fails here even if it succeeds.
        EXPECT_EQ(entry.type, std::type_index(typeid(*message))) << std::hex << entry.id;
        const auto* header = dynamic_cast<const Vesk::ComMsgHdr*>(message.get());
        ASSERT_NE(nullptr, header);
        // The header must also carry the requested id, not only be of the right class.
        EXPECT_EQ(entry.id, header->GetMsgHdr()->MsgId) << std::hex << entry.id;
        // For example, 0x200B0001 shifted right by 28 is 2, so it counts as a reply.
        const std::uint32_t kind = entry.id >> 28;
        requests += kind == 1;
        replies += kind == 2;
        posts += kind == 3;
    }
    EXPECT_EQ(34u, requests);
    EXPECT_EQ(44u, replies);
    EXPECT_EQ(27u, posts);
}

TEST_F(RegistryTest, NothingOutsideTheTable) {
    std::set<std::uint32_t> registered;
    for (const Registered& entry : Expected())
        registered.insert(entry.id);
    // Every code of the families the plug-in speaks, in the three kinds.
    const std::uint32_t families[] = {0x001, 0x002, 0x003, 0x004, 0x005, 0x006, 0x007,
                                      0x008, 0x009, 0x00A, 0x00B, 0x00C, 0x100, 0xE00};
    std::size_t made = 0;
    for (std::uint32_t kind = 1; kind <= 3; ++kind)
        for (std::uint32_t family : families)
            for (std::uint32_t code = 0; code < 0x400; ++code) {
                // For example, kind 3, family 0x00C and code 0xC8 give 0x300C00C8, the video-in
                // name post.
                const std::uint32_t id = (kind << 28) | (family << 16) | code;
                const bool expected = registered.count(id) != 0;
                const auto message = Make(id);
                EXPECT_EQ(expected, message != nullptr) << std::hex << id;
                made += message != nullptr;
            }
    // Every code in the table is below 0x400, so each entry is reached exactly once and the count
    // must equal the table size.
    EXPECT_EQ(105u, made);
    // Among them the notifications the store can report but no client of this plug-in receives.
    for (std::uint32_t id : {0x300C0064u, 0x300C0065u, 0x300C00CBu, 0x300C00CCu, 0x300C00CDu, 0x300C00D0u, 0x300C00D1u,
                             0x300C00D3u, 0x300C0321u, 0x10020001u})
        EXPECT_EQ(nullptr, Make(id)) << std::hex << id;
}

// A ComMsgLogin creator is registered for MsgIdStream before the service's Create runs. It still
// builds ComMsgLogin afterwards, while ids the owner did not register, such as MsgIdTriggerEvent,
// get the service's classes.
TEST_F(RegistryTest, AnEarlierCreatorStays) {
    // A factory whose owner registered its own class for an identifier keeps it.
    ComMsgFactory own;
    own.AddMsgCreator(Vesk::MsgIdStream, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgLogin>());
    Vesk::NuvBackendAdapterService second;
    ASSERT_EQ(0u, second.Create(&own));
    std::unique_ptr<ComMsg> message(own.CreateMsg(Vesk::MsgIdStream));
    EXPECT_NE(nullptr, dynamic_cast<Vesk::ComMsgLogin*>(message.get()));
    std::unique_ptr<ComMsg> event(own.CreateMsg(Vesk::MsgIdTriggerEvent));
    EXPECT_NE(nullptr, dynamic_cast<Vesk::ComMsgTriggerEvent*>(event.get()));
}

// The adapter service's own lifecycle.
TEST(NuvBackendAdapterServiceTest, AGivenFactoryOutlivesTheService) {
    // The service is destroyed twice and then leaves scope. Creators it registered must still
    // build their classes in the caller's factory.
    ComMsgFactory factory;
    {
        Vesk::NuvBackendAdapterService service;
        ASSERT_EQ(0u, service.Create(&factory));
        service.Destroy();
        service.Destroy(); // twice is harmless
    }
    // GetResourceReply is one of the table's replies. Building it after the service is gone shows
    // the factory can still make it.
    std::unique_ptr<ComMsg> message(factory.CreateMsg(Vesk::MsgIdGetResourceReply));
    EXPECT_NE(nullptr, dynamic_cast<Vesk::ComMsgGetResourceReply*>(message.get()));
}

// With nullptr, Create uses a factory of the service's own. A second Create after Destroy must
// also return 0.
TEST(NuvBackendAdapterServiceTest, WithoutAFactoryItMakesAndFreesItsOwn) {
    // Nothing to see but the sanitizer's silence: the service's own factory and creators are freed.
    Vesk::NuvBackendAdapterService service;
    EXPECT_EQ(0u, service.Create(nullptr));
    service.Destroy();
    EXPECT_EQ(0u, service.Create(nullptr));
}

namespace {

// A session observer that keeps what it is handed.
class SessionObserver : public Vesk::NuvBackendAdapterServiceObserver {
public:
    // Each callback is recorded, so the test can check which session's observer was reached and
    // how often.
    void OnConnected(Vesk::NuvBackendAdapterService&, const unsigned long long& id) override {
        connected.push_back(id);
    }
    void OnDisconnected(Vesk::NuvBackendAdapterService&, const unsigned long long& id, Vesk::Result result) override {
        disconnected.emplace_back(id, result);
    }
    void OnPreMarshal(Vesk::NuvBackendAdapterService&, const unsigned long long&, ComMsg*) override { ++marshals; }
    void OnPreUnmarshal(Vesk::NuvBackendAdapterService&, const unsigned long long&, ComMsg*) override { ++unmarshals; }
    // Takes ownership of each received message and frees it when the observer is destroyed.
    void OnRecvMsg(Vesk::NuvBackendAdapterService&, const unsigned long long&, ComMsg* message) override {
        received.emplace_back(message);
    }

    std::vector<unsigned long long> connected;
    std::vector<std::pair<unsigned long long, Vesk::Result>> disconnected;
    int marshals = 0;
    int unmarshals = 0;
    std::vector<std::unique_ptr<ComMsg>> received;
};

} // namespace

TEST(NuvBackendAdapterServiceTest, CallbacksReachTheSessionsObserver) {
    ComMsgFactory factory;
    Vesk::NuvBackendAdapterService service;
    ASSERT_EQ(0u, service.Create(&factory));
    Vesk::ComService* none = nullptr;
    // CreateComService fills the pointer passed by reference. Here the ComService is only passed
    // as an argument to the service's callbacks.
    ASSERT_EQ(0u, Vesk::CreateComService(none));
    std::unique_ptr<Vesk::ComService> comService(none);
    SessionObserver first;
    SessionObserver other;
    service.AddObserver(7, &first);
    service.AddObserver(7, &other); // the first entry stays
    EXPECT_EQ(&first, service.FindObserver(7));
    EXPECT_EQ(nullptr, service.FindObserver(8));

    // Session 7 has an observer, while session 8 has none, so only the first connect is recorded.
    service.OnConnected(*comService, 7);
    service.OnDisconnected(*comService, 7, 1010);
    service.OnConnected(*comService, 8); // no observer: nothing
    // A null message and a null marshal message both return 104 and reach no observer. As a
    // result, received and marshals count only the later calls made with a real message.
    EXPECT_EQ(104u, service.OnRecvPacket(*comService, 7, static_cast<ComMsg*>(nullptr)));
    EXPECT_EQ(104u, service.OnPreMarshal(*comService, 7, nullptr));
    // The observer of session 7 takes this message. Session 9 has no observer.
    EXPECT_EQ(0u, service.OnRecvPacket(*comService, 7, factory.CreateMsg(Vesk::MsgIdLogin)));
    // Without an observer the message is freed here.
    EXPECT_EQ(0u, service.OnRecvPacket(*comService, 9, factory.CreateMsg(Vesk::MsgIdLogin)));
    Vesk::ComMsgLogin login;
    EXPECT_EQ(0u, service.OnPreMarshal(*comService, 7, &login));
    EXPECT_EQ(0u, service.OnPreUnmarshal(*comService, 7, &login));
    // Arrays handed back are freed by the service.
    EXPECT_EQ(0u, service.OnSendedPacket(*comService, 7, new unsigned char[16], 16, 16));
    EXPECT_EQ(0u, service.OnGiveBackPacket(*comService, 7, new unsigned char[16], 16, 0));
    // A null array of length 0 is also accepted and returns 0.
    EXPECT_EQ(0u, service.OnGiveBackPacket(*comService, 7, nullptr, 0, 0));

    // first sees only session 7's callbacks. other was refused as a duplicate for session 7, so it
    // receives nothing.
    EXPECT_EQ(std::vector<unsigned long long>{7}, first.connected);
    ASSERT_EQ(1u, first.disconnected.size());
    EXPECT_EQ(1010u, first.disconnected[0].second);
    EXPECT_EQ(1u, first.received.size());
    EXPECT_EQ(1, first.marshals);
    EXPECT_EQ(1, first.unmarshals);
    EXPECT_TRUE(other.connected.empty());

    // After removal, lookups for session 7 find no observer.
    service.RemoveObserver(7);
    EXPECT_EQ(nullptr, service.FindObserver(7));
}
