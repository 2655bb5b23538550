/*
 * Checks the recorder data helpers against hand-worked answers. It covers the model-family
 * predicates, the conversion between recorder seconds since 1970 and engine milliseconds since
 * 1601, and the splitting of a time range into equal areas. It also covers the mapping of engine
 * PTZ codes to recorder commands and the reading of record-type letters.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"

#include "Frameworks/Common/EngineTime.h"
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace Vesk;

namespace {

TEST(DvrDataHelperTest, ModelFamiliesHoldExactlyTheirNumbers) {
    struct Family {
        const char* name;
        std::function<bool(int)> test;
        std::set<int> members;
    };
    // The model arrays become sets, so each family's expected members can be compared with its
    // predicate one number at a time.
    const std::set<int> krv(std::begin(krv_model), std::end(krv_model));
    const std::set<int> ahd(std::begin(ahd_model), std::end(ahd_model));
    std::set<int> gop = krv;
    // The gop family is every krv model plus these five further numbers.
    gop.insert({162, 163, 182, 183, 191});
    // Continuous PTZ takes these fifteen numbers plus every ahd and every krv model.
    std::set<int> continuous = {151, 152, 153, 154, 155, 156, 291, 292, 293, 311, 312, 313, 321, 322, 323};
    continuous.insert(ahd.begin(), ahd.end());
    continuous.insert(krv.begin(), krv.end());
    const Family families[] = {
        {"h264", isH264DvrModel, std::set<int>(std::begin(h264_model), std::end(h264_model))},
        {"krv", isKRVModel, krv},
        {"hdsdi", isHDSDIModel, {211, 262, 263, 302, 303}},
        {"ahd", isAHDDvrModel, ahd},
        {"tzl", isTZLModel, {262, 263}},
        {"960h", is960HModel, {291, 292, 293, 311, 312, 313, 321, 322, 323}},
        {"g723", isAudioCodecG723Model, {162, 163, 182, 183}},
        {"gop", checkGopNumberModel, gop},
        {"continuous ptz", isContinuousPTZSupportModel, continuous},
    };
    EXPECT_EQ(39u, std::set<int>(std::begin(h264_model), std::end(h264_model)).size());
    EXPECT_EQ(15u, krv.size());
    // Every number from -1 to 999 is tried, so a predicate that accepts an extra model or misses
    // one fails here with the family's name and the model number.
    for (const auto& family : families)
        for (int model = -1; model < 1000; ++model)
            EXPECT_EQ(family.members.count(model) == 1, family.test(model)) << family.name << " " << model;

    // check_model only scans the first n entries: with 15 it finds 443, and with 14 it does not,
    // so 443 is the fifteenth entry.
    EXPECT_TRUE(check_model(krv_model, 15, 443));
    EXPECT_FALSE(check_model(krv_model, 14, 443));
    EXPECT_FALSE(check_model(nullptr, 3, 201));
}

TEST(DvrDataHelperTest, RecorderTimeAndEngineTime) {
    // Seconds become milliseconds plus the 1601-to-1970 offset, so 1394182800 s gives Ms1601To1970
    // + 1394182800000.
    EXPECT_EQ(Ms1601To1970, NuvTimeToVeskTime(0));
    EXPECT_EQ(Ms1601To1970 + 1394182800000LL, NuvTimeToVeskTime(1394182800));
    EXPECT_EQ(Ms1601To1970 - 1000, NuvTimeToVeskTime(-1));
    // 1999 ms past the offset truncates to a single whole second.
    EXPECT_EQ(1u, VeskTimeToNuvTime(11644473601999LL));
    EXPECT_EQ(1394182800u, VeskTimeToNuvTime(NuvTimeToVeskTime(1394182800)));
    // Before 1970 the seconds wrap into the unsigned 32-bit range; the division truncates toward zero.
    EXPECT_EQ(0u, VeskTimeToNuvTime(Ms1601To1970 - 999));
    EXPECT_EQ(0xFFFFFFFFu, VeskTimeToNuvTime(Ms1601To1970 - 1000));
}

TEST(DvrDataHelperTest, TimeAreasSplitARangeEvenly) {
    // 86400 split into 144 areas gives 600 per area, so area 143 runs from 143 × 600 = 85800 up to
    // 86400.
    EXPECT_EQ(85800L, GetTimeStartArea(0L, 86400L, 144, 143));
    EXPECT_EQ(86400L, GetTimeEndArea(0L, 86400L, 144, 143));
    EXPECT_EQ(600L, GetTimeEndArea(0L, 86400L, 144, 0));
    // An index beyond the area count gives a start held at the range's end, 100. The end is 6 × 33
    // = 198, taking the width as 100 / 3 truncated.
    EXPECT_EQ(100L, GetTimeStartArea(0L, 100L, 3, 5));
    EXPECT_EQ(198L, GetTimeEndArea(0L, 100L, 3, 5));
    // No areas at all: the whole range is one area rather than a division by zero.
    EXPECT_EQ(0L, GetTimeStartArea(0L, 100L, 0, 0));
    EXPECT_EQ(100L, GetTimeEndArea(0L, 100L, 0, 0));

    const long long day = NuvTimeToVeskTime(1394150400);
    const long long next = NuvTimeToVeskTime(1394150400 + 86400);
    // A day split into 96 areas gives 900 s each, so area 95 starts 95 × 900 s after midnight and
    // ends at the next day.
    EXPECT_EQ(NuvTimeToVeskTime(1394150400 + 900 * 95), GetTimeStartArea(day, next, 96, 95));
    EXPECT_EQ(next, GetTimeEndArea(day, next, 96, 95));
    // Whole seconds only.
    EXPECT_EQ(NuvTimeToVeskTime(1394150400 + 33), GetTimeEndArea(day + 999, day + 100999LL, 3, 0));
}

TEST(DvrDataHelperTest, EnginePtzCodesMapToRecorderCommands) {
    struct Case {
        int engineCode;
        DvrPtzCmd cmd;
    };
    const Case cases[] = {
        {0x100, DvrPtzCmd(14)}, {0x101, DvrPtzCmd(0)},  {0x102, DvrPtzCmd(1)},  {0x104, DvrPtzCmd(2)},
        {0x108, DvrPtzCmd(3)},  {0x105, DvrPtzCmd(6)},  {0x109, DvrPtzCmd(7)},  {0x106, DvrPtzCmd(8)},
        {0x10a, DvrPtzCmd(9)},  {0x301, DvrPtzCmd(4)},  {0x302, DvrPtzCmd(5)},  {0x401, DvrPtzCmd(13)},
        {0x402, DvrPtzCmd(12)}, {0x501, DvrPtzCmd(10)}, {0x502, DvrPtzCmd(11)}, {0x600, DvrPtzCmd(15)},
        {0x601, DvrPtzCmd(16)}, {0x602, DvrPtzCmd(17)},
    };
    for (const auto& c : cases) {
        // cmd and both params are preset to other values so a call that leaves them unwritten
        // fails the checks.
        DvrPtzCmd cmd = DvrPtzCmd(99);
        int param1 = 7, param2 = 7;
        EXPECT_TRUE(ConvertVeskPtzToNuvDvr(c.engineCode, cmd, param1, param2)) << std::hex << c.engineCode;
        EXPECT_EQ(c.cmd, cmd) << std::hex << c.engineCode;
        EXPECT_EQ(0, param1);
        EXPECT_EQ(0, param2);
    }
    // Unmapped codes return false, yet they still set the stop command and zero both params.
    for (int unmapped : {0x200, 0x103, 0x700, 0}) {
        DvrPtzCmd cmd = DvrPtzCmd(0);
        int param1 = 7, param2 = 7;
        EXPECT_FALSE(ConvertVeskPtzToNuvDvr(unmapped, cmd, param1, param2)) << std::hex << unmapped;
        EXPECT_EQ(DvrPtzStop, cmd);
        EXPECT_EQ(0, param1 + param2);
    }
}

TEST(DvrDataHelperTest, RecordTypeLetters) {
    struct Case {
        const char* letter;
        unsigned int type;
    };
    // Letters are case-sensitive, and "p" gives the same type as "T". Unknown, empty or doubled
    // letters still succeed but give type 0.
    const Case cases[] = {{"T", 1}, {"A", 16}, {"M", 32}, {"p", 1}, {"P", 0x100000},
                          {"", 0},  {"t", 0},  {"TT", 0}, {"m", 0}};
    for (const auto& c : cases) {
        // The preset 12345 shows that the type is written on every call.
        unsigned int type = 12345;
        EXPECT_TRUE(NuvRecTypeToVeskRecType(c.letter, type));
        EXPECT_EQ(c.type, type) << c.letter;
    }
}

} // namespace
