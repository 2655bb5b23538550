// The recorder's description through the plug-in: its resource tree, channel names and states, system information,
// configuration and trigger flags.

#include "AdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"

#include <map>
#include <set>

namespace {

using namespace AdapterTest;

// Uses the fixture as it is: four cameras named CAM 1 to CAM 4, with the resource reply and the
// camera ids the fixture keeps.
class DeviceEndToEnd : public AdapterFixture {};

TEST_F(DeviceEndToEnd, ResourceReplyHoldsTheRecorderWithItsCamerasInChannelOrder) {
    // resources is the resource reply the fixture holds; its first server entry is read as a
    // management server, and the cast of ServerRecord below depends on the Kind checked here.
    const Vesk::ResourceServer& holder = *resources->Servers.front();
    EXPECT_EQ(holder.Kind, Vesk::ResourceServer::KindMgntServer);
    const auto& server = *static_cast<const Vesk::ResourceMgntServer*>(holder.ServerRecord);
    // The server entry carries no id, while the device below gets a fresh, non-empty one.
    EXPECT_EQ(server.Id, Vesk::GuidNone);
    EXPECT_EQ(server.Address, kHost);
    // The port comes back as the decimal text of the simulator's HTTP port, not as a number.
    EXPECT_EQ(server.Port, std::to_string(sim.HttpPort()));
    // The store holds cameras only, so no audio input is linked to any of them.
    EXPECT_TRUE(server.AvLink.empty());

    const Vesk::ResourceDevice& device = *server.Devices.front();
    EXPECT_NE(device.Id, Vesk::GuidNone);
    EXPECT_EQ(device.Type, 321u);
    EXPECT_EQ(device.State, 4u);
    EXPECT_EQ(device.Address, kHost);
    EXPECT_EQ(device.UserId, kUser);
    ASSERT_EQ(device.VideoIns.size(), 4u);
    // channel is pre-incremented, so the first camera in the list must be CAM 1 and the fourth CAM
    // 4: list order is channel order.
    int channel = 0;
    std::set<Vesk::Guid> distinct;
    for (const Vesk::ResourceVideoIn* videoIn : device.VideoIns) {
        EXPECT_EQ(videoIn->Name, "CAM " + std::to_string(++channel));
        EXPECT_EQ(videoIn->Type, 1u);
        EXPECT_EQ(videoIn->State, 0u);
        EXPECT_NE(videoIn->Id, Vesk::GuidNone);
        distinct.insert(videoIn->Id);
    }
    // Four distinct ids: no two channels share one.
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_TRUE(device.AudioIns.empty() && device.AlarmOuts.empty() && device.VideoOuts.empty());
}

TEST_F(DeviceEndToEnd, ManyCamerasListOnlyTheSixteenTheRecorderNumbers) {
    // Twenty cameras, CH0 to CH19, more than the sixteen the plug-in lists.
    sim.Update([](VeskSim::SimRecorderState& state) {
        state.cameras.clear();
        for (int i = 0; i < 20; ++i)
            state.cameras.push_back({"CH" + std::to_string(i), false, 0, true, false, false});
    });
    // Reconnects so the plug-in reads the changed camera list before the resource request; the
    // first connection saw only four cameras.
    adapter->Disconnect();
    ASSERT_EQ(adapter->Connect(service.get(), kHost, std::to_string(sim.HttpPort()), kUser, kPassword), kOk);
    ASSERT_TRUE(observer.WaitForAuthentication(2));
    Send(Vesk::ComMsgGetResource());
    auto reply = observer.TakeAs<Vesk::ComMsgGetResourceReply>(Vesk::MsgIdGetResourceReply);
    ASSERT_NE(reply, nullptr);
    const auto& server = *static_cast<const Vesk::ResourceMgntServer*>(reply->Servers.front()->ServerRecord);
    const auto& cameras = server.Devices.front()->VideoIns;
    // Only the first sixteen are kept, in order: CH0 first, CH15 last, and CH16 to CH19 left out.
    ASSERT_EQ(cameras.size(), 16u);
    EXPECT_EQ(cameras.front()->Name, "CH0");
    EXPECT_EQ(cameras.back()->Name, "CH15");
}

TEST_F(DeviceEndToEnd, NameAndStateGettersAnswerFromTheStore) {
    Vesk::ComMsgGetVideoInName all;
    all.All = 1;
    Send(all);
    auto names = observer.TakeAs<Vesk::ComMsgGetVideoInNameReply>(Vesk::MsgIdGetVideoInNameReply);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->Names.size(), 4u);
    // Names are keyed by camera id, so videoIns[2] maps to the third camera's name.
    EXPECT_EQ(names->Names.at(videoIns[2]), "CAM 3");

    // Only the identifiers the store knows.
    Vesk::ComMsgGetVideoInName some;
    // One known and one unknown id: the unknown one is left out of the map, not answered with an
    // empty name.
    some.Ids = {videoIns[1], NewId()};
    Send(some);
    names = observer.TakeAs<Vesk::ComMsgGetVideoInNameReply>(Vesk::MsgIdGetVideoInNameReply);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->Names.size(), 1u);
    EXPECT_EQ(names->Names.at(videoIns[1]), "CAM 2");

    Vesk::ComMsgGetVideoInName unknown;
    unknown.Ids = {NewId()};
    Send(unknown);
    names = observer.TakeAs<Vesk::ComMsgGetVideoInNameReply>(Vesk::MsgIdGetVideoInNameReply);
    ASSERT_NE(names, nullptr);
    // With only an unknown id the reply still comes, holding an empty map.
    EXPECT_TRUE(names->Names.empty());

    Vesk::ComMsgGetVideoInState states;
    states.All = 1;
    Send(states);
    auto stateReply = observer.TakeAs<Vesk::ComMsgGetVideoInStateReply>(Vesk::MsgIdGetVideoInStateReply);
    ASSERT_NE(stateReply, nullptr);
    // All set to 1 gives one state per camera, four in all.
    EXPECT_EQ(stateReply->States.size(), 4u);
}

