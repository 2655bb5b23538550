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

struct RecordCase {
    const char* label;
    // What the record holds before the load: ASCII texts only, so that it saves in the C locale too.
    std::function<std::unique_ptr<Vesk::CfgData>()> held;
    // The record's element, in UTF-8.
    std::string element;
    std::function<bool(const Vesk::CfgData&)> whole;
};

template <class Record> const Record& As(const Vesk::CfgData& data) {
    return dynamic_cast<const Record&>(data);
}

std::vector<RecordCase> RecordCases() {
    using namespace Vesk;
    const std::string front = VeskTest::FrontVideoInId;
    const std::string yard = VeskTest::YardVideoInId;
    auto videoIns = [] { return std::make_unique<CfgResourceVideoInData>(VeskTest::TwoVideoIns()); };
    return {
        {"attribute of the record element (PrimaryDNS)", VeskTest::FullNetwork,
         "<NetworkInfo IP=\"10.0.0.2\" PrimaryDNS=\"dns." + Cafe + ".example\"/>",
         [](const CfgData& d) {
             return As<CfgNetworkData>(d).PrimaryDNS == "dns." + Cafe + ".example" &&
                    As<CfgNetworkData>(d).IP == "10.0.0.2";
         }},
        {"list item (video input Name)", videoIns,
         "<VideoInList><VideoIn Id=\"" + front + "\" Name=\"" + Cafe + " door\" Use=\"1\"/><VideoIn Id=\"" + yard +
             "\" Name=\"Yard\"/></VideoInList>",
         [](const CfgData& d) {
             const auto& inputs = As<CfgResourceVideoInData>(d).VideoIns;
             return inputs.size() == 2 && inputs.at(FrontId).Name == Cafe + " door" && inputs.at(FrontId).Use == 1;
         }},
        {"element text (log Repository)", VeskTest::FullSystemSetting,
         "<SystemSetting><Log><Repository>/var/log/" + Cafe +
             "</Repository><RetentionTime>30</RetentionTime></Log></SystemSetting>",
         [](const CfgData& d) {
             return As<CfgSystemSettingData>(d).LogSetting.Repository == "/var/log/" + Cafe &&
                    As<CfgSystemSettingData>(d).LogSetting.RetentionTime == 30;
         }},
        // Used to take the text of the item before it.
        {"list item's text (event name)", VeskTest::FullEventNames,
         "<Event><EventName><Event Type=\"1\">Motion</Event><Event Type=\"2\">" + Cafe +
             "</Event></EventName><EventDateTimeFormat>yyyy</EventDateTimeFormat></Event>",
         [](const CfgData& d) {
             const auto& names = As<CfgEventData>(d).EventNames;
             return names.size() == 2 && names.at(2) == Cafe && As<CfgEventData>(d).EventDateTimeFormat == "yyyy";
         }},
        {"element name (an unknown element between two video inputs)", videoIns,
         "<VideoInList><VideoIn Id=\"" + front + "\" Name=\"Door\"/><" + Cafe + "/><VideoIn Id=\"" + yard +
             "\" Name=\"Yard\"/></VideoInList>",
         [](const CfgData& d) { return As<CfgResourceVideoInData>(d).VideoIns.size() == 2; }},
    };
}

// Loads document into record: its Outcome. A refused load must leave every field the record saves as it was.
int LoadRecord(Vesk::CfgData& record, const std::string& document,
               const std::function<bool(const Vesk::CfgData&)>& whole) {
    const std::string before = VeskTest::SaveCfgText(record);
    if (before.empty())
        return NotSaved;
    if (VeskTest::LoadCfgText(record, document) != 0)
        return VeskTest::SaveCfgText(record) == before ? Refused : RefusedChangingTheRecord;
    return whole(record) ? ReadWhole : ReadWithoutTheText;
}

// The record's own reading, as a configuration message calls it on the record element: its result.
int ReadRecordElement(Vesk::CfgData& record, const std::string& document,
                      const std::function<bool(const Vesk::CfgData&)>& whole) {
    Vesk::CfgXmlReader reader;
    if (!reader.Load(document.data(), document.size()))
        return NotParsed;
    if (record.ReadXml(reader, reader.GetRootElement()) != 0)
        return Refused;
    return whole(record) ? ReadWhole : ReadWithoutTheText;
}

