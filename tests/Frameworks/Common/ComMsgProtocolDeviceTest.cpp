/*
 * Tests the device messages. The all-or-ids requests and the id-to-value replies go through the
 * shared family checks. The available-device reply is a map keyed by plug-in id. The capability
 * reply holds, for each device, video codecs with value-typed capabilities, motion settings and
 * audio codec ids. FullDevice builds a device with every part filled and ExpectSameDevice compares
 * two devices field by field. ReadVideo reads a single VideoInCapability element and returns its
 * codec, so each value-form case can be given as element text alone.
 */
#include "Frameworks/Common/ComMsg/Messages/Device/ComMsgProtocolDevice.h"

#include "tests/Frameworks/Common/FamilyChecks.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

using VeskTest::IdText;
using VeskTest::MakeId;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

namespace {

// A device with every capability filled: one codec offering listed sizes, a frame-rate range, listed modes and a
// bit-rate range; listed sensitivities; two audio codecs.
std::unique_ptr<Vesk::DeviceCapability> FullDevice(unsigned char n) {
    auto device = std::make_unique<Vesk::DeviceCapability>();
    device->Id = MakeId(n);
    // A negative result is written as the Result attribute, here "-3".
    device->Result = -3;
    Vesk::VideoInCapability video;
    video.CodecId = MakeId(20);
    // Value type 1 selects the ValueList form and 2 the ValueRange form, as the expected text in
    // CapabilityTreeRoundTrip shows.
    video.VideoResValueType = 1;
    video.VideoResList = {{704, 480}, {352, 240}};
    video.FrameRateValueType = 2;
    video.FrameRateMinimum = 7.5;
    video.FrameRateMaximum = 30;
    video.BitRateModeValueType = 1;
    // The modes are given out of order (2, 1) and are written in that same order.
    video.BitRateModeList = {2, 1};
    video.BitRateValueType = 2;
    video.BitRateMinimum = 64;
    video.BitRateMaximum = 4096;
    device->VideoInCapabilities.push_back(video);
    device->ZoneMaxCount = 4;
    device->RegionType = 1;
    device->BlockHorzSplit = 22;
    device->BlockVertSplit = 15;
    device->SensitivityValueType = 1;
    device->Sensitivities = {1, 5, 10};
    device->AudioInCodecIds = {MakeId(30)};
    // The out codecs are 31 then 30, and the written text keeps that order.
    device->AudioOutCodecIds = {MakeId(31), MakeId(30)};
    return device;
}

// Every field is compared, including those of the form the value type does not write. A round trip
// matches only if the sent device leaves the unused form at its default, which is why the second
// device in CapabilityTreeRoundTrip zeroes its frame-rate range.
void ExpectSameVideo(const Vesk::VideoInCapability& got, const Vesk::VideoInCapability& sent) {
    EXPECT_EQ(got.CodecId, sent.CodecId);
    EXPECT_EQ(got.VideoResValueType, sent.VideoResValueType);
    EXPECT_EQ(got.VideoResList, sent.VideoResList);
    EXPECT_EQ(got.FrameRateValueType, sent.FrameRateValueType);
    EXPECT_EQ(got.FrameRateList, sent.FrameRateList);
    EXPECT_EQ(got.FrameRateMinimum, sent.FrameRateMinimum);
    EXPECT_EQ(got.FrameRateMaximum, sent.FrameRateMaximum);
    EXPECT_EQ(got.BitRateModeValueType, sent.BitRateModeValueType);
    EXPECT_EQ(got.BitRateModeList, sent.BitRateModeList);
    EXPECT_EQ(got.BitRateModeMinimum, sent.BitRateModeMinimum);
    EXPECT_EQ(got.BitRateModeMaximum, sent.BitRateModeMaximum);
    EXPECT_EQ(got.BitRateValueType, sent.BitRateValueType);
    EXPECT_EQ(got.BitRateList, sent.BitRateList);
    EXPECT_EQ(got.BitRateMinimum, sent.BitRateMinimum);
    EXPECT_EQ(got.BitRateMaximum, sent.BitRateMaximum);
}

void ExpectSameDevice(const Vesk::DeviceCapability& got, const Vesk::DeviceCapability& sent) {
    EXPECT_EQ(got.Id, sent.Id);
    EXPECT_EQ(got.Result, sent.Result);
    // Asserting the sizes first keeps the iterator below from running past the end of got's list.
    ASSERT_EQ(got.VideoInCapabilities.size(), sent.VideoInCapabilities.size());
    auto video = got.VideoInCapabilities.begin();
    for (const Vesk::VideoInCapability& expected : sent.VideoInCapabilities)
        ExpectSameVideo(*video++, expected);
    EXPECT_EQ(got.ZoneMaxCount, sent.ZoneMaxCount);
    EXPECT_EQ(got.RegionType, sent.RegionType);
    EXPECT_EQ(got.BlockHorzSplit, sent.BlockHorzSplit);
    EXPECT_EQ(got.BlockVertSplit, sent.BlockVertSplit);
    EXPECT_EQ(got.SensitivityValueType, sent.SensitivityValueType);
    EXPECT_EQ(got.Sensitivities, sent.Sensitivities);
    EXPECT_EQ(got.SensitivityMinimum, sent.SensitivityMinimum);
    EXPECT_EQ(got.SensitivityMaximum, sent.SensitivityMaximum);
    EXPECT_EQ(got.AudioInCodecIds, sent.AudioInCodecIds);
    EXPECT_EQ(got.AudioOutCodecIds, sent.AudioOutCodecIds);
}

// The first video codec of the only device of a capability reply read from one VideoInCapability element.
Vesk::VideoInCapability ReadVideo(const std::string& inside) {
    Vesk::ComMsgGetDeviceCapabilityReply reply;
    EXPECT_EQ(ReadContent(reply, "<GetDeviceCapabilityReply><DeviceCapability Id=\"" + IdText(1) +
                                     "\"><VideoInCapability>" + inside +
                                     "</VideoInCapability></DeviceCapability></GetDeviceCapabilityReply>"),
              0u);
    // If the reply does not hold exactly one device with one codec, the failure is recorded and a
    // default codec is returned. The caller's checks then fail on values instead of dereferencing
    // a missing entry.
    if (reply.Capabilities.size() != 1 || reply.Capabilities.begin()->second->VideoInCapabilities.size() != 1) {
        ADD_FAILURE() << inside;
        return Vesk::VideoInCapability();
    }
    return reply.Capabilities.begin()->second->VideoInCapabilities.front();
}

} // namespace

