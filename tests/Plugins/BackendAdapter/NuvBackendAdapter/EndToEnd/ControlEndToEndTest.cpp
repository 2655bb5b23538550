// Acting on the recorder through the plug-in (PTZ cameras, alarm outputs), and the requests it does not serve.

#include "AdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgProtocolNetwork.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"

#include <array>
#include <functional>
#include <memory>

namespace {

using namespace AdapterTest;
using PtzCommand = VeskSim::SimRecorderState::PtzCommand;

// Engine PTZ codes.
constexpr int kPanLeft = 0x101;
// Has no recorder counterpart: the first test shows the plug-in drops this action from a request
// and still sends the actions around it.
constexpr int kSpeedUp = 0x200;
constexpr int kPresetSet = 0x600;
constexpr int kPresetMove = 0x602;
// Recorder commands.
constexpr int kDvrPanLeft = 0;
// Preset commands keep the client's preset number as parameter 1, so a preset move to 5 is taken
// as {channel, kDvrPresetMove, 5, 0}.
constexpr int kDvrPresetSet = 15;
constexpr int kDvrPresetMove = 17;

// A taken command as {channel, command, parameter 1, parameter 2}.
using Taken = std::array<int, 4>;

// Each helper sends one request and takes its reply by message id, or reads back what the
// simulator recorded, so a test can compare whole vectors instead of single fields.
class ControlEndToEnd : public AdapterFixture {
protected:
    // Overrides the fixture's hook on the simulator state; clearing the PTZ flag of the fourth
    // camera is what makes the recorder refuse the last request of the second test.
    void Adjust(VeskSim::SimRecorderState& state) override {
        // The fourth camera has no PTZ head.
        state.cameras[3].ptz = false;
    }

    // Packs all actions into one PTZ record for one camera, in the given order, and returns the
    // reply taken by its message id; every caller checks it for null before reading it.
    std::unique_ptr<Vesk::ComMsgHdr> Steer(const Vesk::Guid& camera, const std::vector<std::pair<int, int>>& actions) {
        Vesk::ComMsgSetPtzControl request;
        // The request's list holds the pointer itself, so fields set after the push_back still
        // reach the request that is sent.
        auto* record = new Vesk::MsgBodyPtzControl;
        request.PtzControls.push_back(record);
        record->VideoInId = camera;
        for (const auto& [command, value] : actions)
            record->Actions.push_back(Vesk::MsgBodyPtzAction{command, value});
        Send(request);
        return observer.Take(Vesk::MsgIdSetPtzControlReply);
    }

    // Copies each PTZ command the simulator took, in the order it holds them, into a Taken array,
    // so one equality checks the whole sequence; an empty vector means nothing moved.
    std::vector<Taken> PtzTaken() const {
        std::vector<Taken> taken;
        for (const PtzCommand& c : sim.State().ptzCommands)
            taken.push_back({c.channel, c.cmd, c.param1, c.param2});
        return taken;
    }

    // Gives the store four alarm outputs, numbered by position, as a managing client does.
    void EnterAlarmOutputs() {
        // Lists every known camera as well, so the store keeps its cameras while gaining outputs;
        // the four new ids are appended to alarmOuts, so alarmOuts[2] is output 2, and a second
        // call would append four more.
        Vesk::ComMsgMgntSetRecServerResource resource;
        resource.DeviceId = NewId();
        resource.VideoInIds.assign(videoIns.begin(), videoIns.end());
        for (int i = 0; i < 4; ++i)
            alarmOuts.push_back(NewId());
        resource.AlarmOutIds.assign(alarmOuts.begin(), alarmOuts.end());
        // No reply is taken here; the tests read only the replies of the later requests.
        Send(resource);
    }

    // Each map entry pairs an output id with an action: in these tests 2 switches an output on, 1
    // switches it off and 3 is not carried out; control and all serve the all-outputs case, sent
    // with an empty map.
    std::unique_ptr<Vesk::ComMsgHdr> Switch(const std::map<Vesk::Guid, unsigned short>& outputs,
                                            unsigned short control = 0, int all = 0) {
        Vesk::ComMsgSetAlarmOutControl request;
        request.Controls = outputs;
        request.Control = control;
        request.All = all;
        Send(request);
        return observer.Take(Vesk::MsgIdSetAlarmOutControlReply);
    }

    // The simulator's output states by position, so index 2 is alarmOuts[2].
    std::vector<bool> Outputs() const { return sim.State().alarmOutputs; }

