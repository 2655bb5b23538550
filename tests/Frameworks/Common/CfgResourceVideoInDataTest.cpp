/*
 * Tests the video-input record: a file round trip that includes the fields equality leaves out,
 * the exact stored forms of its numbers, refusal of foreign envelopes and versions, the reading
 * rules for repeated or missing identifiers, PTZ and privacy zones, the fields equality compares,
 * and Clone, NewCfgData and Clear, also against a record of another class. Every sample starts as
 * a fresh copy of TwoVideoIns, whose inputs are keyed by the two shared identifiers. MakeId turns
 * that identifier text into the Guid keys used for lookups in VideoIns, so each document and each
 * lookup names an input by the same text.
 */
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"

#include "Platform/Configuration/CfgXmlReader.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/CfgRecordText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using Vesk::CfgResourceVideoInData;
using Vesk::Guid;

namespace {

// Local names for the shared identifier texts, used both inside the XML documents and as map keys
// through MakeId.
const char* const FrontId = VeskTest::FrontVideoInId;
const char* const YardId = VeskTest::YardVideoInId;

// Starts from a value-initialized Guid and ignores what FromString answers, so each text passed
// here must be a well-formed identifier.
Guid MakeId(const char* text) {
    Guid id = {};
    id.FromString(text);
    return id;
}

// Returns a new copy on each call, so a case may change its record without touching the next case.
CfgResourceVideoInData TwoInputs() {
    return VeskTest::TwoVideoIns();
}

// Every field, including those that equality leaves out.
void ExpectSameFields(const CfgResourceVideoInData::VideoIn& a, const CfgResourceVideoInData::VideoIn& b) {
    // Checks equality first, then one by one the fields that equality leaves out, which would
    // otherwise go unchecked.
    EXPECT_TRUE(a == b);
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place.
    EXPECT_DOUBLE_EQ(a.FrameRate, b.FrameRate);
    EXPECT_EQ(a.VideoResWidth, b.VideoResWidth);
    EXPECT_EQ(a.VideoResHeight, b.VideoResHeight);
    EXPECT_EQ(a.CodecId, b.CodecId);
    EXPECT_EQ(a.BitRateMode, b.BitRateMode);
    EXPECT_EQ(a.BitRate, b.BitRate);
    EXPECT_EQ(a.UseCovert, b.UseCovert);
}

// A record of another class on the same template.
class CfgOtherData : public Vesk::CfgDataTemplate<CfgOtherData> {
public:
    // Category, FileName and ElementName are read by the template. ElementName is the same as the
    // video-input record's "VideoInList", so only the class tells the two records apart in Test
    // and Clone.
    static constexpr unsigned long Category = 99;
    static constexpr const char* FileName = "CfgOtherData.xml";
    static constexpr const char* ElementName = "VideoInList";

    int Value = 0;

    // The minimal members the template needs: Clear resets the one field, and reading and writing
    // do nothing.
    void Clear() override { Value = 0; }
    bool Equals(const CfgOtherData& other) const { return Value == other.Value; }
    void ReadContent(Vesk::VeskXmlReader&, Vesk::XmlReader::Element*) {}
    void WriteContent(Vesk::VeskXmlWriter&) const {}
};

} // namespace

