/*
 * Tests ComMsgSwitcher, which picks a parser for each session from the parsers added to it and
 * remembers that choice. ScriptedParser answers IsParsable from an atomic flag and counts every
 * question, so a test can flip its answer and see whether the switcher asked again. The fixture's
 * Switch helper offers the same two-byte chunk for a given session identifier. The tests cover
 * first-match order, reuse of a binding, sessions left unbound after a refusal, rebinding after a
 * disconnect or an explicit SetSessionParser, and many threads binding distinct sessions at once.
 */
#include "Platform/ComService/Impl/ComMsgSwitcher.h"
#include "Platform/ComService/ComMsgParser.h"

#include "tests/Platform/ComService/InertComService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Answers IsParsable with a fixed choice and counts the questions.
class ScriptedParser : public Vesk::ComMsgParser {
public:
    explicit ScriptedParser(bool parsable) : Parsable(parsable) {}
    bool IsParsable(const Vesk::ComService&, const unsigned long long&, const unsigned char*,
                    const unsigned long&) override {
        ++Asked;
        return Parsable.load();
    }
    bool Parse(const Vesk::ComService&, const unsigned long long&, const unsigned char*, const unsigned long&,
               Vesk::SerialBuffer&, std::list<Vesk::ComMsg*>&) override {
        return false;
    }
    // Both counters are atomic because the threaded test has eight workers asking the same parsers
    // at once.
    std::atomic<bool> Parsable;
    std::atomic<int> Asked{0};
};

class ComMsgSwitcherTest : public ::testing::Test {
protected:
    Vesk::ComMsgParser* Switch(unsigned long long sessionId) {
        // The chunk's content has no effect here, since ScriptedParser ignores every argument it
        // is given.
        unsigned char chunk[2] = {0x01, 0x19};
        return switcher.SwitchParser(service, sessionId, chunk, sizeof chunk);
    }

    VeskTest::InertComService service;
    Vesk::ComMsgSwitcher switcher;
    ScriptedParser p1{true};
    ScriptedParser p2{true};
};

TEST_F(ComMsgSwitcherTest, FirstParsableParserIsBoundAndKeptWithoutAskingAgain) {
    switcher.AddParser(&p1);
    switcher.AddParser(&p2);
    EXPECT_EQ(Switch(1001), &p1);
    // p1 took the session, so the switcher stopped before asking p2.
    EXPECT_EQ(p2.Asked, 0);
    p1.Parsable = false;
    // Once bound, the session keeps p1 even though p1 would now refuse. Asked staying at 1 shows
    // the binding is reused without a new question.
    EXPECT_EQ(Switch(1001), &p1);
    EXPECT_EQ(p1.Asked, 1);
}

TEST_F(ComMsgSwitcherTest, LaterParserIsChosenWhenTheFirstRefuses) {
    p1.Parsable = false;
    switcher.AddParser(&p1);
    switcher.AddParser(&p2);
    EXPECT_EQ(Switch(1001), &p2);
    EXPECT_EQ(p1.Asked, 1);
}

TEST_F(ComMsgSwitcherTest, ChunkNoParserTakesLeavesTheSessionUnbound) {
    p1.Parsable = false;
    p2.Parsable = false;
    switcher.AddParser(&p1);
    switcher.AddParser(&p2);
    EXPECT_EQ(Switch(1001), nullptr);
    EXPECT_EQ(Switch(1001), nullptr);
    // Each parser was asked on both calls: a refusal caches nothing, so every chunk of an unbound
    // session is offered to the whole list again.
    EXPECT_EQ(p1.Asked, 2);
    EXPECT_EQ(p2.Asked, 2);
    p2.Parsable = true;
    EXPECT_EQ(Switch(1001), &p2);
}

TEST_F(ComMsgSwitcherTest, NoParsersChooseNothing) {
    EXPECT_EQ(Switch(1001), nullptr);
}

TEST_F(ComMsgSwitcherTest, DisconnectedSessionIsChosenAfresh) {
    switcher.AddParser(&p1);
    switcher.AddParser(&p2);
    EXPECT_EQ(Switch(1001), &p1);
    p1.Parsable = false;
    switcher.SetDisconnectedSession(1001);
    EXPECT_EQ(Switch(1001), &p2);
    // Disconnecting an identifier that was never switched is accepted without effect on the
    // others.
    switcher.SetDisconnectedSession(4242);
}

TEST_F(ComMsgSwitcherTest, ExplicitBindingReplacesTheChoice) {
    switcher.AddParser(&p1);
    EXPECT_EQ(Switch(1001), &p1);
    switcher.SetSessionParser(1001, &p2);
    EXPECT_EQ(Switch(1001), &p2);
    // SetSessionParser binds p2 without asking it, overriding the earlier choice of p1.
    EXPECT_EQ(p2.Asked, 0);
}

TEST_F(ComMsgSwitcherTest, NullParserIsIgnoredAndTheSameParserMayComeTwice) {
    switcher.AddParser(nullptr);
    EXPECT_EQ(switcher.GetParserCount(), 0u);
    switcher.AddParser(&p1);
    switcher.AddParser(&p1);
    // AddParser drops null but does not remove repeats, so p1 added twice counts as two entries.
    EXPECT_EQ(switcher.GetParserCount(), 2u);
}

TEST_F(ComMsgSwitcherTest, RemoveAllParsersForgetsParsersAndBindings) {
    switcher.AddParser(&p1);
    EXPECT_EQ(Switch(1001), &p1);
    switcher.RemoveAllParsers();
    EXPECT_EQ(switcher.GetParserCount(), 0u);
    EXPECT_EQ(Switch(1001), nullptr);
}

TEST_F(ComMsgSwitcherTest, ReceiveThreadsBindTheirSessionsAtOnce) {
    p1.Parsable = false;
    switcher.AddParser(&p1);
    switcher.AddParser(&p2);
    constexpr int threads = 8;
    constexpr int sessionsPerThread = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int s = 0; s < sessionsPerThread; ++s) {
                // Each thread gets its own range of 200 identifiers; thread 3, for example, covers
                // 1601 to 1800. No two threads therefore touch the same session.
                const unsigned long long id = 1001 + t * sessionsPerThread + s;
                if (Switch(id) != &p2)
                    ++wrong;
                switcher.SetDisconnectedSession(id);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong, 0);
    // p1 refuses everything, so p2 is asked exactly once per session: 8 × 200 = 1600 questions,
    // none lost or doubled across threads.
    EXPECT_EQ(p2.Asked, threads * sessionsPerThread);
}

} // namespace
