#include "Frameworks/Common/ComMsg/Bodies/RecProfile.h"
#include "Frameworks/Common/ComMsg/Xml/RecProfileHelper.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Vesk::RecProfile;
using VeskTest::GuidOf;

using VeskTest::IdA;
using VeskTest::IdB;
using VeskTest::IdC;

std::string Written(const RecProfile& profile) {
    return VeskTest::WrittenInside(
        [&](Vesk::VeskXmlWriter& writer) { Vesk::RecProfileHelper::WriteXml(profile, writer); });
}

// Reads the profile from the element Test of the fragment into profile.
void ReadInto(RecProfile& profile, const std::string& fragment) {
    ASSERT_TRUE(VeskTest::ReadInside(fragment, [&](Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* element) {
        Vesk::RecProfileHelper::ReadXml(profile, reader, element);
    })) << fragment;
}

Vesk::MotionZone Zone(int regionType) {
    Vesk::MotionZone zone;
    zone.RegionType = regionType;
    zone.Sensitivity = 3;
    zone.HorzBlockCount = 4;
    Vesk::Bits row(4);
    row.Set(0);
    row.Set(3);
    zone.BlockList.push_back(row);
    zone.WindowList.push_back({1, 2, 3, 4});
    return zone;
}

TEST(RecProfileXml, EmptyProfileWritesEveryListButTheContinuousSet) {
    EXPECT_EQ(Written(RecProfile()), "<Test Name=\"\" Color=\"0\"><AudioInRecList/><MotionRecList/><AlarmInRecList/>"
                                     "<VideoLossRecList/><NormalRecQualityList/><EmgRecQualityList/><RecPriority/>"
                                     "</Test>");
}

TEST(RecProfileXml, ElementAndAttributeNamesInTheirOrder) {
    RecProfile profile;
    profile.Name = "Day";
    profile.Color = 0xFFFFFFFF;
    profile.AudioInRecList[GuidOf(IdA.c_str())] = {GuidOf(IdB.c_str()), 1, 64000};
    profile.ContinuousRecList = {GuidOf(IdA.c_str())};
    RecProfile::MotionRec motion;
    motion.PreRecTime = 5;
    motion.PostRecTime = 10;
    motion.LinkedVideoIns = {GuidOf(IdB.c_str())};
    motion.MotionZoneList.push_back(Zone(Vesk::MotionZone::RegionWindows));
    profile.MotionRecList[GuidOf(IdA.c_str())] = motion;
    profile.AlarmInRecList[GuidOf(IdB.c_str())] = {1, 2, {}};
    profile.NormalRecQualityList[GuidOf(IdA.c_str())] = {30, 704, 480, GuidOf(IdC.c_str()), 2, 512};
    profile.RecPriority = {3, 1};

    EXPECT_EQ(Written(profile),
              "<Test Name=\"Day\" Color=\"-1\">"
              "<AudioInRecList><AudioInRec AudioInId=\"" +
                  IdA + "\" CodecId=\"" + IdB +
                  "\" BitRateMode=\"1\" BitRate=\"64000\"/></AudioInRecList>"
                  "<ContinuousRecList><ContinuousRec VideoInId=\"" +
                  IdA +
                  "\"/></ContinuousRecList>"
                  "<MotionRecList><MotionRec VideoInId=\"" +
                  IdA +
                  "\" PreRecTime=\"5\" PostRecTime=\"10\">"
                  "<LinkedVideoIns><VideoIn Id=\"" +
                  IdB +
                  "\"/></LinkedVideoIns>"
                  "<MotionZoneList><Zone RegionType=\"2\" Sensitivity=\"3\"><WindowList>"
                  "<Window Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"4\"/></WindowList></Zone></MotionZoneList>"
                  "</MotionRec></MotionRecList>"
                  "<AlarmInRecList><AlarmInRec AlarmInId=\"" +
                  IdB +
                  "\" PreRecTime=\"1\" PostRecTime=\"2\"/>"
                  "</AlarmInRecList><VideoLossRecList/>"
                  "<NormalRecQualityList><NormalRecQuality VideoInId=\"" +
                  IdA +
                  "\" FrameRate=\"30.000000\" BitRateMode=\"2\" BitRate=\"512\" VideoResWidth=\"704\" "
                  "VideoResHeight=\"480\" CodecId=\"" +
                  IdC +
                  "\"/></NormalRecQualityList><EmgRecQualityList/>"
                  "<RecPriority><Priority RecType=\"3\"/><Priority RecType=\"1\"/></RecPriority></Test>");
}

