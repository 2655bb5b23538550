/*
 * Sets up a message parser the way a communication-service session uses one. The parser gets a
 * factory and a service whose observer counts what it announces, and it reads each chunk into a
 * shared buffer. The factory can make the ping, the throwing message and the stream message;
 * MsgIdUnknown has no creator. Tests push bytes built by PingWire, HeaderWire and Join through
 * Feed, and check the messages made, the observer's count and the broken flag.
 */
#pragma once

// A factory, a service with an observer and a parsing buffer, as a session of the communication service has them.

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComServiceObserver.h"

#include "tests/Frameworks/Common/StreamRecords.h"
#include "tests/Platform/ComService/InertComService.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace VeskTest {

// Ids for the test's own messages. The constructor registers creators for the first two only, so a
// header carrying MsgIdUnknown names a message the factory cannot make.
inline constexpr unsigned int MsgIdPing = 0x10FF0001;
inline constexpr unsigned int MsgIdThrowing = 0x10FF0002;
inline constexpr unsigned int MsgIdUnknown = 0x10FF0003;

// A header-only request.
class TestPingMsg : public Vesk::ComMsgHdr {
public:
    TestPingMsg() : ComMsgHdr(MsgIdPing) {}
};

// A message whose reading fails with an exception, as an allocation failure would.
class TestThrowingMsg : public Vesk::ComMsgHdr {
public:
    TestThrowingMsg() : ComMsgHdr(MsgIdThrowing) {}
    // Throws whatever bytes it is given, so the parser's handling of an exception out of Unmarshal
    // can be checked.
    Vesk::Result Unmarshal(unsigned char*, unsigned long) override { throw std::runtime_error("cannot read"); }
};

// Counts the messages announced before they are filled.
class PreUnmarshalCounter : public Vesk::ComServiceObserver {
public:
    using Result = Vesk::Result;
    Result OnStartedListen(Vesk::ComService&, Vesk::ComChannel, const std::string&) override { return 0; }
    Result OnStoppedListen(Vesk::ComService&, Vesk::ComChannel, const std::string&) override { return 0; }
    Result OnAccepted(Vesk::ComService&, Vesk::ComChannel, const std::string&, const unsigned long long&) override {
        return 0;
    }
    Result OnConnected(Vesk::ComService&, const unsigned long long&) override { return 0; }
    Result OnDisconnected(Vesk::ComService&, const unsigned long long&, Result) override { return 0; }
    Result OnSendedPacket(Vesk::ComService&, const unsigned long long&, unsigned char*, unsigned long,
                          unsigned long) override {
        return 0;
    }
    Result OnRecvPacket(Vesk::ComService&, const unsigned long long&, unsigned char*, unsigned long) override {
        return 0;
    }
    Result OnRecvPacket(Vesk::ComService&, const unsigned long long&, Vesk::ComMsg*) override { return 0; }
    Result OnPreMarshal(Vesk::ComService&, const unsigned long long&, Vesk::ComMsg*) override { return 0; }
    // The only callback that keeps anything; each of the others just returns 0. LastMessage is a
    // bare pointer and owns nothing.
    Result OnPreUnmarshal(Vesk::ComService&, const unsigned long long& id, Vesk::ComMsg* message) override {
        ++Count;
        LastSessionId = id;
        LastMessage = message;
        return 0;
    }
    Result OnGiveBackPacket(Vesk::ComService&, const unsigned long long&, unsigned char*, unsigned long,
                            unsigned long) override {
        return 0;
    }

    int Count = 0;
    unsigned long long LastSessionId = 0;
    Vesk::ComMsg* LastMessage = nullptr;
};

using MsgList = std::vector<std::unique_ptr<Vesk::ComMsg>>;

class ParserFixture : public ::testing::Test {
protected:
    // The constructor wires the parser to the factory before any Feed. Without SetObserver,
    // OnPreUnmarshal would never reach the counter.
    ParserFixture() {
        factory.AddMsgCreator(MsgIdPing, new Vesk::ComMsgTemplateCreator<TestPingMsg>());
        factory.AddMsgCreator(MsgIdThrowing, new Vesk::ComMsgTemplateCreator<TestThrowingMsg>());
        factory.AddMsgCreator(Vesk::MsgIdStream, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgStream>());
        parser.SetMsgFactory(&factory);
        service.SetObserver(&observer);
    }

    // Parses one chunk; the messages made are owned by the returned list. The result goes to *answer when given,
    // whether the stream broke to broken.
    MsgList Feed(const unsigned char* data, unsigned long length, bool* answer = nullptr) {
        std::list<Vesk::ComMsg*> made;
        // The same buffer and broken flag go into every call, so whatever the parser leaves in
        // them carries over to the next Feed. Feed never resets broken.
        const bool result = parser.ParseStream(service, sessionId, data, length, buffer, made, broken);
        MsgList owned;
        // Each raw pointer the parser made is wrapped here, so the returned list frees them.
        for (Vesk::ComMsg* message : made)
            owned.emplace_back(message);
        // The parser's answer must be true exactly when at least one message came out of this
        // chunk.
        EXPECT_EQ(result, !owned.empty());
        if (answer)
            *answer = result;
        return owned;
    }
    MsgList Feed(const Bytes& bytes) { return Feed(bytes.data(), bytes.size()); }

    // The result value lets a test tell consecutive pings apart once they are parsed.
    static Bytes PingWire(unsigned int result = 0) {
        TestPingMsg ping;
        ping.Result = result;
        return MarshalToBytes(ping);
    }
    static Bytes HeaderWire(unsigned int msgId, unsigned int bodyLength) {
        Vesk::ComMsgHdr header(msgId);
        Bytes wire = MarshalToBytes(header);
        // Writes the body length big-endian into bytes 16 to 19. For 300 (0x0000012C) that gives
        // 00 00 01 2C.
        wire[16] = static_cast<unsigned char>(bodyLength >> 24);
        wire[17] = static_cast<unsigned char>(bodyLength >> 16);
        wire[18] = static_cast<unsigned char>(bodyLength >> 8);
        wire[19] = static_cast<unsigned char>(bodyLength);
        // Pads the body to the stated length with 0x5A, so the frame is complete. HeaderWire(id,
        // 300) is 324 bytes long.
        wire.resize(24 + bodyLength, 0x5A);
        return wire;
    }
    // Concatenates the parts in order, so several frames can arrive in one chunk or, once cut,
    // across chunks.
    static Bytes Join(const std::vector<Bytes>& parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    Vesk::ComMsgFactory factory;
    Vesk::ComMsgParserProtocol parser;
    PreUnmarshalCounter observer;
    InertComService service;
    Vesk::SerialBuffer buffer;
    unsigned long long sessionId = 1001;
    // Whether the last Feed found the stream broken.
    bool broken = false;
};

// Returns 0 for a message that is not a ComMsgHdr, which no real id in this fixture uses.
inline unsigned int IdOf(const std::unique_ptr<Vesk::ComMsg>& message) {
    auto* header = dynamic_cast<Vesk::ComMsgHdr*>(message.get());
    return header ? header->MsgId : 0;
}

} // namespace VeskTest
