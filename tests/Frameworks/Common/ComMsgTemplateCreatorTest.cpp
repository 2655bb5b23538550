/*
 * Checks that a factory of template creators builds the registered class for each key, and that
 * what a made message reports as its identifier comes from its class, not from the key it was
 * registered under. A second creator for a key already taken does not replace the first. The test
 * owns each made message through a unique pointer.
 */
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"

#include "tests/Frameworks/Common/ParserFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ComMsgTemplateCreator, MakesMessagesThatCarryTheirOwnIdentifier) {
    Vesk::ComMsgFactory factory;
    // The registry key is only the key: the message says what its class is.
    factory.AddMsgCreator(0x10FF00AA, new Vesk::ComMsgTemplateCreator<VeskTest::TestPingMsg>());
    factory.AddMsgCreator(Vesk::MsgIdStream, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgStream>());
    std::unique_ptr<Vesk::ComMsg> ping(factory.CreateMsg(0x10FF00AA));
    std::unique_ptr<Vesk::ComMsg> stream(factory.CreateMsg(Vesk::MsgIdStream));
    ASSERT_NE(dynamic_cast<VeskTest::TestPingMsg*>(ping.get()), nullptr);
    EXPECT_EQ(VeskTest::IdOf(ping), VeskTest::MsgIdPing);
    auto* frame = dynamic_cast<Vesk::ComMsgStream*>(stream.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->MsgId, 0x31000064u);
    EXPECT_EQ(frame->BodyFormat, 1);
    EXPECT_EQ(frame->StreamData, nullptr);
}

TEST(ComMsgTemplateCreator, SecondCreatorOfAnIdentifierIsDiscarded) {
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(VeskTest::MsgIdPing, new Vesk::ComMsgTemplateCreator<VeskTest::TestPingMsg>());
    // This creator would build a stream, so the ping check below passes only if the earlier
    // registration is kept.
    factory.AddMsgCreator(VeskTest::MsgIdPing, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgStream>());
    std::unique_ptr<Vesk::ComMsg> made(factory.CreateMsg(VeskTest::MsgIdPing));
    EXPECT_NE(dynamic_cast<VeskTest::TestPingMsg*>(made.get()), nullptr);
}

} // namespace