TEST(CfgResourceVideoInDataTest, SavedToItsFileAndLoadedBackEqual) {
    TempDir dir;
    CfgResourceVideoInData saved = TwoInputs();
    std::string name;
    saved.GetFileName(name);
    EXPECT_EQ(name, "CfgResourceVideoInData.xml");
    ASSERT_EQ(saved.Save(dir / name), 0);

    const std::string text = ReadFile(dir / "CfgResourceVideoInData.xml");
    // Right after the envelope, the list must open with the input of this identifier, with Name as
    // the first attribute after Id.
    EXPECT_NE(text.find("<Vesk><Configuration Version=\"1\"><VideoInList><VideoIn Id=\"00112233-4455-4677-8899-"
                        "aabbccddeeff\" Name=\"Yard\""),
              std::string::npos)
        << text;
    // Numbers in their stored forms: six decimals, unsigned 32-bit values through their signed reading.
    EXPECT_NE(text.find("FrameRate=\"29.970000\""), std::string::npos) << text;
    // 3000000000 read as signed 32-bit: 3000000000 − 4294967296 = −1294967296.
    EXPECT_NE(text.find("BitRate=\"-1294967296\""), std::string::npos) << text;
    EXPECT_NE(text.find("UseCovert=\"1\""), std::string::npos) << text;
    // Protocol="-1" is the same rule: the largest unsigned 32-bit value, 4294967295, read as
    // signed is −1.
    EXPECT_NE(text.find("<PTZ Protocol=\"-1\" BaudRate=\"9600\" Address=\"7\" Port=\"1\" Mode=\"2\" Parity=\"3\" "
                        "Databit=\"8\" Stopbit=\"1\"/>"),
              std::string::npos)
        << text;
    // VertBlockCount is written as unsigned, 65535, while UseLayer shows −1; each block is one
    // byte, written 0, 1 and 255.
    EXPECT_NE(text.find("<PrivacyZone UseLayer=\"-1\" HorzBlockCount=\"2\" VertBlockCount=\"65535\"><Block "
                        "Set=\"0\"/><Block Set=\"1\"/><Block Set=\"255\"/></PrivacyZone>"),
              std::string::npos)
        << text;

    CfgResourceVideoInData loaded;
    // An entry placed before Load must be gone afterwards: Load replaces the contents, and the
    // size check of 2 below proves it.
    loaded.VideoIns[MakeId("11111111-2222-4333-8444-555555555555")].Name = "dropped by Load";
    ASSERT_EQ(loaded.Load(dir / name), 0);
    // Test answers nonzero when the records are equal.
    EXPECT_NE(loaded.Test(saved), 0);
    ASSERT_EQ(loaded.VideoIns.size(), 2u);
    ExpectSameFields(loaded.VideoIns[MakeId(FrontId)], saved.VideoIns[MakeId(FrontId)]);
    ExpectSameFields(loaded.VideoIns[MakeId(YardId)], saved.VideoIns[MakeId(YardId)]);
}

TEST(CfgResourceVideoInDataTest, EmptyRecordWritesTheBareListAndReadsBackEmpty) {
    CfgResourceVideoInData empty;
    // A record with no input is written as a self-closing VideoInList; loading that text into a
    // two-input record empties it.
    const std::string text = VeskTest::SaveCfgText(empty);
    EXPECT_NE(text.find("<VideoInList/>"), std::string::npos) << text;
    CfgResourceVideoInData loaded = TwoInputs();
    EXPECT_EQ(VeskTest::LoadCfgText(loaded, text), 0);
    EXPECT_TRUE(loaded.VideoIns.empty());
}

// Documents that are no configuration of this system, or not of this version, are refused and leave the record
// cleared.
TEST(CfgResourceVideoInDataTest, RefusesOtherVersionsAndEnvelopes) {
    // A valid list, so each refusal below comes from the envelope alone; the last step loads the
    // same list in the default envelope and gets exactly one input.
    const std::string list = "<VideoInList><VideoIn Id=\"" + std::string(FrontId) + "\" Name=\"A\"/></VideoInList>";
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"version 2", VeskTest::CfgDocument(list, " Version=\"2\"")},
        {"version 1.0", VeskTest::CfgDocument(list, " Version=\"1.0\"")},
        {"second attribute", VeskTest::CfgDocument(list, " Version=\"1\" Mode=\"x\"")},
        {"other record element", VeskTest::CfgDocument("<AudioInList/>")},
        {"no record element", VeskTest::CfgDocument("")},
        {"other root", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Other><Configuration Version=\"1\">" + list +
                           "</Configuration></Other>"},
        {"not XML", "<Vesk><Configuration"},
    };
    // Each case starts from two inputs, so the empty map afterwards shows that a refused load
    // clears the record.
    for (const auto& c : cases) {
        CfgResourceVideoInData data = TwoInputs();
        // "1.0" and an extra attribute are both refused, so the version must be the exact text "1"
        // and stand alone.
        EXPECT_EQ(VeskTest::LoadCfgText(data, c.text), 1) << c.label;
        EXPECT_TRUE(data.VideoIns.empty()) << c.label;
    }
    CfgResourceVideoInData data;
    EXPECT_EQ(VeskTest::LoadCfgText(data, VeskTest::CfgDocument(list)), 0);
    EXPECT_EQ(data.VideoIns.size(), 1u);
}

