/*
 * Tests the alarm input and output messages and the serial port reply. The name and status
 * messages go through the shared family checks. The control messages are tested in both their all
 * form and their per-id form. The port reply is a map of port records keyed by port number. The
 * reading cases show three rules: states and controls keep only their low 16 bits, a later
 * duplicate replaces an earlier one, and a missing id or number falls back to GuidNone or 0.
 */
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"

#include "tests/Frameworks/Common/FamilyChecks.h"
#include "tests/Frameworks/Common/MsgRoundTrip.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using VeskTest::CheckAllOrIdsRequest;
using VeskTest::CheckIdValueReply;
using VeskTest::IdText;
using VeskTest::MakeId;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

TEST(IoRequests, WriteReadAndRoundTripByTheirElementNames) {
    CheckAllOrIdsRequest<ComMsgGetAlarmInName>(0x10040002, "GetAlarmInName", "AllAlarmIns", "AlarmIn");
    CheckAllOrIdsRequest<ComMsgGetAlarmOutName>(0x10040003, "GetAlarmOutName", "AllAlarmOuts", "AlarmOut");
    CheckAllOrIdsRequest<ComMsgGetAlarmInStatus>(0x10040004, "GetAlarmInStatus", "AllAlarmIns", "AlarmIn");
    CheckAllOrIdsRequest<ComMsgGetAlarmOutStatus>(0x10040005, "GetAlarmOutStatus", "AllAlarmOuts", "AlarmOut");
}

TEST(IoReplies, WriteReadAndRoundTripByTheirElementNames) {
    CheckIdValueReply<ComMsgGetAlarmInNameReply>(0x20040002, "GetAlarmInNameReply", "AlarmIn", "Name",
                                                 &MsgBodyGetAlarmInNameReply::Names, std::string("Door"), "Door",
                                                 std::string("Window"));
    CheckIdValueReply<ComMsgGetAlarmOutNameReply>(0x20040003, "GetAlarmOutNameReply", "AlarmOut", "Name",
                                                  &MsgBodyGetAlarmOutNameReply::Names, std::string("Siren"), "Siren",
                                                  std::string("Light"));
    // 65535 is the largest 16-bit state and is written unchanged.
    CheckIdValueReply<ComMsgGetAlarmInStatusReply>(
        0x20040004, "GetAlarmInStatusReply", "AlarmIn", "State", &MsgBodyGetAlarmInStatusReply::States,
        static_cast<unsigned short>(65535), "65535", static_cast<unsigned short>(1));
    CheckIdValueReply<ComMsgGetAlarmOutStatusReply>(
        0x20040005, "GetAlarmOutStatusReply", "AlarmOut", "State", &MsgBodyGetAlarmOutStatusReply::States,
        static_cast<unsigned short>(2), "2", static_cast<unsigned short>(0));
}

TEST(IoReplies, StatesKeepTheirLow16Bits) {
    ComMsgGetAlarmInStatusReply alarm;
    EXPECT_EQ(ReadContent(alarm, "<GetAlarmInStatusReply><AlarmIn Id=\"" + IdText(1) +
                                     "\" State=\"70000\"/></GetAlarmInStatusReply>"),
              0u);
    // 70000 does not fit in 16 bits, and 70000 - 65536 = 4464.
    EXPECT_EQ(alarm.States[MakeId(1)], 4464);
}