TEST_F(DeviceEndToEnd, SystemInformationNamesTheVendorAndTheRecorder) {
    Send(Vesk::ComMsgGetSystemInfo());
    auto reply = observer.TakeAs<Vesk::ComMsgGetSystemInfoReply>(Vesk::MsgIdGetSystemInfoReply);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Vendor, "Nuv Security");
    EXPECT_EQ(reply->ModelName, "321.2.05");
    EXPECT_EQ(reply->SystemName, "Velmora Sim");
    // SystemSpec is sent empty.
    EXPECT_EQ(reply->SystemSpec, "");
}

TEST_F(DeviceEndToEnd, ConfigurationRenamesACameraWithOneNotification) {
    // The recorder calls the camera so too, so the camera poll changes nothing afterwards.
    sim.Update([](VeskSim::SimRecorderState& state) { state.cameras[2].title = "Gate"; });
    // Sends one SetCfg whose video-in record names videoIns[2] Gate and checks its reply; an
    // ASSERT inside this lambda leaves only the lambda, so the test goes on after a failed check
    // there.
    auto rename = [&] {
        Vesk::ComMsgSetCfg request;
        auto* record = new Vesk::CfgResourceVideoInData;
        request.CfgDataList.push_back(record);
        record->VideoIns[videoIns[2]].Name = "Gate";
        Send(request);
        auto reply = observer.Take(Vesk::MsgIdSetCfgReply);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Result, kOk);
    };
    rename();
    // The first rename yields exactly one name notification, listing just the renamed camera.
    auto notice = observer.TakeAs<Vesk::ComMsgTriggerVideoInName>(Vesk::MsgIdTriggerVideoInName);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Names, (std::map<Vesk::Guid, std::string>{{videoIns[2], "Gate"}}));

    // The same name again is no change.
    rename();
    // The repeated rename sends no further notification.
    EXPECT_FALSE(observer.Has(Vesk::MsgIdTriggerVideoInName));

    Vesk::ComMsgGetVideoInName names;
    names.Ids = {videoIns[2]};
    Send(names);
    auto reply = observer.TakeAs<Vesk::ComMsgGetVideoInNameReply>(Vesk::MsgIdGetVideoInNameReply);
    ASSERT_NE(reply, nullptr);
    // A later name request answers with the new name from the store.
    EXPECT_EQ(reply->Names.at(videoIns[2]), "Gate");
}

TEST_F(DeviceEndToEnd, TriggerFlagsAreAcknowledged) {
    Vesk::ComMsgSetTriggerFlags request;
    // Flags for all triggers at once; the test checks only that they are acknowledged.
    request.AllFlags = 1;
    Send(request);
    auto reply = observer.Take(Vesk::MsgIdSetTriggerFlagsReply);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
}

TEST_F(DeviceEndToEnd, ManagementResourceReplacesTheChannelsWithNumbersByPosition) {
    Vesk::ComMsgMgntSetRecServerResource resource;
    resource.DeviceId = NewId();
    // Only two cameras, in reversed order: the reply lists videoIns[3] at position 0 and
    // videoIns[0] at position 1, and the other two cameras drop out.
    resource.VideoInIds = {videoIns[3], videoIns[0]};
    const Vesk::Guid audioIn0 = NewId();
    // One audio input and two outputs, numbered by position just as the cameras are.
    resource.AudioInIds = {audioIn0};
    const Vesk::Guid alarmOut0 = NewId();
    const Vesk::Guid alarmOut1 = NewId();
    resource.AlarmOutIds = {alarmOut0, alarmOut1};
    Send(resource);

    Send(Vesk::ComMsgGetResource());
    auto reply = observer.TakeAs<Vesk::ComMsgGetResourceReply>(Vesk::MsgIdGetResourceReply);
    ASSERT_NE(reply, nullptr);
    const auto& server = *static_cast<const Vesk::ResourceMgntServer*>(reply->Servers.front()->ServerRecord);
    const auto& device = *server.Devices.front();
    // The device takes the id given in the resource message in place of the one it had before.
    EXPECT_EQ(device.Id, resource.DeviceId);
    ASSERT_EQ(device.VideoIns.size(), 2u);
    EXPECT_EQ(device.VideoIns.front()->Id, videoIns[3]);
    EXPECT_EQ(device.VideoIns.back()->Id, videoIns[0]);
    ASSERT_EQ(device.AlarmOuts.size(), 2u);
    EXPECT_EQ(device.AlarmOuts.front()->Id, alarmOut0);
    // The camera and the audio input of channel 0 belong together.
    ASSERT_EQ(device.AudioIns.size(), 1u);
    // videoIns[3], first in the list, now holds channel 0, so it alone is linked to audioIn0 and
    // videoIns[0] has no audio.
    EXPECT_EQ(server.AvLink, (std::map<Vesk::Guid, std::set<Vesk::Guid>>{{videoIns[3], {audioIn0}}}));

    Vesk::ComMsgGetAlarmOutStatus status;
    status.All = 1;
    Send(status);
    auto states = observer.TakeAs<Vesk::ComMsgGetAlarmOutStatusReply>(Vesk::MsgIdGetAlarmOutStatusReply);
    ASSERT_NE(states, nullptr);
    // The status of all outputs answers for the two outputs just entered.
    EXPECT_EQ(states->States.size(), 2u);
}

} // namespace
