/*
 * Checks the trigger channel notifications, each a map from an input's identifier to a name, type
 * or state, and the trigger-flags request. Every notification is written as its root element with
 * one item element per entry, carrying Id and the value attribute; reading walks the items and
 * fills the map. CheckOneEntry runs the same write, round-trip and empty-map checks for each
 * class, reaching its map through a small accessor. Receive is expected to report 0 when a body is
 * read and 1 when reading fails.
 */
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using VeskTest::BodyOf;
using VeskTest::IdA;
using VeskTest::IdB;
using VeskTest::Receive;
using VeskTest::RoundTrip;

namespace {

// Puts one entry under identifier A into the map that field returns, checks the exact body, then
// checks that the round trip yields only that entry with readBack as its value. valueText is the
// attribute as written, which may differ from value: 4294967295u is written "-1".
template <class Msg, class Value>
void CheckOneEntry(std::map<Vesk::Guid, Value>& (*field)(Msg&), const std::string& root, const std::string& item,
                   const std::string& valueAttr, Value value, const std::string& valueText, Value readBack) {
    Msg sent;
    field(sent)[VeskTest::A] = value;
    const std::string expected =
        "<" + root + "><" + item + " Id=\"" + IdA + "\" " + valueAttr + "=\"" + valueText + "\"/></" + root + ">";
    EXPECT_EQ(BodyOf(sent), expected);
    const auto got = RoundTrip(sent);
    ASSERT_EQ(field(*got).size(), 1u);
    EXPECT_EQ(field(*got)[VeskTest::A], readBack);

    // An empty map writes the root alone and reads back empty.
    Msg empty;
    EXPECT_EQ(BodyOf(empty), "<" + root + "/>");
    EXPECT_TRUE(field(*RoundTrip(empty)).empty());
}

// These accessors let one helper reach the map of each message class; the Msg argument given
// explicitly to CheckOneEntry picks the instance passed as a function pointer.
template <class Msg> auto& NamesOf(Msg& m) {
    return m.Names;
}
template <class Msg> auto& TypesOf(Msg& m) {
    return m.Types;
}
template <class Msg> auto& StatesOf(Msg& m) {
    return m.States;
}

} // namespace

