/*
 * Checks the login, login change and logout messages and their replies: their identifiers, the XML
 * content they write, and how reading that content behaves. ProtocolContent gives the written
 * content. ReadContent reads a string into a message and returns 0 when accepted and 1 for a wrong
 * root element. RoundTrip writes a message and reads it back into a fresh one. The last fixture
 * registers creators with the parser's factory, so whole wire messages are made by their
 * identifier.
 */
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"

#include "tests/Frameworks/Common/MsgRoundTrip.h"
#include "tests/Frameworks/Common/ParserFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

// The password is not written as given, yet reading it back restores "admin".
TEST(ComMsgLogin, PasswordTravelsEnciphered) {
    ComMsgLogin login;
    EXPECT_EQ(login.MsgId, 0x10010001u);
    login.UserId = "admin";
    login.UserPassword = "admin";
    EXPECT_EQ(ProtocolContent(login),
              "<Login><UserId>admin</UserId><UserPassword>LkXXjVGSDggaOmlfdtbvzw==</UserPassword></Login>");
    auto back = RoundTrip(login);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->UserId, "admin");
    EXPECT_EQ(back->UserPassword, "admin");
}

// An empty password is written as an empty element, not as enciphered text, and reads back empty.
TEST(ComMsgLogin, EmptyPasswordIsAnEmptyElement) {
    ComMsgLogin login;
    login.UserId = "admin";
    const std::string content = ProtocolContent(login);
    EXPECT_EQ(content, "<Login><UserId>admin</UserId><UserPassword></UserPassword></Login>");
    auto back = RoundTrip(login);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->UserId, "admin");
    EXPECT_TRUE(back->UserPassword.empty());
}

TEST(ComMsgLoginChange, LaterElementsOverwriteAndBadCipherTextReadsEmpty) {
    ComMsgLoginChange change;
    EXPECT_EQ(change.MsgId, 0x10010003u);
    // A repeated UserId overwrites, so "b" wins, and the unknown child is passed over. Password
    // text that is not base64 reads as empty without failing the read.
    EXPECT_EQ(ReadContent(change, "<LoginChange><UserId>a</UserId><Other/><UserId>b</UserId>"
                                  "<UserPassword>not base64!</UserPassword></LoginChange>"),
              0u);
    EXPECT_EQ(change.UserId, "b");
    EXPECT_TRUE(change.UserPassword.empty());
    change.UserPassword = "x";
    // Only the start of the content is compared, because the password after it is written
    // enciphered.
    EXPECT_EQ(ProtocolContent(change).find("<LoginChange><UserId>b</UserId><UserPassword>"), 0u);
    // A different root element makes the read return 1.
    EXPECT_EQ(ReadContent(change, "<Login/>"), 1u);
}