TEST(LocaleTexts, ARecordWithATextTheLocaleCannotHoldFailsToLoadAndStaysAsItWas) {
    for (const RecordCase& c : RecordCases()) {
        const std::string document = VeskTest::CfgDocument(c.element);
        auto load = [&] {
            std::unique_ptr<Vesk::CfgData> record = c.held();
            return LoadRecord(*record, document, c.whole);
        };
        EXPECT_EQ(InLocale(Utf8, load), ReadWhole) << c.label;
        EXPECT_EQ(InLocale(Plain, load), Refused) << c.label;
        auto readElement = [&] {
            std::unique_ptr<Vesk::CfgData> record(c.held()->NewCfgData());
            return ReadRecordElement(*record, document, c.whole);
        };
        EXPECT_EQ(InLocale(Utf8, readElement), ReadWhole) << c.label;
        EXPECT_EQ(InLocale(Plain, readElement), Refused) << c.label;
    }
}

class VideoInCreator : public Vesk::CfgDataCreator {
public:
    unsigned long GetCategory() const override { return Vesk::CfgResourceVideoInData::Category; }
    Vesk::CfgData* NewCfgData() override { return new Vesk::CfgResourceVideoInData; }
};

// Steps of the manager's walk in the child, each failing with its own exit code.
enum ManagerStep : int {
    FreshLoadTaken = 20,
    FreshRecordHeld,
    FileChangedByFreshSave,
    HeldLoadFailed,
    HeldNameMissing,
    ReloadTaken,
    HeldRecordChanged,
    FileChangedByHeldSave,
    SaveFailed,
    FileLostTheName,
};

// A video input named "Café door", saved under C.UTF-8: a manager in the C locale neither takes the file nor writes
// it over, whether it loads it afresh or reloads a record it holds, and the name is still in the file.
TEST(LocaleTexts, ASaveAfterAFailedLoadKeepsTheTextInTheFile) {
    TempDir dir;
    const std::string file = dir / "CfgResourceVideoInData.xml";
    Vesk::CfgResourceVideoInData saved = VeskTest::TwoVideoIns();
    saved.VideoIns[FrontId].Name = Cafe + " door";
    {
        Utf8Locale utf8;
        ASSERT_EQ(saved.Save(file), 0);
    }
    const std::string original = ReadFile(file);
    ASSERT_NE(original.find(Cafe + " door"), std::string::npos);

    const int step = InLocale(Plain, [&]() -> int {
        Vesk::CfgDataFactory factory;
        factory.AddCreator(new VideoInCreator);
        const unsigned long category = Vesk::CfgResourceVideoInData::Category;

        // A manager that loads the file afresh holds no record of it, so it saves none.
        Vesk::CfgMgr fresh;
        fresh.SetDataFactory(&factory);
        fresh.SetDir(dir.Path());
        std::set<unsigned long> failed;
        fresh.Load(&failed);
        if (failed.count(category) == 0)
            return FreshLoadTaken;
        Vesk::CfgDataPtr none;
        if (fresh.GetCfgData(category, none) == 0)
            return FreshRecordHeld;
        fresh.Save();
        if (ReadFile(file) != original)
            return FileChangedByFreshSave;

        // A record loaded while the locale could hold the name keeps it when a reload fails.
        Vesk::CfgMgr held;
        held.SetDataFactory(&factory);
        held.SetDir(dir.Path());
        std::locale::global(std::locale(Utf8));
        if (held.Load(category) != 0)
            return HeldLoadFailed;
        Vesk::CfgDataPtr record;
        held.GetCfgData(category, record);
        auto& inputs = static_cast<Vesk::CfgResourceVideoInData&>(*record).VideoIns;
        if (inputs.size() != 2 || inputs.at(FrontId).Name != Cafe + " door")
            return HeldNameMissing;
        std::locale::global(std::locale(Plain));
        if (held.Load(category) == 0)
            return ReloadTaken;
        if (record->Test(saved) == 0 || inputs.at(FrontId).Name != Cafe + " door")
            return HeldRecordChanged;
        // The name cannot be written in this locale, so the file stays as it was rather than losing it.
        held.Save(category);
        if (ReadFile(file) != original)
            return FileChangedByHeldSave;
        std::locale::global(std::locale(Utf8));
        if (held.Save(category) != 0)
            return SaveFailed;
        Vesk::CfgResourceVideoInData reread;
        if (reread.Load(file) != 0 || reread.VideoIns.at(FrontId).Name != Cafe + " door")
            return FileLostTheName;
        return 0;
    });
    EXPECT_EQ(step, 0);
    EXPECT_EQ(ReadFile(file), original);
}

} // namespace
