#include "Platform/ComService/Impl/ComSession.h"

#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComService.h"
#include "Platform/ComService/Impl/ComListener.h"
#include "Platform/ComService/Impl/NetHttp/ComNetHttpIoService.h"
#include "Platform/ComService/Impl/NetHttp/ComNetHttpSession.h"
#include "Platform/ComService/Impl/NetTcp/ComNetTcpSessionOption.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A session whose status the test sets, and whose transport takes or refuses arrays as told.
class StatusSession : public Vesk::ComNetHttpSession {
public:
    StatusSession(Vesk::ComNetHttpIoService& ioService, unsigned long long* id) : ComNetHttpSession(ioService, id) {}
    ~StatusSession() override { delete[] taken; }

    using ComSession::GetRecvBufferSize;
    using ComSession::SendPacket;
    using ComSession::SetStatus;

    Vesk::Result SendPacket(unsigned char* data, unsigned long length) override {
        if (refuse)
            return 1;
        taken = data;
        takenLength = length;
        return 0;
    }

    bool refuse = false;
    unsigned char* taken = nullptr;
    unsigned long takenLength = 0;
};

// A message of four fixed bytes.
class FourBytes : public Vesk::ComMsg {
public:
    Vesk::Result Marshal(unsigned char*& data, unsigned long& length) const override {
        data = new unsigned char[4]{1, 2, 3, 4};
        length = 4;
        return 0;
    }
};

class ComSessionTest : public ::testing::Test {
protected:
    Vesk::ComNetHttpIoService ioService;
};

TEST_F(ComSessionTest, TakesTheCallersIdentifierOrDrawsOne) {
    unsigned long long drawn = Vesk::NewSessionId();
    StatusSession given(ioService, &drawn);
    EXPECT_EQ(given.GetSessionId(), drawn);
    StatusSession fresh(ioService, nullptr);
    EXPECT_GT(fresh.GetSessionId(), drawn);
    EXPECT_EQ(fresh.GetStatus(), 101u);
    EXPECT_EQ(fresh.GetChannel(), Vesk::ComChannelNetHttp);
    EXPECT_EQ(&fresh.GetIoService(), &ioService);
}

TEST_F(ComSessionTest, OnlyConnectedStatusCountsAsConnected) {
    StatusSession session(ioService, nullptr);
    for (const Vesk::Result status : {101u, 1005u, 1001u, 1011u, 1010u}) {
        session.SetStatus(status);
        EXPECT_EQ(session.ComSession::IsConnected(), status == 1001u) << status;
    }
}

TEST_F(ComSessionTest, OptionsChangeOnlyWhileNewOrDisconnected) {
    StatusSession session(ioService, nullptr);
    Vesk::ComNetTcpSessionOption first;
    Vesk::ComNetTcpSessionOption second;
    EXPECT_EQ(session.SetOption(&first), 0u);
    EXPECT_EQ(session.GetOption(), &first);
    for (const Vesk::Result busy : {1005u, 1001u, 1011u}) {
        session.SetStatus(busy);
        EXPECT_EQ(session.SetOption(&second), 1u) << busy;
        EXPECT_EQ(session.Connect("127.0.0.1", "80", &second), 1u) << busy;
        EXPECT_EQ(session.GetOption(), &first);
    }
    session.SetStatus(1010);
    EXPECT_EQ(session.Connect("127.0.0.1", "80", &second), 0u);
    EXPECT_EQ(session.GetOption(), &second);
}

TEST_F(ComSessionTest, ReceiveBufferIsAtLeastTheSmallestSize) {
    StatusSession session(ioService, nullptr);
    EXPECT_EQ(session.GetRecvBufferSize(), 51200u);
    Vesk::ComNetTcpSessionOption option;
    const std::pair<unsigned long, unsigned long> cases[] = {
        {0, 51200}, {4096, 51200}, {51200, 51200}, {65536, 65536}, {100000, 100000}};
    for (const auto& c : cases) {
        option.SetBufferSize(c.first);
        ASSERT_EQ(session.SetOption(&option), 0u);
        EXPECT_EQ(session.GetRecvBufferSize(), c.second) << c.first;
    }
}

TEST_F(ComSessionTest, SendingAMessageHandsItsArrayToTheTransportOrFreesIt) {
    StatusSession session(ioService, nullptr);
    EXPECT_EQ(session.SendPacket(Vesk::ComMsg()), 1u);
    EXPECT_EQ(session.taken, nullptr);

    EXPECT_EQ(session.SendPacket(FourBytes()), 0u);
    ASSERT_NE(session.taken, nullptr);
    EXPECT_EQ(session.takenLength, 4u);
    EXPECT_EQ(std::memcmp(session.taken, "\1\2\3\4", 4), 0);

    // Refused: the array is freed inside (a leak would show under the sanitizer).
    session.refuse = true;
    EXPECT_EQ(session.SendPacket(FourBytes()), 1u);
}

TEST_F(ComSessionTest, ListenerBaseRecordsItsPort) {
    Vesk::ComListenerPtr listener;
    ioService.NewListener(listener);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->GetPort(), "");
    EXPECT_EQ(listener->StartListen("9000"), 0u);
    EXPECT_EQ(listener->GetPort(), "9000");
    EXPECT_EQ(listener->StopListen(), 0u);
    EXPECT_EQ(listener->GetChannel(), Vesk::ComChannelNetHttp);
    EXPECT_EQ(&listener->GetIoService(), &ioService);
}

} // namespace