TEST(CfgResourceVideoInDataTest, MalformedIdentifierFailsWithoutThrowing) {
    const struct {
        const char* label;
        std::string items;
    } cases[] = {
        {"malformed Id", "<VideoIn Id=\"not-a-guid\" Name=\"B\"/>"},
        {"malformed CodecId", "<VideoIn Id=\"" + std::string(YardId) + "\" CodecId=\"{12345\" Name=\"B\"/>"},
    };
    // Each case puts one valid input first, so what a failed read leaves behind can be checked.
    for (const auto& c : cases) {
        const std::string text = VeskTest::CfgDocument("<VideoInList><VideoIn Id=\"" + std::string(FrontId) +
                                                       "\" Name=\"A\"/>" + c.items + "</VideoInList>");
        CfgResourceVideoInData data;
        int result = 0;
        EXPECT_NO_THROW(result = VeskTest::LoadCfgText(data, text)) << c.label;
        EXPECT_EQ(result, 1) << c.label;
        // What was read before the bad text stays.
        ASSERT_EQ(data.VideoIns.count(MakeId(FrontId)), 1u) << c.label;
        EXPECT_EQ(data.VideoIns[MakeId(FrontId)].Name, "A") << c.label;
        EXPECT_EQ(data.VideoIns.size(), 1u) << c.label;

        // ReadXml called directly, as a configuration message does, answers a failure as well.
        std::string copy = text;
        Vesk::CfgXmlReader reader;
        // The reader takes the same bytes as LoadCfgText; Load answering true shows the text is
        // well-formed XML, so any failure comes from the record.
        ASSERT_TRUE(reader.Load(copy.data(), copy.size()));
        CfgResourceVideoInData direct;
        // ReadXml is passed the document's root element, the Vesk element, instead of going
        // through the record's own Load.
        EXPECT_NO_THROW(result = direct.ReadXml(reader, reader.GetRootElement())) << c.label;
        EXPECT_EQ(result, 1) << c.label;
    }
}

