/*
 * Checks the defaults of the base ComMsg. Marshal and Unmarshal both return 1, and Marshal leaves
 * its output pointer and length untouched. A message with no service or session reports a null
 * service and InvalidSessionId, which equals 0. A message given a session reports that session's
 * identifier until the session is cleared again.
 */
#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/Impl/NetHttp/ComNetHttpIoService.h"
#include "Platform/ComService/Impl/NetHttp/ComNetHttpSession.h"

#include "tests/Platform/ComService/InertComService.h"

#include <gtest/gtest.h>

namespace {

TEST(ComMsg, BaseCannotMarshalOrUnmarshalAndLeavesOutputsAlone) {
    Vesk::ComMsg message;
    unsigned char marker = 7;
    unsigned char* data = &marker;
    unsigned long length = 99;
    EXPECT_EQ(message.Marshal(data, length), 1u);
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(message.Unmarshal(&marker, 1), 1u);
    EXPECT_FALSE(message.IsVariableLength());
    message.Execute();
}

TEST(ComMsg, LocalMessageHasNoServiceAndNoSession) {
    Vesk::ComMsg message;
    EXPECT_EQ(message.GetService(), nullptr);
    EXPECT_EQ(message.GetSessionId(), Vesk::InvalidSessionId);
    EXPECT_EQ(message.GetSessionId(), 0u);
}

TEST(ComMsg, ReceivedMessageAnswersItsSessionsIdentifier) {
    VeskTest::InertComService service;
    Vesk::ComNetHttpIoService ioService;
    unsigned long long id = 1234;
    // The session takes its identifier from id, so the message later reports 1234.
    Vesk::ComNetHttpSession session(ioService, &id);
    Vesk::ComMsg message;
    message.SetService(&service);
    message.SetSession(&session);
    EXPECT_EQ(message.GetService(), &service);
    EXPECT_EQ(message.GetSessionId(), 1234u);
    message.SetSession(nullptr);
    EXPECT_EQ(message.GetSessionId(), Vesk::InvalidSessionId);
}

} // namespace
