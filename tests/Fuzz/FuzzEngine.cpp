// A peer's session bytes into the engine: the stream cut into messages of every class.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzMessages.h"
#include "tests/Fuzz/FuzzTargets.h"
#include "tests/Fuzz/FuzzWire.h"

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "tests/Platform/ComService/InertComService.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace VeskFuzz {

// Cuts one input into equal pieces and feeds them, in order, to the stream parser and the plain
// parser, then checks that the two agree and that nothing grows past the bytes fed. An empty input
// does nothing. The parser and service are static and serve every input, but both buffers are made
// fresh here, so unparsed bytes never carry over from one input to the next.
int StreamParser(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static Vesk::ComMsgParserProtocol parser;
    static VeskTest::InertComService service;
    // The factory is attached on every call, before any parse, so the static parser always makes
    // its messages through it.
    parser.SetMsgFactory(&MessageFactory());
    // The first byte picks the piece size and is not itself parsed. It ranges from 1 to 1786: 0
    // gives 1, and 255 gives 1 + 255 * 7. For example, a first byte of 3 gives 22, so a 50-byte
    // input is fed as pieces of 22, 22 and 5 bytes at offsets 1, 23 and 45.
    const std::size_t chunk = 1 + data[0] * 7u;
    Vesk::SerialBuffer buffer;
    // The plain form of the parse, on a buffer of its own, makes the same messages.
    Vesk::SerialBuffer plainBuffer;
    // This is the running count of bytes handed to each parser, and it bounds both the buffered
    // bytes and any stream's total length.
    std::size_t fed = 0;
    for (std::size_t offset = 1; offset < size; offset += chunk) {
        // The last piece is cut short to the input's end.
        const unsigned long length = static_cast<unsigned long>(std::min(chunk, size - offset));
        // This runs only on the first piece, ahead of its stream parse, with the same bytes.
        if (offset == 1)
            parser.IsParsable(service, 1, data + offset, length);
        std::list<Vesk::ComMsg*> messages;
        bool broken = false;
        const bool made = parser.ParseStream(service, 1, data + offset, length, buffer, messages, broken);
        std::list<Vesk::ComMsg*> plain;
        // The plain parse gets the same pieces in the same order, so it must yield as many
        // messages as the stream parse.
        parser.Parse(service, 1, data + offset, length, plainBuffer, plain);
        VESK_FUZZ_CHECK(plain.size() == messages.size());
        // Only the count of plain messages is compared, so they are freed at once.
        for (Vesk::ComMsg* message : plain)
            delete message;
        fed += length;
        // The result must be true exactly when at least one message came out.
        VESK_FUZZ_CHECK(made == !messages.empty());
        VESK_FUZZ_CHECK(buffer.GetSize() <= fed);
        for (Vesk::ComMsg* message : messages) {
            // Taking ownership here frees each message at the end of its own iteration.
            std::unique_ptr<Vesk::ComMsg> owned(message);
            // Only stream messages carry a payload record, and that record may be null.
            if (auto* stream = dynamic_cast<Vesk::ComMsgStream*>(message)) {
                if (stream->StreamData)
                    VESK_FUZZ_CHECK(stream->StreamData->GetTotalLength() <= fed);
            }
        }
        // Once the stream is marked broken, the buffer must be empty and the rest of the input is
        // not fed.
        if (broken) {
            VESK_FUZZ_CHECK(buffer.GetSize() == 0);
            break;
        }
    }
    return 0;
}

// Starts from the per-message seeds and adds three stream_parser seeds. Each is a piece-size byte
// followed by one session made of every class that could be made and marshalled, in table order,
// and then one stream frame.
std::vector<Seed> EngineSeeds() {
    std::vector<Seed> seeds = MessageSeeds();
    // A session of one message of every class in turn, and a stream frame.
    Bytes session;
    // A class is left out of the session when MakeMessage gives null or Marshal fails.
    for (const MessageClass& message : EveryMessageClass()) {
        std::unique_ptr<Vesk::ComMsg> made = MakeMessage(message.id);
        Bytes wire;
        if (made && Marshal(*made, wire))
            session.insert(session.end(), wire.begin(), wire.end());
    }
    Vesk::ComMsgStream stream;
    constexpr unsigned int kPayload = 32;
    // The record is zero-filled, with room for the stream header and a 32-byte payload after it.
    auto* record = new unsigned char[sizeof(Vesk::Stream) + kPayload]();
    stream.StreamData = reinterpret_cast<Vesk::Stream*>(record);
    stream.StreamData->HeaderLength = sizeof(Vesk::Stream);
    stream.StreamData->PayloadLength = kPayload;
    Bytes wire;
    if (Marshal(stream, wire))
        session.insert(session.end(), wire.begin(), wire.end());
    // These selector bytes give pieces of 1, 22 and 1786 bytes: single bytes, pieces that split
    // messages, and most of the session in one piece.
    for (std::uint8_t chunk : {0, 3, 255}) {
        Seed seed{"stream_parser", "session_chunk" + std::to_string(chunk), {chunk}};
        seed.bytes.insert(seed.bytes.end(), session.begin(), session.end());
        seeds.push_back(seed);
    }
    return seeds;
}

} // namespace VeskFuzz
