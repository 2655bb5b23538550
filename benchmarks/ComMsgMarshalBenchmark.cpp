// Marshalling XML-body messages as a session sends them: a short request, log replies of a page and of as many
// records as a body holds, and the fullest configuration the engine writes; beside each, what reading its body back
// with the XML reader costs. For instruction counts that do not depend on the machine's load, run a row under
// callgrind and divide by the calls of Marshal (or XmlReader::Load) made from the function collected:
//
//   valgrind --tool=callgrind --toggle-collect='*MarshalOnce*' bench_ComMsgMarshal --benchmark_filter=MarshalLogRequest
//   valgrind --tool=callgrind --toggle-collect='*ReadOnce*' bench_ComMsgMarshal --benchmark_filter=ReadBackLogRequest

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Vesk::ComMsg> LogRequest() {
    auto request = std::make_unique<Vesk::ComMsgGetLogMsg>();
    request->ServerId.FromString("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    request->SearchQuery = "2026-12-15 00:00:00,2026-12-15 23:59:59,8,0,1,255,100,0,end";
    return request;
}

// Records as a recorder's log search answers them: about 140 bytes of XML each.
std::unique_ptr<Vesk::ComMsg> LogReply(long records) {
    auto reply = std::make_unique<Vesk::ComMsgGetLogMsgReply>();
    reply->Count = static_cast<unsigned long>(records);
    for (long i = 0; i < records; ++i) {
        auto record = std::make_unique<Vesk::MsgBodyLogMsg>();
        record->Time = 1765843200000LL + i * 1000;
        record->Side = 1;
        record->Address = "192.168.1.20";
        record->Type = 3;
        record->Result = 0;
        record->Parmas = "Motion detected on camera " + std::to_string(i % 16 + 1);
        reply->LogMsgs.Append(std::move(record));
    }
    return reply;
}

std::unique_ptr<Vesk::ComMsg> FullestConfiguration() {
    auto reply = std::make_unique<Vesk::ComMsgGetCfgReply>();
    for (auto& record : VeskTest::FullestConfiguration())
        reply->CfgDataList.push_back(record.release());
    return reply;
}

// The message in wire form; empty when it does not marshal.
std::vector<unsigned char> Wire(const Vesk::ComMsg& message) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (message.Marshal(data, length) != 0)
        return {};
    std::unique_ptr<unsigned char[]> owned(data);
    return std::vector<unsigned char>(data, data + length);
}

// One marshal, on its own for callgrind; the bytes' count to bytes.
__attribute__((noinline)) void MarshalOnce(const Vesk::ComMsg& message, std::size_t& bytes) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (message.Marshal(data, length) == 0)
        bytes += length;
    delete[] data;
}

// One read of a body, on its own for callgrind.
__attribute__((noinline)) bool ReadOnce(const unsigned char* body, unsigned long length) {
    Vesk::XmlReader reader;
    return reader.Load(body, length);
}

void Marshal(benchmark::State& state, const Vesk::ComMsg& message) {
    // Once before, not counted: the first call also resolves symbols and opens converters.
    if (Wire(message).empty()) {
        state.SkipWithError("not marshalled");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state)
        MarshalOnce(message, bytes);
    state.SetBytesProcessed(static_cast<long>(bytes));
}

void ReadBack(benchmark::State& state, const Vesk::ComMsg& message) {
    const std::vector<unsigned char> wire = Wire(message);
    if (wire.empty() || !ReadOnce(wire.data() + Vesk::MsgHdrSize, wire.size() - Vesk::MsgHdrSize)) {
        state.SkipWithError("not read");
        return;
    }
    for (auto _ : state)
        ReadOnce(wire.data() + Vesk::MsgHdrSize, wire.size() - Vesk::MsgHdrSize);
    state.SetBytesProcessed(static_cast<long>(state.iterations() * wire.size()));
}

void BM_MarshalLogRequest(benchmark::State& state) {
    Marshal(state, *LogRequest());
}
void BM_ReadBackLogRequest(benchmark::State& state) {
    ReadBack(state, *LogRequest());
}
void BM_MarshalLogReply(benchmark::State& state) {
    Marshal(state, *LogReply(state.range(0)));
}
void BM_ReadBackLogReply(benchmark::State& state) {
    ReadBack(state, *LogReply(state.range(0)));
}
void BM_MarshalFullestConfiguration(benchmark::State& state) {
    Marshal(state, *FullestConfiguration());
}
void BM_ReadBackFullestConfiguration(benchmark::State& state) {
    ReadBack(state, *FullestConfiguration());
}

BENCHMARK(BM_MarshalLogRequest);
BENCHMARK(BM_ReadBackLogRequest);
// A page of the log, and as many records as the reader's node bound lets a body hold.
BENCHMARK(BM_MarshalLogReply)->Arg(100)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackLogReply)->Arg(100)->Arg(24000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarshalFullestConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackFullestConfiguration)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