// Each case checks the message's MsgId against the expected number, then one entry's writing and
// reading, with SCOPED_TRACE naming the case in any failure.
TEST(ComMsgTriggerChannel, EveryNotificationWritesAndReadsItsEntries) {
    using namespace Vesk;
    const struct {
        const char* label;
        unsigned int expectedId;
        unsigned int id;
        std::function<void()> check;
    } cases[] = {
        {"device name", 0x300c0064, ComMsgTriggerDeviceName().MsgId,
         [] {
             // &, < and > are written as entities and read back as plain text.
             CheckOneEntry<ComMsgTriggerDeviceName, std::string>(NamesOf, "TriggerDeviceName", "Device", "Name",
                                                                 "Recorder & <1>", "Recorder &amp; &lt;1&gt;",
                                                                 "Recorder & <1>");
         }},
        {"device type", 0x300c0065, ComMsgTriggerDeviceType().MsgId,
         [] {
             // Types are written as signed 32-bit text: 4294967295 becomes "-1" and reads back
             // unchanged.
             CheckOneEntry<ComMsgTriggerDeviceType, unsigned int>(TypesOf, "TriggerDeviceType", "Device", "Type",
                                                                  4294967295u, "-1", 4294967295u);
         }},
        {"device state", 0x300c0066, ComMsgTriggerDeviceState().MsgId,
         [] {
             // 2147483648 is one past the largest signed 32-bit value, so it is written
             // "-2147483648".
             CheckOneEntry<ComMsgTriggerDeviceState, unsigned int>(StatesOf, "TriggerDeviceState", "Device", "State",
                                                                   2147483648u, "-2147483648", 2147483648u);
         }},
        {"video-in name", 0x300c00c8, ComMsgTriggerVideoInName().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerVideoInName, std::string>(NamesOf, "TriggerVideoInName", "VideoIn", "Name",
                                                                  "Front door", "Front door", "Front door");
         }},
        {"video-in type", 0x300c00c9, ComMsgTriggerVideoInType().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerVideoInType, unsigned int>(TypesOf, "TriggerVideoInType", "VideoIn", "Type", 3u,
                                                                   "3", 3u);
         }},
        {"video-in state", 0x300c00ca, ComMsgTriggerVideoInState().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerVideoInState, unsigned int>(StatesOf, "TriggerVideoInState", "VideoIn", "State",
                                                                    1u, "1", 1u);
         }},
        {"video-out name", 0x300c00cb, ComMsgTriggerVideoOutName().MsgId,
         [] {
             // An empty name still writes its Name attribute, with no text in it.
             CheckOneEntry<ComMsgTriggerVideoOutName, std::string>(NamesOf, "TriggerVideoOutName", "VideoOut", "Name",
                                                                   "", "", "");
         }},
        {"video-out type", 0x300c00cc, ComMsgTriggerVideoOutType().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerVideoOutType, unsigned int>(TypesOf, "TriggerVideoOutType", "VideoOut", "Type",
                                                                    7u, "7", 7u);
         }},
        {"video-out state", 0x300c00cd, ComMsgTriggerVideoOutState().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerVideoOutState, unsigned int>(StatesOf, "TriggerVideoOutState", "VideoOut",
                                                                     "State", 0u, "0", 0u);
         }},
        {"audio-in name", 0x300c00ce, ComMsgTriggerAudioInName().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAudioInName, std::string>(NamesOf, "TriggerAudioInName", "AudioIn", "Name",
                                                                  "Mic", "Mic", "Mic");
         }},
        {"audio-in state", 0x300c00d0, ComMsgTriggerAudioInState().MsgId,
         [] {
             // 16-bit states are written unsigned: 65535 stays "65535".
             CheckOneEntry<ComMsgTriggerAudioInState, unsigned short>(StatesOf, "TriggerAudioInState", "AudioIn",
                                                                      "State", 65535, "65535", 65535);
         }},
        {"audio-out name", 0x300c00d1, ComMsgTriggerAudioOutName().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAudioOutName, std::string>(NamesOf, "TriggerAudioOutName", "AudioOut", "Name",
                                                                   "Speaker", "Speaker", "Speaker");
         }},
        {"audio-out state", 0x300c00d3, ComMsgTriggerAudioOutState().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAudioOutState, unsigned short>(StatesOf, "TriggerAudioOutState", "AudioOut",
                                                                       "State", 2, "2", 2);
         }},
        {"alarm-in name", 0x300c012c, ComMsgTriggerAlarmInName().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAlarmInName, std::string>(NamesOf, "TriggerAlarmInName", "AlarmIn", "Name",
                                                                  "Door", "Door", "Door");
         }},
        {"alarm-in state", 0x300c012d, ComMsgTriggerAlarmInState().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAlarmInState, unsigned short>(StatesOf, "TriggerAlarmInState", "AlarmIn",
                                                                      "State", 1, "1", 1);
         }},
        {"alarm-out name", 0x300c012e, ComMsgTriggerAlarmOutName().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAlarmOutName, std::string>(NamesOf, "TriggerAlarmOutName", "AlarmOut", "Name",
                                                                   "Siren", "Siren", "Siren");
         }},
        {"alarm-out state", 0x300c012f, ComMsgTriggerAlarmOutState().MsgId,
         [] {
             CheckOneEntry<ComMsgTriggerAlarmOutState, unsigned short>(StatesOf, "TriggerAlarmOutState", "AlarmOut",
                                                                       "State", 0, "0", 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.id, c.expectedId);
        c.check();
    }
}

TEST(ComMsgTriggerChannel, ItemsAreReadEachOnTheirOwn) {
    Vesk::ComMsgTriggerVideoInName names;
    // Six children: Other is skipped, the VideoIn with no Id is stored under GuidNone, A's "later"
    // overwrites "first" whatever the attribute order, and B's last item has no Name.
    ASSERT_EQ(Receive(names, std::string("<TriggerVideoInName><VideoIn Id=\"") + IdA +
                                 "\" Name=\"first\"/><Other Id=\"" + IdB +
                                 "\" Name=\"x\"/><VideoIn Name=\"no id\" Extra=\"1\"/><VideoIn Id=\"" + IdB +
                                 "\" Name=\"b\"/><VideoIn Name=\"later\" Id=\"" + IdA + "\"/><VideoIn Id=\"" + IdB +
                                 "\"/></TriggerVideoInName>"),
              0u);
    // Three keys remain: A, GuidNone and B.
    EXPECT_EQ(names.Names.size(), 3u);
    EXPECT_EQ(names.Names[VeskTest::A], "later");
    EXPECT_EQ(names.Names[Vesk::GuidNone], "no id");
    // An item without Name maps its input to an empty name, whatever the item before it held.
    EXPECT_EQ(names.Names[VeskTest::B], "");

    Vesk::ComMsgTriggerAlarmInState states;
    // 70000 does not fit 16 bits, so the state keeps 70000 - 65536 = 4464.
    ASSERT_EQ(Receive(states, std::string("<TriggerAlarmInState><AlarmIn Id=\"") + IdA +
                                  "\" State=\"70000\"/></TriggerAlarmInState>"),
              0u);
    EXPECT_EQ(states.States[VeskTest::A], 4464);
}