TEST(CfgResourceVideoInDataTest, ReadingRules) {
    const std::string front = FrontId;
    const struct {
        const char* label;
        std::string items;
        std::function<void(CfgResourceVideoInData&)> check;
    } cases[] = {
        {"second element with the same Id replaces the first, zones included",
         "<VideoIn Id=\"" + front +
             "\" Name=\"A\" Use=\"1\"><PrivacyZoneList><PrivacyZone UseLayer=\"1\"/>"
             "</PrivacyZoneList></VideoIn><VideoIn Id=\"" +
             front + "\" Name=\"B\"/>",
         [](CfgResourceVideoInData& d) {
             // The second element with the same Id replaces the whole input: Use returns to 0 and
             // the zone list is emptied, not merged.
             ASSERT_EQ(d.VideoIns.size(), 1u);
             const auto& v = d.VideoIns[MakeId(FrontId)];
             EXPECT_EQ(v.Name, "B");
             EXPECT_EQ(v.Use, 0);
             EXPECT_TRUE(v.PrivacyZones.empty());
         }},
        {"element without Id replaces the one before it",
         "<VideoIn Id=\"" + front + "\" Name=\"A\"/><VideoIn Name=\"B\"/><VideoIn Id=\"\" Name=\"C\"/>",
         [](CfgResourceVideoInData& d) {
             // Both the element without Id and the one with an empty Id land on the front input,
             // so the last one, C, wins.
             ASSERT_EQ(d.VideoIns.size(), 1u);
             EXPECT_EQ(d.VideoIns[MakeId(FrontId)].Name, "C");
         }},
        {"first element without Id is kept under the nil identifier", "<VideoIn Name=\"A\"/>",
         [](CfgResourceVideoInData& d) {
             ASSERT_EQ(d.VideoIns.size(), 1u);
             // GuidNone is the key used when no earlier input exists.
             EXPECT_EQ(d.VideoIns[Vesk::GuidNone].Name, "A");
         }},
        {"both spellings of the covert flag are read", "<VideoIn Id=\"" + front + "\" UseConvert=\"1\"/>",
         [](CfgResourceVideoInData& d) { EXPECT_EQ(d.VideoIns[MakeId(FrontId)].UseCovert, 1); }},
        {"zone list skips other elements and blocks whose first attribute is not Set",
         "<VideoIn Id=\"" + front +
             "\"><PrivacyZoneList><Other/><PrivacyZone HorzBlockCount=\"70000\"><Block "
             "Set=\"3\"/><Block Other=\"1\" Set=\"4\"/><Block Set=\"300\" Other=\"1\"/></PrivacyZone><PrivacyZone/>"
             "</PrivacyZoneList></VideoIn>",
         [](CfgResourceVideoInData& d) {
             // Two zones: the Other element in the list is skipped and the empty PrivacyZone still
             // counts. HorzBlockCount keeps 16 bits, 70000 − 65536 = 4464. Set="3" is kept, the
             // block whose first attribute is Other is skipped, and Set="300" keeps 8 bits, 300 −
             // 256 = 44.
             const auto& zones = d.VideoIns[MakeId(FrontId)].PrivacyZones;
             ASSERT_EQ(zones.size(), 2u);
             EXPECT_EQ(zones.front().HorzBlockCount, 70000 % 65536);
             EXPECT_EQ(zones.front().Blocks, (std::list<unsigned char>{3, 300 % 256}));
             EXPECT_TRUE(zones.back().Blocks.empty());
         }},
        {"a later PTZ element overwrites only what it carries",
         "<VideoIn Id=\"" + front + "\"><PTZ Protocol=\"5\" Port=\"2\"/><PTZ Port=\"9\"/></VideoIn>",
         [](CfgResourceVideoInData& d) {
             // Protocol stays 5 from the first PTZ element; only Port changes, from 2 to 9.
             const auto& ptz = d.VideoIns[MakeId(FrontId)].Ptz;
             EXPECT_EQ(ptz.Protocol, 5u);
             EXPECT_EQ(ptz.Port, 9);
         }},
        {"flags written as text read as 0, other elements are skipped",
         "<Other/><VideoIn Id=\"" + front + "\" Use=\"true\" UsePtz=\"1\" Unknown=\"5\"/>",
         [](CfgResourceVideoInData& d) {
             // Use="true" reads as 0, the unknown attribute is ignored, and the Other element adds
             // no input.
             ASSERT_EQ(d.VideoIns.size(), 1u);
             EXPECT_EQ(d.VideoIns[MakeId(FrontId)].Use, 0);
             EXPECT_EQ(d.VideoIns[MakeId(FrontId)].UsePtz, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CfgResourceVideoInData data;
        ASSERT_EQ(VeskTest::LoadCfgText(data, VeskTest::CfgDocument("<VideoInList>" + c.items + "</VideoInList>")), 0);
        c.check(data);
    }
}

TEST(CfgResourceVideoInDataTest, EqualityLeavesTheStreamCodingOut) {
    // Each case changes only the front input of b; equal says whether Test must still find a and b
    // equal.
    const struct {
        const char* label;
        std::function<void(CfgResourceVideoInData::VideoIn&)> change;
        bool equal;
    } cases[] = {
        {"FrameRate", [](auto& v) { v.FrameRate = 12.5; }, true},
        {"resolution",
         [](auto& v) {
             v.VideoResWidth = 1;
             v.VideoResHeight = 2;
         },
         true},
        {"CodecId", [](auto& v) { v.CodecId.Clear(); }, true},
        {"BitRateMode and BitRate",
         [](auto& v) {
             v.BitRateMode = 1;
             v.BitRate = 2;
         },
         true},
        {"Name", [](auto& v) { v.Name += "x"; }, false},
        {"Use", [](auto& v) { v.Use = 0; }, false},
        {"VideoStd", [](auto& v) { v.VideoStd = 1; }, false},
        {"UsePtz", [](auto& v) { v.UsePtz = 0; }, false},
        {"PTZ Stopbit", [](auto& v) { v.Ptz.Stopbit = 2; }, false},
        {"UseCovert", [](auto& v) { v.UseCovert = 0; }, false},
        {"UsePrivacyZone", [](auto& v) { v.UsePrivacyZone = 0; }, false},
        {"zone block", [](auto& v) { v.PrivacyZones.front().Blocks.back() = 7; }, false},
        {"zone count", [](auto& v) { v.PrivacyZones.pop_back(); }, false},
        {"Watermark", [](auto& v) { v.Watermark = 0; }, false},
    };
    for (const auto& c : cases) {
        CfgResourceVideoInData a = TwoInputs();
        CfgResourceVideoInData b = TwoInputs();
        c.change(b.VideoIns[MakeId(FrontId)]);
        // The first four cases, the stream coding fields, keep the records equal; every other
        // change makes them differ.
        EXPECT_EQ(a.Test(b) != 0, c.equal) << c.label;
    }
    CfgResourceVideoInData a = TwoInputs();
    CfgResourceVideoInData b = TwoInputs();
    // Dropping one input also makes the records differ, even though every input left is unchanged.
    b.VideoIns.erase(MakeId(YardId));
    EXPECT_EQ(a.Test(b), 0);
}

TEST(CfgResourceVideoInDataTest, CloneNewAndClear) {
    CfgResourceVideoInData source = TwoInputs();
    // NewCfgData must make a new, empty video-input record that reports category 2.
    std::unique_ptr<Vesk::CfgData> made(source.NewCfgData());
    ASSERT_NE(dynamic_cast<CfgResourceVideoInData*>(made.get()), nullptr);
    EXPECT_EQ(made->GetCategory(), 2u);
    EXPECT_TRUE(static_cast<CfgResourceVideoInData&>(*made).VideoIns.empty());

    auto& target = static_cast<CfgResourceVideoInData&>(*made);
    // An input that the source does not have must be gone after Clone; the size check of 2 below
    // proves it.
    target.VideoIns[MakeId("11111111-2222-4333-8444-555555555555")].Name = "replaced";
    source.Clone(target);
    EXPECT_NE(target.Test(source), 0);
    ASSERT_EQ(target.VideoIns.size(), 2u);
    ExpectSameFields(target.VideoIns[MakeId(FrontId)], source.VideoIns[MakeId(FrontId)]);

    // For this record, InitFactoryDefault leaves no input, the same as Clear.
    target.InitFactoryDefault();
    EXPECT_TRUE(target.VideoIns.empty());
    source.Clear();
    EXPECT_TRUE(source.VideoIns.empty());
}

// The two classes share the same element name, yet Test answers 0 in both directions, and Clone
// across the two classes leaves the target unchanged.
TEST(CfgResourceVideoInDataTest, RecordsOfAnotherClassAreNeverEqualNorCopied) {
    CfgResourceVideoInData videoIns = TwoInputs();
    CfgOtherData other;
    other.Value = 5;
    EXPECT_EQ(videoIns.Test(other), 0);
    EXPECT_EQ(other.Test(videoIns), 0);
    videoIns.Clone(other);
    EXPECT_EQ(other.Value, 5);
    other.Clone(videoIns);
    EXPECT_EQ(videoIns.VideoIns.size(), 2u);
    // Copying a record onto itself keeps it.
    videoIns.Clone(videoIns);
    EXPECT_EQ(videoIns.VideoIns.size(), 2u);
}
