/*
 * Tests the network messages (port checks, remote count, device discovery) by comparing their XML
 * bodies with literal text, reading them back through the round-trip helpers, and checking the
 * wire bytes of the messages that have no body. The tests fix how booleans are spelled and read,
 * that most single-record replies read only their first child while the port request reads every
 * child, and that wide counts travel as their low 32 bits. Device lists hold raw pointers that are
 * pushed in by the test and appended to on reading.
 */
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgProtocolNetwork.h"

#include "tests/Frameworks/Common/MsgRoundTrip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

TEST(ComMsgConfirmNetworkPortReply, PortAndAvailabilityComeBack) {
    ComMsgConfirmNetworkPortReply reply;
    EXPECT_EQ(reply.MsgId, 0x200A0002u);
    reply.PortNumber = 8080;
    reply.Available = 1;
    // Available is written as the word true or false, not as a digit.
    EXPECT_EQ(
        ProtocolContent(reply),
        "<ConfirmNetworkPortReply><NetworkPort PortNumber=\"8080\" Available=\"true\"/></ConfirmNetworkPortReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PortNumber, 8080u);
    EXPECT_EQ(back->Available, 1);
    reply.Available = 0;
    EXPECT_NE(ProtocolContent(reply).find("Available=\"false\""), std::string::npos);

    // Only the exact lowercase text true reads as 1: "TRUE", "1", "yes" and an empty value all
    // read as 0 and overwrite the preset 1.
    for (const char* text : {"TRUE", "1", "yes", ""}) {
        ComMsgConfirmNetworkPortReply read;
        read.Available = 1;
        EXPECT_EQ(ReadContent(read, std::string("<ConfirmNetworkPortReply><NetworkPort Available=\"") + text +
                                        "\"/></ConfirmNetworkPortReply>"),
                  0u);
        EXPECT_EQ(read.Available, 0) << text;
    }
}

TEST(NetworkSingleItems, OnlyTheFirstChildIsReadExceptForThePortRequest) {
    ComMsgGetRemoteCountReply count;
    // Only the first child is considered, so with Other first the RemoteCount after it is ignored
    // and Count stays 0.
    EXPECT_EQ(ReadContent(count, "<GetRemoteCountReply><Other/><RemoteCount Count=\"5\"/></GetRemoteCountReply>"), 0u);
    EXPECT_EQ(count.Count, 0u);
    // Here the first RemoteCount is read and its unknown Count2 attribute is ignored; the second
    // RemoteCount with 7 is never reached.
    EXPECT_EQ(ReadContent(count, "<GetRemoteCountReply><RemoteCount Count=\"5\" Count2=\"6\"/><RemoteCount "
                                 "Count=\"7\"/></GetRemoteCountReply>"),
              0u);
    EXPECT_EQ(count.Count, 5u);

    ComMsgConfirmNetworkPort port;
    EXPECT_EQ(port.MsgId, 0x100A0002u);
    // The port request, unlike the replies, walks every child: it skips Other, and the later
    // NetworkPort replaces 80 with 8000.
    EXPECT_EQ(ReadContent(port, "<ConfirmNetworkPort><NetworkPort PortNumber=\"80\"/><Other/><NetworkPort "
                                "PortNumber=\"8000\"/></ConfirmNetworkPort>"),
              0u);
    EXPECT_EQ(port.PortNumber, 8000u);
    port.PortNumber = 554;
    EXPECT_EQ(ProtocolContent(port), "<ConfirmNetworkPort><NetworkPort PortNumber=\"554\"/></ConfirmNetworkPort>");
    EXPECT_EQ(ReadContent(port, "<ConfirmNetworkPortReply/>"), 1u);
}

// Count is written as its low 32 bits taken as signed, and reading sign-extends into the unsigned
// long field.
TEST(NetworkSingleItems, WideValuesTravelAsTheirLow32Bits) {
    struct Case {
        unsigned long count;
        const char* text;
        unsigned long readBack;
    };
    // 2147483648 is 0x80000000, which is written as -2147483648 and reads back as
    // 0xFFFFFFFF80000000; 0x100000005 drops its high bits and comes back as 5.
    const Case cases[] = {
        {0, "0", 0},
        {2147483647UL, "2147483647", 2147483647UL},
        {2147483648UL, "-2147483648", 0xFFFFFFFF80000000UL},
        {0x100000005UL, "5", 5},
    };
    for (const Case& c : cases) {
        ComMsgGetRemoteCountReply reply;
        reply.Count = c.count;
        EXPECT_EQ(ProtocolContent(reply),
                  std::string("<GetRemoteCountReply><RemoteCount Count=\"") + c.text + "\"/></GetRemoteCountReply>");
        auto back = RoundTrip(reply);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Count, c.readBack) << c.count;
    }
}