TEST(RecProfileXml, ProfileReadFromItsOwnFormEqualsTheOriginal) {
    RecProfile profile;
    profile.Name = "Night & weekend";
    profile.Color = 0x80FF00FF;
    profile.AudioInRecList[GuidOf(IdB.c_str())] = {GuidOf(IdC.c_str()), 2, 0x90000000};
    profile.ContinuousRecList = {GuidOf(IdA.c_str()), GuidOf(IdC.c_str())};
    RecProfile::MotionRec motion;
    motion.PreRecTime = 2147483647;
    motion.PostRecTime = 1;
    motion.MotionZoneList.push_back(Zone(Vesk::MotionZone::RegionBlocks));
    motion.MotionZoneList.back().WindowList.clear();
    motion.MotionZoneList.push_back(Zone(Vesk::MotionZone::RegionWindows));
    motion.MotionZoneList.back().BlockList.clear();
    motion.MotionZoneList.back().HorzBlockCount = 0;
    profile.MotionRecList[GuidOf(IdC.c_str())] = motion;
    profile.VideoLossRecList[GuidOf(IdA.c_str())] = {7, 8, {GuidOf(IdB.c_str()), GuidOf(IdC.c_str())}};
    profile.EmgRecQualityList[GuidOf(IdB.c_str())] = {12.5, -1, 240, Vesk::GuidNone, 65535, 4000000000U};
    profile.RecPriority = {0xFFFFFFFF, 0, 7};

    RecProfile got;
    ReadInto(got, Written(profile));
    EXPECT_TRUE(got == profile) << Written(got);
}

TEST(RecProfileXml, EachZoneWritesOnlyTheListOfItsRegionTypeAndReadsBoth) {
    struct Case {
        int regionType;
        bool blocks;
        bool windows;
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        const std::string xml = VeskTest::WrittenInside([&](Vesk::VeskXmlWriter& writer) {
            Vesk::RecProfileHelper::WriteMotionZoneList(writer, {Zone(c.regionType)});
        });
        EXPECT_EQ(xml.find("<BlockList HorzBlockCount=\"4\"><Block Value=\"1001\"/></BlockList>") != std::string::npos,
                  c.blocks)
            << xml;
        EXPECT_EQ(xml.find("<WindowList>") != std::string::npos, c.windows) << xml;
    }

    RecProfile got;
    ReadInto(got, "<Test><MotionRecList><MotionRec VideoInId=\"" + IdA +
                      "\"><MotionZoneList><Zone RegionType=\"3\" Sensitivity=\"3\"><BlockList HorzBlockCount=\"4\">"
                      "<Block Value=\"1001\"/></BlockList><WindowList><Window Left=\"1\" Top=\"2\" Right=\"3\" "
                      "Bottom=\"4\"/></WindowList></Zone></MotionZoneList></MotionRec></MotionRecList></Test>");
    ASSERT_EQ(got.MotionRecList.size(), 1u);
    const auto& zones = got.MotionRecList.begin()->second.MotionZoneList;
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_TRUE(zones.front() == Zone(3));
}

TEST(RecProfileXml, FirstEntryOfAKeyWinsAndPrioritiesSkipOtherChildren) {
    RecProfile got;
    ReadInto(got, "<Test Color=\"4294967295\"><MotionRecList><MotionRec VideoInId=\"" + IdA +
                      "\" PreRecTime=\"1\"/><MotionRec VideoInId=\"" + IdA +
                      "\" PreRecTime=\"2\"/></MotionRecList>"
                      "<RecPriority><Priority RecType=\"4\"/><Other RecType=\"9\"/><Priority RecType=\"5\"/>"
                      "</RecPriority></Test>");
    EXPECT_EQ(got.Color, 0xFFFFFFFFu);
    ASSERT_EQ(got.MotionRecList.size(), 1u);
    EXPECT_EQ(got.MotionRecList.begin()->second.PreRecTime, 1u);
    EXPECT_EQ(got.RecPriority, (std::deque<unsigned int>{4, 5}));
}

TEST(RecProfileXml, LargeUnsignedLongTravelsAsItsLow32BitsSigned) {
    RecProfile profile;
    profile.AlarmInRecList[GuidOf(IdA.c_str())] = {3000000000UL, 0, {}};
    const std::string xml = Written(profile);
    EXPECT_NE(xml.find("PreRecTime=\"-1294967296\""), std::string::npos) << xml;
    RecProfile got;
    ReadInto(got, xml);
    EXPECT_EQ(got.AlarmInRecList.at(GuidOf(IdA.c_str())).PreRecTime, 0xFFFFFFFFB2D05E00UL);
}

TEST(RecProfileXml, ReadingKeepsWhatTheProfileHeldAndANullElementReadsNothing) {
    RecProfile got;
    got.Name = "Kept";
    got.RecPriority = {1};
    got.ContinuousRecList = {GuidOf(IdB.c_str())};
    ReadInto(got, "<Test><ContinuousRecList><ContinuousRec VideoInId=\"" + IdA +
                      "\"/></ContinuousRecList><RecPriority><Priority RecType=\"2\"/></RecPriority></Test>");
    EXPECT_EQ(got.Name, "Kept");
    EXPECT_EQ(got.RecPriority, (std::deque<unsigned int>{1, 2}));
    EXPECT_EQ(got.ContinuousRecList.size(), 2u);

    Vesk::ComMsgXmlReader idle;
    Vesk::RecProfileHelper::ReadXml(got, idle, nullptr);
    EXPECT_EQ(got.Name, "Kept");
}

TEST(RecProfile, CopiesAreEqualAndIndependent) {
    RecProfile profile;
    profile.MotionRecList[GuidOf(IdA.c_str())].MotionZoneList.push_back(Zone(1));
    RecProfile copy = profile;
    EXPECT_TRUE(copy == profile);
    copy.MotionRecList.begin()->second.MotionZoneList.front().BlockList.front().Reset(0);
    EXPECT_TRUE(copy != profile);
}

} // namespace