TEST(ComMsgProtocolDevice, RequestsAndSimpleReplies) {
    using namespace Vesk;
    // Each call gives the message id, the body element, the all element and the per-id element
    // name.
    VeskTest::CheckAllOrIdsRequest<ComMsgGetDeviceName>(0x10020001, "GetDeviceName", "AllDevices", "Device");
    VeskTest::CheckAllOrIdsRequest<ComMsgGetDeviceType>(0x10020002, "GetDeviceType", "AllDevices", "Device");
    VeskTest::CheckAllOrIdsRequest<ComMsgGetDeviceState>(0x10020003, "GetDeviceState", "AllDevices", "Device");
    VeskTest::CheckAllOrIdsRequest<ComMsgGetDeviceCapability>(0x10020005, "GetDeviceCapability", "AllDevices",
                                                              "Device");
    // The name is written with < and > escaped and is read back as the raw text.
    VeskTest::CheckIdValueReply<ComMsgGetDeviceNameReply>(0x20020001, "GetDeviceNameReply", "Device", "Name",
                                                          &MsgBodyGetDeviceNameReply::Names, std::string("Lobby <1>"),
                                                          "Lobby &lt;1&gt;", std::string("Yard"));
    VeskTest::CheckIdValueReply<ComMsgGetDeviceTypeReply>(0x20020002, "GetDeviceTypeReply", "Device", "Type",
                                                          &MsgBodyGetDeviceTypeReply::Types, 4294967295u, "-1", 9u);
    VeskTest::CheckIdValueReply<ComMsgGetDeviceStateReply>(0x20020003, "GetDeviceStateReply", "Device", "State",
                                                           &MsgBodyGetDeviceStateReply::States, 2u, "2", 0u);

    ComMsgGetAvailableDevice available;
    EXPECT_EQ(available.MsgId, 0x10020004u);
    EXPECT_EQ(ProtocolContent(available), "<GetAvailableDevice/>");
    // A body with a child element is still accepted with 0, but another element name gives 1.
    EXPECT_EQ(ReadContent(available, "<GetAvailableDevice><Device Id=\"" + IdText(1) + "\"/></GetAvailableDevice>"),
              0u);
    EXPECT_EQ(ReadContent(available, "<GetAvailableDeviceReply/>"), 1u);
    EXPECT_EQ(ComMsgGetAvailableDeviceReply().MsgId, 0x20020004u);
    EXPECT_EQ(ComMsgGetDeviceCapabilityReply().MsgId, 0x20020005u);
}