TEST(DeviceDiscovery, TypeRequestsAndDeviceListsComeBack) {
    ComMsgStartDeviceDiscovery start;
    EXPECT_EQ(start.MsgId, 0x100A0003u);
    // Type is written as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296. The round
    // trip still restores 3000000000 because the field keeps the same 32 bits.
    start.Type = 3000000000u;
    EXPECT_EQ(ProtocolContent(start),
              "<StartDeviceDiscovery><DeviceDiscovery Type=\"-1294967296\"/></StartDeviceDiscovery>");
    auto started = RoundTrip(start);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->Type, 3000000000u);
    ComMsgGetDiscoveredDevice get;
    EXPECT_EQ(get.MsgId, 0x100A0005u);
    get.Type = 2;
    EXPECT_EQ(ProtocolContent(get), "<GetDiscoveredDevice><DeviceDiscovery Type=\"2\"/></GetDiscoveredDevice>");

    ComMsgGetDiscoveredDeviceReply reply;
    EXPECT_EQ(reply.MsgId, 0x200A0005u);
    // Devices are raw pointers; each becomes one DiscoveredDevice element with Type, Address, Name
    // and Uuid attributes in that order.
    reply.DiscoveredDevices.push_back(new DiscoveredDevice{1, "10.0.0.7", "Front", "uuid:1"});
    reply.DiscoveredDevices.push_back(new DiscoveredDevice{2, "10.0.0.8", "Back & side", "not-a-guid"});
    EXPECT_EQ(ProtocolContent(reply),
              "<GetDiscoveredDeviceReply><DiscoveredDevice Type=\"1\" Address=\"10.0.0.7\" Name=\"Front\" "
              "Uuid=\"uuid:1\"/><DiscoveredDevice Type=\"2\" Address=\"10.0.0.8\" Name=\"Back &amp; side\" "
              "Uuid=\"not-a-guid\"/></GetDiscoveredDeviceReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->DiscoveredDevices.size(), 2u);
    EXPECT_EQ(back->DiscoveredDevices.back()->Name, "Back & side");
    EXPECT_EQ(back->DiscoveredDevices.back()->Uuid, "not-a-guid");

    ComMsgPostDiscoveredDevice post;
    EXPECT_EQ(post.MsgId, 0x300A0006u);
    post.DiscoveredDevices.push_back(new DiscoveredDevice{9, "a", "b", "c"});
    // Reading does not clear the list: the parsed device is appended after the one already held,
    // and its missing Type and Name default to 0 and empty.
    EXPECT_EQ(ReadContent(post, "<PostDiscoveredDevice><DiscoveredDevice Address=\"10.0.0.9\"/><Other/>"
                                "</PostDiscoveredDevice>"),
              0u);
    ASSERT_EQ(post.DiscoveredDevices.size(), 2u) << "reading appends";
    EXPECT_EQ(post.DiscoveredDevices.back()->Type, 0u);
    EXPECT_TRUE(post.DiscoveredDevices.back()->Name.empty());
    EXPECT_EQ(ReadContent(post, "<GetDiscoveredDeviceReply/>"), 1u);
}

// Each of these messages marshals to the 24-byte header alone.
TEST(NetworkHeaderOnly, MessagesAreTheHeaderAlone) {
    const std::pair<unsigned int, VeskTest::Bytes> cases[] = {
        {0x100A0001, VeskTest::MarshalToBytes(ComMsgGetRemoteCount())},
        {0x200A0003, VeskTest::MarshalToBytes(ComMsgStartDeviceDiscoveryReply())},
        {0x100A0004, VeskTest::MarshalToBytes(ComMsgStopDeviceDiscovery())},
        {0x200A0004, VeskTest::MarshalToBytes(ComMsgStopDeviceDiscoveryReply())},
    };
    for (const auto& [id, wire] : cases) {
        ASSERT_EQ(wire.size(), 24u) << std::hex << id;
        // Bytes 8 to 11 are put together high byte first to give MsgId.
        EXPECT_EQ((wire[8] << 24) | (wire[9] << 16) | (wire[10] << 8) | wire[11], static_cast<int>(id));
    }
}

} // namespace
