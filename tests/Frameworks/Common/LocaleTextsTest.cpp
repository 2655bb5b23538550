// Engine documents written under a UTF-8 locale and read by a process in the C locale, as an engine started without
// LANG runs: a text that the locale cannot hold fails the read wherever it stands, in a message body or in a
// configuration record, and is never taken as empty. The locale is process-wide, so each read runs in a child
// process of its own, where no other thread can see it; the child reports by its exit code.

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/Configurations/CfgEventData.h"
#include "Frameworks/Common/Configurations/CfgNetworkData.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Frameworks/Common/Configurations/CfgSystemSettingData.h"
#include "Platform/Configuration/CfgDataCreator.h"
#include "Platform/Configuration/CfgDataFactory.h"
#include "Platform/Configuration/CfgMgr.h"
#include "Platform/Configuration/CfgXmlReader.h"

#include "tests/Bases/TempDir.h"
#include "tests/Bases/TestSupport.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/CfgRecordText.h"
#include "tests/Frameworks/Common/MsgRoundTrip.h"
#include "tests/Frameworks/Common/Utf8Locale.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using VeskTest::Bytes;

constexpr const char* Utf8 = "C.UTF-8";
constexpr const char* Plain = "C";

// "Café" in UTF-8.
const std::string Cafe = "Caf\xc3\xa9";

// What a read in the child came to; its exit code.
enum Outcome : int {
    Refused = 10,
    // A failed load that changed what the record held.
    RefusedChangingTheRecord = 11,
    ReadWithoutTheText = 12,
    ReadWhole = 13,
    NotSaved = 14,
    NotParsed = 15,
};

// Runs read in a child process whose locale is set as the engine's start-up sets it (the global locale, and with it
// the C library's); read's result is the child's exit code, -1 when the child did not end by itself.
int InLocale(const char* locale, const std::function<int()>& read) {
    VeskTest::ChildProcess child([&] {
        std::locale::global(std::locale(locale));
        return read();
    });
    return child.Started() ? child.Wait() : -1;
}

Vesk::Guid IdOf(const char* text) {
    Vesk::Guid id = Vesk::GuidNone;
    id.FromString(text);
    return id;
}

const Vesk::Guid FrontId = IdOf(VeskTest::FrontVideoInId);
const Vesk::Guid YardId = IdOf(VeskTest::YardVideoInId);

// Unmarshals wire into a new M (prepared by prepare) and tells whether it was refused or holds what whole looks for.
template <class M, class Whole>
int ReadMessage(Bytes& wire, Whole whole, const std::function<void(M&)>& prepare = nullptr) {
    M message;
    if (prepare)
        prepare(message);
    if (message.Unmarshal(wire.data(), wire.size()) != 0)
        return Refused;
    return whole(message) ? ReadWhole : ReadWithoutTheText;
}

struct MessageCase {
    const char* label;
    // The message's wire form, made under a UTF-8 locale.
    std::function<Bytes()> write;
    // Reads it into a new message: its Outcome.
    std::function<int(Bytes&)> read;
};