TEST(ComMsgProtocolDevice, AvailableDevices) {
    Vesk::ComMsgGetAvailableDeviceReply sent;
    auto device = std::make_unique<Vesk::AvailableDevice>();
    device->Type = 3;
    device->PluginId = MakeId(2);
    device->Vendor = "Acme";
    device->Model = "DVR-16";
    // This is written in decimal as 16909060.
    device->PluginVer = 0x01020304;
    device->Name = "Acme DVR";
    device->Desc = "Sixteen channels";
    device->License = "(c) Acme";
    // The map is keyed by the plug-in id, so a second device with the same plug-in would replace
    // this one.
    sent.AvailableDevices.Replace(MakeId(2), std::move(device));
    EXPECT_EQ(ProtocolContent(sent), "<GetAvailableDeviceReply><AvailableDevice><Device Type=\"3\" PluginId=\"" +
                                         IdText(2) +
                                         "\" Vendor=\"Acme\" Model=\"DVR-16\" PluginVer=\"16909060\" Name=\"Acme DVR\" "
                                         "Desc=\"Sixteen channels\" License=\"(c) Acme\"/></AvailableDevice>"
                                         "</GetAvailableDeviceReply>");
    auto got = RoundTrip(sent);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->AvailableDevices.size(), 1u);
    const Vesk::AvailableDevice& back = *got->AvailableDevices.at(MakeId(2));
    EXPECT_EQ(back.Type, 3u);
    EXPECT_EQ(back.PluginVer, 0x01020304u);
    EXPECT_EQ(back.Vendor, "Acme");
    EXPECT_EQ(back.License, "(c) Acme");

    // Several groups are read; a later record of the same plug-in replaces the earlier one (the leak check shows the
    // earlier one freed).
    Vesk::ComMsgGetAvailableDeviceReply read;
    const std::string plugin = IdText(2);
    // Records are gathered across both AvailableDevice groups. The device without a PluginId is
    // stored under GuidNone, which makes two entries in all.
    ASSERT_EQ(ReadContent(read, "<GetAvailableDeviceReply><AvailableDevice><Device PluginId=\"" + plugin +
                                    "\" Name=\"first\"/></AvailableDevice><AvailableDevice><Device PluginId=\"" +
                                    plugin +
                                    "\" Name=\"second\"/><Device Name=\"none\"/></AvailableDevice>"
                                    "</GetAvailableDeviceReply>"),
              0u);
    ASSERT_EQ(read.AvailableDevices.size(), 2u);
    EXPECT_EQ(read.AvailableDevices.at(MakeId(2))->Name, "second");
    EXPECT_EQ(read.AvailableDevices.at(Vesk::GuidNone)->Name, "none");
}

