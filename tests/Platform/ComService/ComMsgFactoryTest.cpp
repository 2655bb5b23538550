/*
 * Checks ComMsgFactory's ownership and lookup rules using a creator that logs its own destruction
 * into a shared vector and makes messages that carry its tag. TagOf takes ownership of a created
 * message and turns it back into that tag, so each test can tell which creator answered an
 * identifier. The tests show four rules: a repeated identifier keeps the first creator and
 * destroys the second at once, and unknown identifiers and null creators give no message. The
 * factory also destroys its creators in ascending identifier order, and each CreateMsg call yields
 * a distinct object.
 */
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComMsgCreator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A message that remembers which creator made it.
class TaggedMsg : public Vesk::ComMsg {
public:
    explicit TaggedMsg(int tag) : Tag(tag) {}
    int Tag;
};

// Records its creations and its destruction in the journal it is given.
class JournalCreator : public Vesk::ComMsgCreator {
public:
    JournalCreator(int tag, std::vector<int>& destroyed) : m_tag(tag), m_destroyed(destroyed) {}
    // Logs the tag on destruction. The vector is held by reference, so it must outlive every
    // creator built on it, including those the factory destroys in its own destructor.
    ~JournalCreator() override { m_destroyed.push_back(m_tag); }
    Vesk::ComMsg* CreateMsg() override { return new TaggedMsg(m_tag); }

private:
    int m_tag;
    std::vector<int>& m_destroyed;
};

// Frees the message through unique_ptr whatever its type. A null message or one that is not a
// TaggedMsg gives -1, so a missing message fails the tag comparison instead of crashing on a
// dereference.
int TagOf(Vesk::ComMsg* message) {
    std::unique_ptr<Vesk::ComMsg> owned(message);
    auto* tagged = dynamic_cast<TaggedMsg*>(owned.get());
    return tagged ? tagged->Tag : -1;
}

TEST(ComMsgFactory, FirstCreatorOfAnIdentifierStaysAndALaterOneIsDestroyedAtOnce) {
    std::vector<int> destroyed;
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(0x10010001, new JournalCreator(1, destroyed));
    factory.AddMsgCreator(0x10010001, new JournalCreator(2, destroyed));
    // The duplicate was destroyed during AddMsgCreator itself, before any lookup or factory
    // teardown.
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(TagOf(factory.CreateMsg(0x10010001)), 1);
}

TEST(ComMsgFactory, UnknownIdentifierCreatesNothing) {
    std::vector<int> destroyed;
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(0x10010001, new JournalCreator(1, destroyed));
    EXPECT_EQ(factory.CreateMsg(0x20010001), nullptr);
    EXPECT_EQ(factory.CreateMsg(0), nullptr);
}

TEST(ComMsgFactory, NullCreatorIsIgnoredAndLeavesTheIdentifierFree) {
    std::vector<int> destroyed;
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(0x31000064, nullptr);
    EXPECT_EQ(factory.CreateMsg(0x31000064), nullptr);
    factory.AddMsgCreator(0x31000064, new JournalCreator(5, destroyed));
    EXPECT_EQ(TagOf(factory.CreateMsg(0x31000064)), 5);
}

TEST(ComMsgFactory, DestroysEveryCreatorOnceInIdentifierOrder) {
    std::vector<int> destroyed;
    {
        Vesk::ComMsgFactory factory;
        factory.AddMsgCreator(0x30000003, new JournalCreator(3, destroyed));
        factory.AddMsgCreator(0x10000001, new JournalCreator(1, destroyed));
        factory.AddMsgCreator(0x20000002, new JournalCreator(2, destroyed));
        EXPECT_TRUE(destroyed.empty());
    }
    // Creators were added as 3, 1, 2, but the log reads 1, 2, 3. Destruction follows identifier
    // order, 0x10000001 < 0x20000002 < 0x30000003, not insertion order.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

TEST(ComMsgFactory, EachCallMakesANewMessage) {
    std::vector<int> destroyed;
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(7, new JournalCreator(7, destroyed));
    std::unique_ptr<Vesk::ComMsg> first(factory.CreateMsg(7));
    std::unique_ptr<Vesk::ComMsg> second(factory.CreateMsg(7));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
}

} // namespace