TEST(LoginReplies, UserIdAndRightsComeBack) {
    ComMsgLoginChangeReply reply;
    EXPECT_EQ(reply.MsgId, 0x20010003u);
    reply.Result = 1201;
    reply.UserId = "operator";
    reply.Permission.AllFuncRight = 1;
    // Rights are cast from plain ints, and -1 and 0 are written as signed numbers.
    reply.Permission.FuncRights["b"] = static_cast<Permission::Right>(0);
    reply.Permission.FuncRights["a"] = static_cast<Permission::Right>(-1);
    // FuncRight elements come out ordered by name, "a" before "b", although "b" was set first.
    EXPECT_EQ(ProtocolContent(reply), "<LoginChangeReply><UserId>operator</UserId><Permission><AllFuncRight "
                                      "Right=\"1\"/><FuncRight Name=\"a\" Right=\"-1\"/><FuncRight Name=\"b\" "
                                      "Right=\"0\"/></Permission></LoginChangeReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Result, 1201u);
    EXPECT_EQ(back->UserId, "operator");
    EXPECT_EQ(back->Permission.AllFuncRight, 1);
    EXPECT_EQ(back->Permission.FuncRights, reply.Permission.FuncRights);
}

TEST(LoginReplies, ReadingIsPositional) {
    struct Case {
        const char* content;
        const char* userId;
        size_t rights;
    };
    // UserId must come before Permission. With the order swapped, neither is read. An unknown
    // child after UserId also keeps Permission from being read, which is why the fourth case has
    // no rights although a FuncRight is present.
    const Case cases[] = {
        {"<LoginReply><UserId>u</UserId><Permission><FuncRight Name=\"view\" Right=\"1\"/></Permission></LoginReply>",
         "u", 1},
        {"<LoginReply><Permission><FuncRight Name=\"view\" Right=\"1\"/></Permission><UserId>u</UserId></LoginReply>",
         "", 0},
        {"<LoginReply/>", "", 0},
        {"<LoginReply><UserId>u</UserId><Other/><Permission><FuncRight Name=\"x\"/></Permission></LoginReply>", "u", 0},
    };
    for (const Case& c : cases) {
        ComMsgLoginReply reply;
        EXPECT_EQ(ReadContent(reply, c.content), 0u) << c.content;
        EXPECT_EQ(reply.UserId, c.userId) << c.content;
        EXPECT_EQ(reply.Permission.FuncRights.size(), c.rights) << c.content;
    }
    // A reply of another type is refused with 1.
    ComMsgLoginReply wrong;
    EXPECT_EQ(ReadContent(wrong, "<LoginChangeReply/>"), 1u);
}

TEST(LoginReplies, RightsWithoutValueAreZeroAndRepeatedNamesKeepTheLast) {
    ComMsgLoginReply reply;
    // A right set before reading survives, so reading adds to the map instead of replacing it.
    reply.Permission.FuncRights["kept"] = static_cast<Permission::Right>(1);
    EXPECT_EQ(ReadContent(reply, "<LoginReply><UserId>u</UserId><Permission><AllFuncRight Right=\"-1\"/>"
                                 "<FuncRight Name=\"view\"/><FuncRight Name=\"edit\" Right=\"1\"/>"
                                 "<FuncRight Name=\"edit\" Right=\"2\"/></Permission></LoginReply>"),
              0u);
    EXPECT_EQ(reply.Permission.AllFuncRight, -1);
    // The three entries are "kept", "view" and "edit". The repeated "edit" counts once, with the
    // later value 2, and "view" without a Right reads as 0.
    EXPECT_EQ(reply.Permission.FuncRights.size(), 3u);
    EXPECT_EQ(reply.Permission.FuncRights["view"], 0);
    EXPECT_EQ(reply.Permission.FuncRights["edit"], 2);
    EXPECT_EQ(reply.Permission.FuncRights["kept"], 1);
}

TEST(Logout, RequestIsTheHeaderAloneAndTheReplyCarriesTheUser) {
    const VeskTest::Bytes wire = VeskTest::MarshalToBytes(ComMsgLogout());
    // All 24 bytes are header, and offsets 16 to 19, where the body length sits, are zero.
    EXPECT_EQ(wire, (VeskTest::Bytes{0x01, 0x19, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x10, 0x01, 0x00, 0x02,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    ComMsgLogoutReply reply;
    EXPECT_EQ(reply.MsgId, 0x20010002u);
    reply.UserId = "admin";
    EXPECT_EQ(ProtocolContent(reply), "<LogoutReply><UserId>admin</UserId></LogoutReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->UserId, "admin");
    ComMsgLogoutReply second;
    EXPECT_EQ(ReadContent(second, "<LogoutReply><Other/><UserId>x</UserId></LogoutReply>"), 0u);
    EXPECT_TRUE(second.UserId.empty()) << "only the first child is looked at";
}

class AuthThroughTheParser : public VeskTest::ParserFixture {
protected:
    // Only these three identifiers can be made. The login change messages and the logout reply are
    // not registered.
    AuthThroughTheParser() {
        factory.AddMsgCreator(MsgIdLogin, new ComMsgTemplateCreator<ComMsgLogin>());
        factory.AddMsgCreator(MsgIdLoginReply, new ComMsgTemplateCreator<ComMsgLoginReply>());
        factory.AddMsgCreator(MsgIdLogout, new ComMsgTemplateCreator<ComMsgLogout>());
    }
};

TEST_F(AuthThroughTheParser, MessagesAreMadeByIdentifierAndRead) {
    ComMsgLogin login;
    login.UserId = "admin";
    login.UserPassword = "pw";
    ComMsgLoginReply reply;
    reply.Result = 1205;
    // The three messages are marshalled back to back into one chunk and must come out in order,
    // each as its own type.
    const VeskTest::MsgList made = Feed(Join(
        {VeskTest::MarshalToBytes(login), VeskTest::MarshalToBytes(ComMsgLogout()), VeskTest::MarshalToBytes(reply)}));
    ASSERT_EQ(made.size(), 3u);
    auto* readLogin = dynamic_cast<ComMsgLogin*>(made[0].get());
    ASSERT_NE(readLogin, nullptr);
    EXPECT_EQ(readLogin->UserPassword, "pw");
    EXPECT_NE(dynamic_cast<ComMsgLogout*>(made[1].get()), nullptr);
    auto* readReply = dynamic_cast<ComMsgLoginReply*>(made[2].get());
    ASSERT_NE(readReply, nullptr);
    EXPECT_EQ(readReply->Result, 1205u);
}

} // namespace