TEST(IoControls, AllFormWinsOnWritingAndBothFormsAreRead) {
    ComMsgSetAlarmOutControl control;
    EXPECT_EQ(control.MsgId, 0x10040007u);
    control.All = 1;
    control.Control = 2;
    // With All set, this per-id control is not written, so the round trip returns an empty map.
    control.Controls[MakeId(1)] = 1;
    EXPECT_EQ(ProtocolContent(control), "<SetAlarmOutControl><AllAlarmOuts Control=\"2\"/></SetAlarmOutControl>");
    auto back = RoundTrip(control);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->All, 1);
    EXPECT_EQ(back->Control, 2);
    EXPECT_TRUE(back->Controls.empty());

    control.All = 0;
    // 65535 is written as an unsigned number, and both ids come out in map order.
    control.Controls[MakeId(2)] = 65535;
    EXPECT_EQ(ProtocolContent(control), "<SetAlarmOutControl><AlarmOut Id=\"" + IdText(1) +
                                            "\" Control=\"1\"/><AlarmOut Id=\"" + IdText(2) +
                                            "\" Control=\"65535\"/></SetAlarmOutControl>");
    back = RoundTrip(control);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->All, 0);
    EXPECT_EQ(back->Controls, control.Controls);

    ComMsgSetAlarmOutControl read;
    // Reading takes the all element and every per-id element together. The control 70000 keeps
    // 4464, and the AlarmOut without an Id lands under GuidNone.
    EXPECT_EQ(ReadContent(read, "<SetAlarmOutControl><AllAlarmOuts Control=\"2\"/><AlarmOut Id=\"" + IdText(1) +
                                    "\" Control=\"70000\"/><AlarmOut Id=\"" + IdText(2) +
                                    "\" Control=\"1\"/><AlarmOut Control=\"3\"/></SetAlarmOutControl>"),
              0u);
    EXPECT_EQ(read.All, 1);
    EXPECT_EQ(read.Control, 2);
    EXPECT_EQ(read.Controls, (std::map<Guid, unsigned short>{{MakeId(1), 4464}, {MakeId(2), 1}, {GuidNone, 3}}));

    ComMsgSetAlarmInControl in;
    EXPECT_EQ(in.MsgId, 0x10040006u);
    in.Control = 5;
    // Control starts at 5 so the test can show that an all element without a Control attribute
    // leaves the field unchanged.
    EXPECT_EQ(ReadContent(in, "<SetAlarmInControl><AllAlarmIns/></SetAlarmInControl>"), 0u);
    EXPECT_EQ(in.All, 1);
    EXPECT_EQ(in.Control, 5) << "an all element without Control leaves it";
    // An input control message refuses an output control body by returning 1.
    EXPECT_EQ(ReadContent(in, "<SetAlarmOutControl/>"), 1u);
}

TEST(ComMsgGetComPortReply, PortsInNumberOrderAndOneRecordPerNumber) {
    ComMsgGetComPortReply reply;
    EXPECT_EQ(reply.MsgId, 0x20040001u);
    // Port 3 is added before port 1, yet the text is written in number order because Ports is
    // keyed by number.
    for (unsigned long number : {3UL, 1UL}) {
        auto* port = new MsgBodyComPort;
        port->PortNumber = number;
        // A negative UsbDevice is written as "-1" and read back unchanged.
        port->UsbDevice = -1;
        port->PortName = "/dev/ttyS" + std::to_string(number);
        port->FriendlyName = "Port " + std::to_string(number);
        port->PortDesc = "RS-485";
        reply.Ports[number] = port;
    }
    EXPECT_EQ(ProtocolContent(reply),
              "<GetComPortReply><COM PortNumber=\"1\" UsbDevice=\"-1\" PortName=\"/dev/ttyS1\" FriendlyName=\"Port 1\" "
              "PortDesc=\"RS-485\"/><COM PortNumber=\"3\" UsbDevice=\"-1\" PortName=\"/dev/ttyS3\" "
              "FriendlyName=\"Port 3\" PortDesc=\"RS-485\"/></GetComPortReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Ports.size(), 2u);
    EXPECT_EQ(back->Ports[3]->PortName, "/dev/ttyS3");
    EXPECT_EQ(back->Ports[3]->UsbDevice, -1);

    // The later element of a number replaces the record (the first is freed); no number means 0.
    ComMsgGetComPortReply read;
    // The <Other/> element is passed over and the body still reads with 0.
    EXPECT_EQ(ReadContent(read, "<GetComPortReply><COM PortNumber=\"2\" PortName=\"a\"/><COM PortNumber=\"2\" "
                                "PortName=\"b\"/><COM PortName=\"c\"/><Other/></GetComPortReply>"),
              0u);
    ASSERT_EQ(read.Ports.size(), 2u);
    EXPECT_EQ(read.Ports[2]->PortName, "b");
    EXPECT_EQ(read.Ports[0]->PortName, "c");
}

TEST(IoHeaderOnly, MessagesAreTheHeaderAlone) {
    const std::pair<unsigned int, VeskTest::Bytes> cases[] = {
        {0x10040001, VeskTest::MarshalToBytes(ComMsgGetComPort())},
        {0x20040006, VeskTest::MarshalToBytes(ComMsgSetAlarmInControlReply())},
        {0x20040007, VeskTest::MarshalToBytes(ComMsgSetAlarmOutControlReply())},
    };
    for (const auto& [id, wire] : cases) {
        ASSERT_EQ(wire.size(), 24u) << std::hex << id;
        EXPECT_EQ(wire[5], 1);
        // Bytes 8 to 11 hold the message id, most significant byte first.
        EXPECT_EQ((wire[8] << 24) | (wire[9] << 16) | (wire[10] << 8) | wire[11], static_cast<int>(id));
    }
}

} // namespace