    std::vector<Vesk::Guid> alarmOuts;
};

// Camera videoIns[2] is channel 2 on the recorder; the preset numbers 5 and 3 reach the recorder
// unchanged as parameter 1, and the actions keep their order.
TEST_F(ControlEndToEnd, PtzCommandsSteerTheCameraAndPresetsKeepTheirNumbers) {
    auto reply = Steer(videoIns[2], {{kPanLeft, 0}, {kSpeedUp, 0}, {kPresetMove, 5}, {kPresetSet, 3}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    // The speed command has no recorder command and is passed over.
    const std::vector<Taken> expected = {{2, kDvrPanLeft, 0, 0}, {2, kDvrPresetMove, 5, 0}, {2, kDvrPresetSet, 3, 0}};
    EXPECT_EQ(PtzTaken(), expected);
}

TEST_F(ControlEndToEnd, PtzForACameraTheRecorderDoesNotHaveSteersNothing) {
    // A fresh id and GuidNone both fail with kInvalidArgument before the recorder is asked;
    // GuidNone must not fall back to channel 0.
    for (const Vesk::Guid& camera : {NewId(), Vesk::GuidNone}) {
        auto reply = Steer(camera, {{kPanLeft, 0}});
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Result, kInvalidArgument);
    }
    EXPECT_TRUE(PtzTaken().empty()) << "channel 0 moved in place of an unknown camera";

    // The recorder's refusal reaches the client.
    auto reply = Steer(videoIns[3], {{kPanLeft, 0}});
    ASSERT_NE(reply, nullptr);
    // kRefused rather than kOk because Adjust cleared the PTZ flag of this camera.
    EXPECT_EQ(reply->Result, kRefused);
}

TEST_F(ControlEndToEnd, AlarmOutputsSwitchOnTheRecorder) {
    EnterAlarmOutputs();
    auto reply = Switch({{alarmOuts[2], 2}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    // Action 2 on alarmOuts[2] sets only position 2.
    EXPECT_EQ(Outputs(), (std::vector<bool>{false, false, true, false}));

    reply = Switch({{alarmOuts[2], 1}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    // Action 1 on the same output clears it again, so all four are off.
    EXPECT_EQ(Outputs(), (std::vector<bool>(4, false)));

    // An action this recorder has not, and an output it does not have: nothing switches, the reply says why.
    reply = Switch({{alarmOuts[1], 3}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kNotCarriedOut);
    reply = Switch({{NewId(), 2}});
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kInvalidArgument);
    // Neither failed request changed any output.
    EXPECT_EQ(Outputs(), (std::vector<bool>(4, false)));

    // All outputs at once.
    reply = Switch({}, 2, 1);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    EXPECT_EQ(Outputs(), (std::vector<bool>(4, true)));
}

TEST_F(ControlEndToEnd, RequestsTheRecorderDoesNotServeAreAnsweredWithoutAskingIt) {
    // Recorder API calls made so far; the last check compares against this count, so none of the
    // requests below may reach the recorder.
    const std::size_t asked = ApisAsked().size();
    struct Case {
        const char* name;
        // One factory per case, since each request has its own type; the result is sent through
        // its ComMsg base.
        std::function<std::unique_ptr<Vesk::ComMsg>()> make;
        unsigned int replyId;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"video-input status", [] { return std::make_unique<Vesk::ComMsgGetVideoInStatus>(); },
         Vesk::MsgIdGetVideoInStatusReply, kNotCarriedOut},
        {"alarm-input control", [] { return std::make_unique<Vesk::ComMsgSetAlarmInControl>(); },
         Vesk::MsgIdSetAlarmInControlReply, kNotCarriedOut},
        {"storage", [] { return std::make_unique<Vesk::ComMsgGetStorage>(); }, Vesk::MsgIdGetStorageReply,
         kNotCarriedOut},
        {"recorded-data check", [] { return std::make_unique<Vesk::ComMsgConfirmRecData>(); },
         Vesk::MsgIdConfirmRecDataReply, kNotCarriedOut},
        // Answered as constructed.
        {"configuration", [] { return std::make_unique<Vesk::ComMsgGetCfg>(); }, Vesk::MsgIdGetCfgReply, kOk},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Vesk::ComMsg> request = c.make();
        Send(*request);
        // Each case waits for its own reply id, so a missing reply shows as null instead of as
        // another case's answer.
        auto reply = observer.Take(c.replyId);
        ASSERT_NE(reply, nullptr) << c.name;
        EXPECT_EQ(reply->Result, c.result) << c.name;
    }

    // Requests the plug-in's registry has no class for are dropped as they are sent: the answer to the request after
    // them comes alone.
    // Disk health is accepted and not answered.
    Send(Vesk::ComMsgGetHddSmartInfo());
    Send(Vesk::ComMsgGetRecStorage());
    Send(Vesk::ComMsgGetRecSize());
    Send(Vesk::ComMsgGetRecDays());
    Send(Vesk::ComMsgGetRecPeriod());
    Send(Vesk::ComMsgGetRecMode());
    Send(Vesk::ComMsgConfirmNetworkPort());
    Vesk::ComMsgGetVideoInName names;
    names.All = 1;
    Send(names);
    // The names reply is taken first, then the loop checks that none of the six replies exists;
    // the disk-health request has no reply id among them.
    ASSERT_NE(observer.Take(Vesk::MsgIdGetVideoInNameReply), nullptr);
    for (unsigned int id :
         {Vesk::MsgIdGetRecStorageReply, Vesk::MsgIdGetRecSizeReply, Vesk::MsgIdGetRecDaysReply,
          Vesk::MsgIdGetRecPeriodReply, Vesk::MsgIdGetRecModeReply, Vesk::MsgIdConfirmNetworkPortReply})
        EXPECT_FALSE(observer.Has(id)) << std::hex << id;
    // An unchanged count shows that neither the answered cases nor the dropped requests asked the
    // recorder anything.
    EXPECT_EQ(ApisAsked().size(), asked);
}

} // namespace
