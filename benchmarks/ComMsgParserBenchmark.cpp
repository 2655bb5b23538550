// Parsing a session's byte stream into messages, against a plain copy of the same bytes in the same chunks.

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"

#include "tests/Platform/ComService/InertComService.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace {

// Registered with the factory in Parse, so the parser turns each ping header back into a PingMsg.
constexpr unsigned int MsgIdPing = 0x10FF0001;
// Size of the whole stream record, header included: the payload gets FrameBodyLength minus
// StreamHeaderLength bytes.
constexpr unsigned long FrameBodyLength = 100 * 1000;
constexpr int FramesPerStream = 64;
constexpr int PingsPerStream = 100000;

// Carries nothing but its header, so the ping stream measures the parser's cost per message with
// no body to gather.
class PingMsg : public Vesk::ComMsgHdr {
public:
    PingMsg() : ComMsgHdr(MsgIdPing) {}
};

// Marshals the message once and appends those same bytes `times` times; `wire` is taken by value
// and returned, so callers can pass an empty vector.
std::vector<unsigned char> Append(std::vector<unsigned char> wire, const Vesk::ComMsg& message, int times) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    message.Marshal(data, length);
    // Frees the marshalled buffer when Append returns, after every copy has been made.
    std::unique_ptr<unsigned char[]> owned(data);
    for (int i = 0; i < times; ++i)
        wire.insert(wire.end(), data, data + length);
    return wire;
}

// Stream messages whose bodies (frame header, payload) are 100 KB each.
const std::vector<unsigned char>& FrameStream() {
    // Built once, on the first call and outside any timed loop; both frame benchmarks read these
    // same bytes.
    static const std::vector<unsigned char> wire = [] {
        Vesk::ComMsgStream frame;
        // Value-initialised, so every byte past the fields set below is a zero payload.
        unsigned char* record = new unsigned char[FrameBodyLength]();
        frame.StreamData = reinterpret_cast<Vesk::Stream*>(record);
        frame.StreamData->HeaderLength = Vesk::StreamHeaderLength;
        frame.StreamData->MediaKind = Vesk::StreamMediaKindVideo;
        frame.StreamData->CodecForm = Vesk::StreamCodecFormGuid;
        frame.StreamData->Width = 704;
        frame.StreamData->Height = 480;
        frame.StreamData->PayloadLength = FrameBodyLength - Vesk::StreamHeaderLength;
        return Append({}, frame, FramesPerStream);
    }();
    return wire;
}

const std::vector<unsigned char>& PingStream() {
    static const std::vector<unsigned char> wire = Append({}, PingMsg(), PingsPerStream);
    return wire;
}

void Parse(benchmark::State& state, const std::vector<unsigned char>& wire, int messagesPerStream) {
    // The slice size from Arg: 1024 or 64 * 1024. A 100 KB frame spans many slices, so the parser
    // must carry partial messages between calls.
    const unsigned long chunk = static_cast<unsigned long>(state.range(0));
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(MsgIdPing, new Vesk::ComMsgTemplateCreator<PingMsg>());
    factory.AddMsgCreator(Vesk::MsgIdStream, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgStream>());
    Vesk::ComMsgParserProtocol parser;
    parser.SetMsgFactory(&factory);
    VeskTest::InertComService service;
    // Kept across every Parse call and every iteration; it holds the bytes of a message cut off at
    // a slice's end.
    Vesk::SerialBuffer parsingBuffer;
    const unsigned long long sessionId = 1001;
    std::list<Vesk::ComMsg*> messages;
    long made = 0;
    for (auto _ : state) {
        for (unsigned long at = 0; at < wire.size(); at += chunk) {
            // Trims the last slice to the bytes left.
            const unsigned long length = std::min<unsigned long>(chunk, wire.size() - at);
            parser.Parse(service, sessionId, wire.data() + at, length, parsingBuffer, messages);
            // The benchmark deletes every message the parser appends and clears the list, so the
            // next slice's count starts from zero.
            made += static_cast<long>(messages.size());
            for (Vesk::ComMsg* message : messages)
                delete message;
            messages.clear();
        }
    }
    // Each pass must yield exactly messagesPerStream messages; a message lost or left half-parsed
    // across a slice boundary shows up here.
    if (made != static_cast<long>(state.iterations()) * messagesPerStream)
        state.SkipWithError("messages lost");
    state.SetBytesProcessed(static_cast<long>(state.iterations() * wire.size()));
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * messagesPerStream);
}

void Copy(benchmark::State& state, const std::vector<unsigned char>& wire, int messagesPerStream) {
    const unsigned long chunk = static_cast<unsigned long>(state.range(0));
    // Sized once before timing, so the loop measures only the copying.
    std::vector<unsigned char> target(wire.size());
    for (auto _ : state) {
        for (unsigned long at = 0; at < wire.size(); at += chunk) {
            const unsigned long length = std::min<unsigned long>(chunk, wire.size() - at);
            std::memcpy(target.data() + at, wire.data() + at, length);
        }
        // Keeps the compiler from dropping copies whose target is never read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * wire.size()));
    // Same items count as Parse, so the items/s of a Parse line and its Copy line compare
    // directly.
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * messagesPerStream);
}

void BM_ParseFrames(benchmark::State& state) {
    Parse(state, FrameStream(), FramesPerStream);
}
void BM_CopyFrames(benchmark::State& state) {
    Copy(state, FrameStream(), FramesPerStream);
}
void BM_ParseHeaderOnly(benchmark::State& state) {
    Parse(state, PingStream(), PingsPerStream);
}
void BM_CopyHeaderOnly(benchmark::State& state) {
    Copy(state, PingStream(), PingsPerStream);
}

// Each benchmark runs at both slice sizes, small slices stressing the carry-over between calls.
BENCHMARK(BM_ParseFrames)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_CopyFrames)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_ParseHeaderOnly)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_CopyHeaderOnly)->Arg(1024)->Arg(64 * 1024);

} // namespace

BENCHMARK_MAIN();