TEST(ComMsgTriggerChannel, ReadingFails) {
    const struct {
        const char* label;
        std::string body;
    } cases[] = {
        {"root of another name", "<TriggerVideoInType/>"},
        {"malformed identifier", "<TriggerVideoInName><VideoIn Id=\"zz\" Name=\"a\"/></TriggerVideoInName>"},
    };
    for (const auto& c : cases) {
        Vesk::ComMsgTriggerVideoInName names;
        // Each body must make Receive report 1, whether the root name differs or an Id does not
        // parse as an identifier.
        EXPECT_EQ(Receive(names, c.body), 1u) << c.label;
    }
}

TEST(ComMsgTriggerChannel, TriggerFlags) {
    // Each case gives a body and the SetMode, AllFlags and flag set it must produce; in the first,
    // Other and the Flag with no text add nothing, and "-1" becomes -1 converted to unsigned long.
    const struct {
        const char* label;
        std::string body;
        unsigned char setMode;
        int allFlags;
        std::set<unsigned long> flags;
    } cases[] = {
        {"flags and mode",
         "<SetTriggerFlags><Trigger "
         "SetMode=\"2\"><Flag>5</Flag><Other/><Flag>-1</Flag><Flag/></Trigger></SetTriggerFlags>",
         2,
         0,
         {5, static_cast<unsigned long>(-1L)}},
        {"all flags ends the walk, flags before it stay",
         "<SetTriggerFlags><Trigger><Flag>5</Flag><AllFlags/><Flag>7</Flag></Trigger></SetTriggerFlags>",
         0,
         1,
         {5}},
        {"mode cut to 8 bits", "<SetTriggerFlags><Trigger SetMode=\"300\"/></SetTriggerFlags>", 44, 0, {}},
        {"only the first child counts",
         "<SetTriggerFlags><Other/><Trigger SetMode=\"2\"><Flag>5</Flag></Trigger></SetTriggerFlags>",
         0,
         0,
         {}},
    };
    // Mode 300 keeps its low 8 bits, 300 - 256 = 44; when the first child is not Trigger, nothing
    // is read and the defaults stay.
    for (const auto& c : cases) {
        Vesk::ComMsgSetTriggerFlags got;
        ASSERT_EQ(Receive(got, c.body), 0u) << c.label;
        EXPECT_EQ(got.SetMode, c.setMode) << c.label;
        EXPECT_EQ(got.AllFlags, c.allFlags) << c.label;
        EXPECT_EQ(got.Flags, c.flags) << c.label;
    }

    // With no flags and AllFlags 0, the Trigger element is written empty except for its mode.
    Vesk::ComMsgSetTriggerFlags sent;
    EXPECT_EQ(sent.MsgId, 0x100c0001u);
    EXPECT_EQ(BodyOf(sent), "<SetTriggerFlags><Trigger SetMode=\"0\"/></SetTriggerFlags>");
    sent.SetMode = 255;
    sent.Flags = {3, 2147483648ul};
    EXPECT_EQ(
        BodyOf(sent),
        "<SetTriggerFlags><Trigger SetMode=\"255\"><Flag>3</Flag><Flag>-2147483648</Flag></Trigger></SetTriggerFlags>");
    // 2147483648 is written as signed 32-bit text, "-2147483648"; reading that text gives
    // -2147483648 converted to unsigned long, which equals 2147483648 only where unsigned long is
    // 32 bits.
    const auto back = RoundTrip(sent);
    EXPECT_EQ(back->SetMode, 255);
    EXPECT_EQ(back->Flags, (std::set<unsigned long>{3, static_cast<unsigned long>(-2147483648L)}));
    // With AllFlags set, the flag list is not written, only an AllFlags element.
    sent.AllFlags = 1;
    EXPECT_EQ(BodyOf(sent), "<SetTriggerFlags><Trigger SetMode=\"255\"><AllFlags/></Trigger></SetTriggerFlags>");

    // The reply is checked only for its identifier and its binary body format.
    Vesk::ComMsgSetTriggerFlagsReply reply;
    EXPECT_EQ(reply.MsgId, 0x200c0001u);
    EXPECT_EQ(reply.BodyFormat, Vesk::BodyFormatBinary);
}
