/*
 * Checks the PTZ command table both ways: every code gives its name and every name gives its code.
 * It also checks that anything outside the table is refused and leaves the output untouched,
 * including when eight threads make the process's first lookups at once. Then it checks
 * ComMsgSetPtzControl's XML: commands travel as names, are read back as codes, and malformed
 * records are dropped or refused. Its reply is shown to be the header alone.
 */
#include "Frameworks/Common/ComMsg/Xml/PtzCmdConvertor.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"

#include "tests/Frameworks/Common/MsgRoundTrip.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Vesk;
using VeskTest::IdText;
using VeskTest::MakeId;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

// One row of the table under test: a command code and the name the protocol gives it.
struct Pair {
    int code;
    const char* name;
};
// The whole table, as the protocol names it.
const Pair Table[] = {
    {0x100, "Move Stop"},
    {0x101, "Move Pan Left"},
    {0x102, "Move Pan Right"},
    {0x104, "Move Tilt Up"},
    {0x108, "Move Tilt Down"},
    {0x105, "Move Pan Left Tilt Up"},
    {0x109, "Move Pan Left Tilt Down"},
    {0x106, "Move Pan Right Tilt Up"},
    {0x10A, "Move Pan Right Tilt Down"},
    {0x700, "Auto Pan"},
    {0x701, "Auto Pan Start Pos"},
    {0x702, "Auto Pan End Pos"},
    {0x800, "Auto Tilt"},
    {0x801, "Auto Tilt Start Pos"},
    {0x802, "Auto Tilt End Pos"},
    {0x301, "Zoom In"},
    {0x302, "Zoom Out"},
    {0x401, "Focus Far"},
    {0x402, "Focus Near"},
    {0x403, "Focus Auto"},
    {0x501, "Iris Open"},
    {0x502, "Iris Close"},
    {0x503, "Iris Auto"},
    {0x200, "Speed Up"},
    {0x201, "Speed Down"},
    {0x600, "Preset Set"},
    {0x601, "Preset Clear"},
    {0x602, "Preset Move"},
};

// Checks every pair both ways and a few codes and names outside the table; the number of mismatches.
int Mismatches() {
    // Each of the 28 pairs can add up to two mismatches, each outside code one and each outside
    // name one, so the count runs from 0 to 69.
    int wrong = 0;
    for (const Pair& pair : Table) {
        std::string name;
        int code = -1;
        // A failed lookup and a lookup that returns the wrong name both count as a mismatch.
        if (!PtzCmdConvertor::CodeToName(pair.code, name) || name != pair.name)
            ++wrong;
        if (!PtzCmdConvertor::NameToCode(pair.name, code) || code != pair.code)
            ++wrong;
    }
    // Codes that lie between or beyond the table's entries, 0 and -1 among them. The lookup must
    // fail and leave "kept" in place.
    for (int code : {0, 0x103, 0x107, 0x300, 0x400, 0x603, 0x900, -1}) {
        std::string name = "kept";
        if (PtzCmdConvertor::CodeToName(code, name) || name != "kept")
            ++wrong;
    }
    // Names that differ from a table name only in case, spacing or length, or that are empty, must
    // fail to match and leave 77 in place.
    for (const char* name : {"preset move", "Preset  Move", "Preset Move ", "Tilt", ""}) {
        int code = 77;
        if (PtzCmdConvertor::NameToCode(name, code) || code != 77)
            ++wrong;
    }
    return wrong;
}

// Run alone (as the test runner runs each test in a process of its own) this is the process's first lookup: the
// threads race to fill the table.
TEST(PtzCmdConvertor, ThreadsRacingTheFirstLookupAllSeeTheWholeTable) {
    constexpr int ThreadCount = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    // Each thread writes only its own slot, so the results need no lock.
    std::vector<int> wrong(ThreadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] {
            // Each thread signals that it is running, then spins until go is set. That way the
            // lookups start together instead of one after another as the threads are created.
            ++ready;
            while (!go)
                std::this_thread::yield();
            wrong[t] = Mismatches();
        });
    }
    // Releases the threads only once all eight are waiting.
    while (ready < ThreadCount)
        std::this_thread::yield();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < ThreadCount; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(PtzCmdConvertor, EveryCodeAndNameBothWays) {
    EXPECT_EQ(Mismatches(), 0);
    // Filling again changes nothing.
    PtzCmdConvertor::Init();
    EXPECT_EQ(Mismatches(), 0);
}

// Builds a heap-allocated control for the id MakeId(n) holding the given (command, value) actions.
MsgBodyPtzControl* Control(unsigned char n, std::initializer_list<MsgBodyPtzAction> actions) {
    auto* control = new MsgBodyPtzControl;
    control->VideoInId = MakeId(n);
    control->Actions = actions;
    return control;
}