TEST(ComMsgProtocolDevice, CapabilityTreeRoundTrip) {
    Vesk::ComMsgGetDeviceCapabilityReply sent;
    sent.Capabilities.Replace(MakeId(1), FullDevice(1));
    auto second = FullDevice(2);
    // The second device uses the list form for frame rates, so its range fields have to stay at 0
    // for the comparison.
    second->VideoInCapabilities.front().FrameRateValueType = 1;
    second->VideoInCapabilities.front().FrameRateList = {5, 15, 30};
    // Only the form of the value type travels.
    second->VideoInCapabilities.front().FrameRateMinimum = 0;
    second->VideoInCapabilities.front().FrameRateMaximum = 0;
    // The second device uses the range form for sensitivities, so its list is emptied.
    second->Sensitivities.clear();
    // The second device also gets a default codec, whose written text is checked below.
    second->VideoInCapabilities.push_back(Vesk::VideoInCapability());
    second->SensitivityValueType = 2;
    second->SensitivityMinimum = 1;
    second->SensitivityMaximum = 100;
    sent.Capabilities.Replace(MakeId(2), std::move(second));

    const std::string written = ProtocolContent(sent);
    const std::string codec = IdText(20);
    // Only the first device's text is compared, up to its closing tag. Frame rates are written
    // with six decimals (7.500000), while bit rates are written as whole numbers.
    EXPECT_EQ(written.substr(0, written.find("</DeviceCapability>")),
              "<GetDeviceCapabilityReply><DeviceCapability Id=\"" + IdText(1) +
                  "\" Result=\"-3\"><VideoInCapability CodecId=\"" + codec +
                  "\"><VideoResCapability ValueType=\"1\"><ValueList><VideoRes VideoResWidth=\"704\" "
                  "VideoResHeight=\"480\"/><VideoRes VideoResWidth=\"352\" VideoResHeight=\"240\"/></ValueList>"
                  "</VideoResCapability><FrameRateCapability ValueType=\"2\"><ValueRange><Minimum>7.500000</Minimum>"
                  "<Maximum>30.000000</Maximum></ValueRange></FrameRateCapability><BitRateModeCapability "
                  "ValueType=\"1\"><ValueList><BitRateMode>2</BitRateMode><BitRateMode>1</BitRateMode></ValueList>"
                  "</BitRateModeCapability><BitRateCapability ValueType=\"2\"><ValueRange><Minimum>64</Minimum>"
                  "<Maximum>4096</Maximum></ValueRange></BitRateCapability></VideoInCapability><MotionCapability "
                  "ZoneMaxCount=\"4\" RegionType=\"1\" BlockHorzSplit=\"22\" BlockVertSplit=\"15\">"
                  "<SensitivityCapability ValueType=\"1\"><ValueList><Sensitivity>1</Sensitivity><Sensitivity>5"
                  "</Sensitivity><Sensitivity>10</Sensitivity></ValueList></SensitivityCapability></MotionCapability>"
                  "<AudioInCapability CodecId=\"" +
                  IdText(30) + "\"/><AudioOutCapability CodecId=\"" + IdText(31) +
                  "\"/><AudioOutCapability CodecId=\"" + IdText(30) + "\"/>");
    // An empty codec still writes every value type, with nothing behind it.
    EXPECT_NE(written.find("<VideoInCapability CodecId=\"\"><VideoResCapability ValueType=\"0\"/><FrameRateCapability "
                           "ValueType=\"0\"/>"),
              std::string::npos)
        << written;

    // Both devices, including the empty codec and the range-form sensitivities, must read back
    // equal to what was sent.
    auto got = RoundTrip(sent);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->Capabilities.size(), 2u);
    ExpectSameDevice(*got->Capabilities.at(MakeId(1)), *sent.Capabilities.at(MakeId(1)));
    ExpectSameDevice(*got->Capabilities.at(MakeId(2)), *sent.Capabilities.at(MakeId(2)));
}