std::vector<MessageCase> MessageCases() {
    using namespace Vesk;
    return {
        {"attribute (SystemName of GetSystemInfoReply)",
         [] {
             ComMsgGetSystemInfoReply sent;
             sent.Vendor = "Nuv";
             sent.SystemName = Cafe;
             return VeskTest::HostOrderWire(sent);
         },
         [](Bytes& wire) {
             return ReadMessage<ComMsgGetSystemInfoReply>(wire, [](const ComMsgGetSystemInfoReply& got) {
                 return got.SystemName == Cafe && got.Vendor == "Nuv";
             });
         }},
        {"list item (camera title of GetVideoInNameReply)",
         [] {
             ComMsgGetVideoInNameReply sent;
             sent.Names[FrontId] = Cafe;
             sent.Names[YardId] = "Yard";
             return VeskTest::HostOrderWire(sent);
         },
         [](Bytes& wire) {
             return ReadMessage<ComMsgGetVideoInNameReply>(wire, [](const ComMsgGetVideoInNameReply& got) {
                 return got.Names.size() == 2 && got.Names.at(FrontId) == Cafe;
             });
         }},
        {"element text (TimeServer of SetTimeServerSync)",
         [] {
             ComMsgSetTimeServerSync sent;
             sent.TimeServer = "ntp." + Cafe + ".example";
             return VeskTest::HostOrderWire(sent);
         },
         [](Bytes& wire) {
             return ReadMessage<ComMsgSetTimeServerSync>(
                 wire, [](const ComMsgSetTimeServerSync& got) { return got.TimeServer == "ntp." + Cafe + ".example"; });
         }},
        // The walk used to end at such a name, dropping every item behind it.
        {"element name (an unknown item between two camera titles)",
         [] {
             return VeskTest::ContentWire(
                 ComMsgGetVideoInNameReply(),
                 "<GetVideoInNameReply><VideoIn Id=\"" + std::string(VeskTest::FrontVideoInId) + "\" Name=\"Door\"/><" +
                     Cafe + "/><VideoIn Id=\"" + VeskTest::YardVideoInId + "\" Name=\"Yard\"/></GetVideoInNameReply>");
         },
         [](Bytes& wire) {
             return ReadMessage<ComMsgGetVideoInNameReply>(
                 wire, [](const ComMsgGetVideoInNameReply& got) { return got.Names.size() == 2; });
         }},
        {"record in a message (video input Name in SetCfg)",
         [] {
             ComMsgSetCfg sent;
             auto* record = new CfgResourceVideoInData(VeskTest::TwoVideoIns());
             record->VideoIns[FrontId].Name = Cafe + " door";
             sent.CfgDataList.push_back(record);
             return VeskTest::HostOrderWire(sent);
         },
         [](Bytes& wire) {
             CfgDataFactory factory;
             VeskTest::AddEveryRecordCategory(factory);
             return ReadMessage<ComMsgSetCfg>(
                 wire,
                 [](const ComMsgSetCfg& got) {
                     if (got.CfgDataList.size() != 1)
                         return false;
                     const auto* record = dynamic_cast<const CfgResourceVideoInData*>(got.CfgDataList.front());
                     return record && record->VideoIns.size() == 2 &&
                            record->VideoIns.at(FrontId).Name == Cafe + " door";
                 },
                 std::function<void(ComMsgSetCfg&)>([&](ComMsgSetCfg& m) { m.SetCfgDataFactory(&factory); }));
         }},
    };
}

TEST(LocaleTexts, AMessageWithATextTheLocaleCannotHoldIsRefused) {
    for (const MessageCase& c : MessageCases()) {
        Bytes wire;
        {
            Utf8Locale utf8;
            wire = c.write();
        }
        ASSERT_GT(wire.size(), 24u) << c.label;
        EXPECT_EQ(InLocale(Utf8, [&] { return c.read(wire); }), ReadWhole) << c.label;
        EXPECT_EQ(InLocale(Plain, [&] { return c.read(wire); }), Refused) << c.label;
    }
}

// An ASCII message reads in the C locale as it always did.
TEST(LocaleTexts, AsciiMessagesReadInTheCLocale) {
    Bytes wire;
    {
        Utf8Locale utf8;
        Vesk::ComMsgGetVideoInNameReply sent;
        sent.Names[FrontId] = "Door";
        sent.Names[YardId] = "Yard";
        wire = VeskTest::HostOrderWire(sent);
    }
    EXPECT_EQ(InLocale(Plain,
                       [&] {
                           return ReadMessage<Vesk::ComMsgGetVideoInNameReply>(
                               wire, [](const Vesk::ComMsgGetVideoInNameReply& got) {
                                   return got.Names.size() == 2 && got.Names.at(FrontId) == "Door" &&
                                          got.Names.at(YardId) == "Yard";
                               });
                       }),
              ReadWhole);
}

} // namespace