TEST(ComMsgSetPtzControl, CommandsTravelByNameAndComeBack) {
    ComMsgSetPtzControl request;
    // The request's id, checked against the fixed value the protocol uses.
    EXPECT_EQ(request.MsgId, 0x10030008u);
    request.PtzControls.push_back(Control(1, {{0x101, 5}, {0x602, 3}}));
    // 0 and 0x103 are outside the table. The expected XML shows both actions dropped and only Zoom
    // In with -2 written for this input.
    request.PtzControls.push_back(Control(2, {{0, 9}, {0x103, 1}, {0x301, -2}}));
    request.PtzControls.push_back(Control(3, {{0, 4}}));
    // Input 3's only action has code 0, so it is written as an empty VideoIn element.
    EXPECT_EQ(ProtocolContent(request),
              "<SetPtzControl><VideoIn Id=\"" + IdText(1) +
                  "\"><Action Command=\"Move Pan Left\" Value=\"5\"/><Action Command=\"Preset Move\" Value=\"3\"/>"
                  "</VideoIn><VideoIn Id=\"" +
                  IdText(2) + "\"><Action Command=\"Zoom In\" Value=\"-2\"/></VideoIn><VideoIn Id=\"" + IdText(3) +
                  "\"/></SetPtzControl>");
    // Reading the XML back turns each name into its code again, with negative values unchanged.
    auto back = RoundTrip(request);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->PtzControls.size(), 3u);
    const MsgBodyPtzControl& first = *back->PtzControls.front();
    EXPECT_EQ(first.VideoInId, MakeId(1));
    ASSERT_EQ(first.Actions.size(), 2u);
    EXPECT_EQ(first.Actions.front().Command, 0x101);
    EXPECT_EQ(first.Actions.front().Value, 5);
    EXPECT_EQ(first.Actions.back().Command, 0x602);
    EXPECT_EQ(first.Actions.back().Value, 3);
    EXPECT_EQ((*std::next(back->PtzControls.begin()))->Actions.front().Value, -2);
    EXPECT_TRUE(back->PtzControls.back()->Actions.empty()) << "an action without a name is not written";
}

TEST(ComMsgSetPtzControl, RecordsWithoutAUsableIdAreDroppedAndUnknownNamesReadAsZero) {
    ComMsgSetPtzControl request;
    // The request already holds one control, so the read's records are counted on top of it.
    request.PtzControls.push_back(Control(9, {}));
    // The document mixes bad and good records: an empty Id and a missing Id (both records
    // dropped), a stray Other element, an unknown command name, an action without a Value, and a
    // stray Note element.
    const std::string content = "<SetPtzControl><VideoIn Id=\"\"><Action Command=\"Zoom In\" Value=\"1\"/></VideoIn>"
                                "<VideoIn><Action Command=\"Zoom Out\"/></VideoIn><Other/>"
                                "<VideoIn Id=\"" +
                                IdText(1) +
                                "\"><Action Command=\"Tilt\" Value=\"7\"/><Action Command=\"Zoom Out\"/><Note/>"
                                "</VideoIn></SetPtzControl>";
    EXPECT_EQ(ReadContent(request, content), 0u);
    // Two controls in total: the one set up above and the single record with a usable id.
    ASSERT_EQ(request.PtzControls.size(), 2u) << "reading appends";
    const MsgBodyPtzControl& read = *request.PtzControls.back();
    EXPECT_EQ(read.VideoInId, MakeId(1));
    ASSERT_EQ(read.Actions.size(), 2u);
    // "Tilt" is not a table name, so it reads as command 0 while its value 7 is kept.
    EXPECT_EQ(read.Actions.front().Command, 0);
    EXPECT_EQ(read.Actions.front().Value, 7);
    EXPECT_EQ(read.Actions.back().Command, 0x302);
    // Zoom Out had no Value attribute, so its value reads as 0.
    EXPECT_EQ(read.Actions.back().Value, 0);

    ComMsgSetPtzControl wrong;
    // A root element other than SetPtzControl fails the read with 1.
    EXPECT_EQ(ReadContent(wrong, "<SetPtz/>"), 1u);
    ComMsgSetPtzControl malformed;
    // An empty Id only drops its record, but an Id that does not parse fails the whole read, even
    // after a good record.
    EXPECT_EQ(ReadContent(malformed,
                          "<SetPtzControl><VideoIn Id=\"" + IdText(1) + "\"/><VideoIn Id=\"{bad}\"/></SetPtzControl>"),
              1u);
}

TEST(ComMsgSetPtzControlReply, IsTheHeaderAlone) {
    ComMsgSetPtzControlReply reply;
    reply.Result = 127;
    const VeskTest::Bytes wire = VeskTest::MarshalToBytes(reply);
    // The reply marshals to 24 bytes and nothing more. Its body length field, bytes 16 to 19 as
    // HeaderWire writes them, is zero.
    EXPECT_EQ(wire, (VeskTest::Bytes{0x01, 0x19, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x20, 0x03, 0x00, 0x08,
                                     0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

} // namespace