TEST(ComMsgProtocolDevice, ValueCapabilityForms) {
    struct Case {
        const char* name;
        std::string inside;
        std::list<unsigned int> bitRates;
        unsigned int minimum;
        unsigned int maximum;
    };
    // Each case is one BitRateCapability element. The value type picks which child form is read,
    // and for the range form only the first child is examined.
    const std::vector<Case> cases = {
        {"a list while the type says range reads nothing",
         "<BitRateCapability ValueType=\"2\"><ValueList><BitRate>5</BitRate></ValueList></BitRateCapability>",
         {},
         0,
         0},
        {"a range that is not the first child is not found",
         "<BitRateCapability ValueType=\"2\"><Other/><ValueRange><Minimum>5</Minimum></ValueRange>"
         "</BitRateCapability>",
         {},
         0,
         0},
        {"a minimum without text stays 0",
         "<BitRateCapability ValueType=\"2\"><ValueRange><Minimum/><Maximum>9</Maximum></ValueRange>"
         "</BitRateCapability>",
         {},
         0,
         9},
        {"other value types carry nothing",
         "<BitRateCapability ValueType=\"3\"><ValueList><BitRate>5</BitRate></ValueList></BitRateCapability>",
         {},
         0,
         0},
        {"list items keep their order, other children are passed over",
         "<BitRateCapability ValueType=\"1\"><ValueList><BitRate>30</BitRate><Other>1</Other><BitRate>-1</BitRate>"
         "<BitRate/></ValueList></BitRateCapability>",
         {30, 4294967295u, 0},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace names the case, since every case checks the same three fields.
        const Vesk::VideoInCapability video = ReadVideo(c.inside);
        EXPECT_EQ(video.BitRateList, c.bitRates);
        EXPECT_EQ(video.BitRateMinimum, c.minimum);
        EXPECT_EQ(video.BitRateMaximum, c.maximum);
    }

    // Bit-rate modes keep their low 16 bits; frame rates are reals.
    Vesk::VideoInCapability video =
        ReadVideo("<BitRateModeCapability ValueType=\"1\"><ValueList><BitRateMode>65537</BitRateMode></ValueList>"
                  "</BitRateModeCapability><FrameRateCapability ValueType=\"1\"><ValueList><FrameRate>7.5</FrameRate>"
                  "<FrameRate>x</FrameRate></ValueList></FrameRateCapability>");
    // 65537 is 0x10001, so keeping the low 16 bits leaves 1.
    EXPECT_EQ(video.BitRateModeList, (std::list<unsigned short>{1}));
    // The text x reads as 0, while 7.5 keeps its fraction.
    EXPECT_EQ(video.FrameRateList, (std::list<double>{7.5, 0}));
    // Picture sizes have no range form.
    video = ReadVideo("<VideoResCapability ValueType=\"2\"><ValueRange><Minimum>1</Minimum></ValueRange>"
                      "</VideoResCapability>");
    // The value type 2 is still stored even though nothing is read behind it.
    EXPECT_EQ(video.VideoResValueType, 2u);
    EXPECT_TRUE(video.VideoResList.empty());

    Vesk::ComMsgGetDeviceCapabilityReply sizes;
    auto device = std::make_unique<Vesk::DeviceCapability>();
    Vesk::VideoInCapability ranged;
    ranged.VideoResValueType = 2;
    ranged.VideoResMinimum = {1, 1};
    device->VideoInCapabilities.push_back(ranged);
    sizes.Capabilities.Replace(Vesk::GuidNone, std::move(device));
    // Even with a minimum set, the range form of picture sizes writes an empty element.
    EXPECT_NE(ProtocolContent(sizes).find("<VideoResCapability ValueType=\"2\"/>"), std::string::npos);
}

TEST(ComMsgProtocolDevice, CapabilityReadingEdges) {
    const std::string id1 = IdText(1);
    Vesk::ComMsgGetDeviceCapabilityReply reply;
    ASSERT_EQ(
        ReadContent(reply,
                    "<GetDeviceCapabilityReply><DeviceCapability Id=\"" + id1 +
                        "\" Result=\"5\"><MotionCapability ZoneMaxCount=\"2\"><SensitivityCapability ValueType=\"1\">"
                        "<ValueList><Sensitivity>3</Sensitivity></ValueList></SensitivityCapability></MotionCapability>"
                        "<MotionCapability RegionType=\"7\"><SensitivityCapability ValueType=\"1\"><ValueList>"
                        "<Sensitivity>4</Sensitivity></ValueList></SensitivityCapability></MotionCapability>"
                        "<AudioInCapability/></DeviceCapability><DeviceCapability Id=\"" +
                        id1 + "\" Result=\"6\"/></GetDeviceCapabilityReply>"),
        0u);
    ASSERT_EQ(reply.Capabilities.size(), 1u);
    // A second record for the same Id (Result 6) is passed over.
    const Vesk::DeviceCapability& device = *reply.Capabilities.at(MakeId(1));
    // The first record of a device stays.
    EXPECT_EQ(device.Result, 5);
    // A second motion element overwrites what it carries and adds to the sensitivities.
    EXPECT_EQ(device.ZoneMaxCount, 2u);
    // The second motion element carries only RegionType. ZoneMaxCount keeps 2 from the first
    // element, and the sensitivities become 3 then 4.
    EXPECT_EQ(device.RegionType, 7);
    EXPECT_EQ(device.Sensitivities, (std::list<unsigned long long>{3, 4}));
    // An AudioInCapability without CodecId adds GuidNone.
    EXPECT_EQ(device.AudioInCodecIds, (std::list<Vesk::Guid>{Vesk::GuidNone}));

    Vesk::ComMsgGetDeviceCapabilityReply malformed;
    // A CodecId that cannot be read refuses the whole body with 1.
    EXPECT_EQ(ReadContent(malformed, "<GetDeviceCapabilityReply><DeviceCapability Id=\"" + id1 +
                                         "\"><AudioOutCapability CodecId=\"zz\"/></DeviceCapability>"
                                         "</GetDeviceCapabilityReply>"),
              1u);
    Vesk::ComMsgGetDeviceCapabilityReply wrong;
    // The body element must be GetDeviceCapabilityReply, so the request's element gives 1.
    EXPECT_EQ(ReadContent(wrong, "<GetDeviceCapability/>"), 1u);
}

// The 64-bit unsigned fields read back what the reply writes, also from 2^31 up; a negative text keeps the bits that
// atoi and sign extension give it. Before, "-5" was written as 18446744073709551611 and read back as all ones.
TEST(ComMsgProtocolDevice, WideUnsignedNumbersReadBack) {
    struct Case {
        const char* text;
        unsigned long long value;
    };
    // For -5, atoi gives -5, and sign extension to 64 bits gives 2^64 - 5 = 18446744073709551611.
    // The text x reads as 0.
    const Case cases[] = {{"7", 7u},
                          {"-5", 18446744073709551611ull},
                          {"2147483648", 2147483648ull},
                          {"18446744073709551611", 18446744073709551611ull},
                          {"x", 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        Vesk::ComMsgGetDeviceCapabilityReply reply;
        ASSERT_EQ(ReadContent(reply, "<GetDeviceCapabilityReply><DeviceCapability Id=\"" + IdText(1) +
                                         "\"><MotionCapability ZoneMaxCount=\"" + t + "\" BlockHorzSplit=\"" + t +
                                         "\"><SensitivityCapability ValueType=\"1\"><ValueList><Sensitivity>" + t +
                                         "</Sensitivity></ValueList></SensitivityCapability></MotionCapability>"
                                         "</DeviceCapability></GetDeviceCapabilityReply>"),
                  0u);
        const Vesk::DeviceCapability& device = *reply.Capabilities.at(MakeId(1));
        EXPECT_EQ(device.ZoneMaxCount, c.value);
        EXPECT_EQ(device.BlockHorzSplit, c.value);
        EXPECT_EQ(device.Sensitivities, (std::list<unsigned long long>{c.value}));
        // The round trip shows that the written text reads back to the same 64-bit values.
        auto again = RoundTrip(reply);
        ASSERT_TRUE(again);
        ExpectSameDevice(*again->Capabilities.at(MakeId(1)), device);
    }
}
