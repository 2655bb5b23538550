// The recorder's bytes into the device client: HTTP answers to every CGI call, RTSP answers with the requests they
// lead to, and the stream after the PLAY.

#include "tests/Fuzz/AnswerServer.h"
#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzHttpCalls.h"
#include "tests/Fuzz/FuzzTargets.h"
#include "tests/Fuzz/LoopbackFeed.h"

#include "Bases/CryptoHashMd5.h"
#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameAssembler.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameConverter.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHttpAnswerReader.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrRtspExchange.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"
#include "tools/time/OrvTimeTables.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VeskFuzz {

namespace {

using Vesk::NuvH264DvrHttpParser;

// Keys the CGI calls read, some the tail of others.
const char* const kKeys[] = {"return_code=", "dst=", "sysname=", "max_camera=", "camera_title=", "x=", "="};

// The answer framed by the reader from the bytes received in pieces, the k-th of pieces(k) bytes, and closed after
// the last: its state, and the answer text it wrote.
struct Framed {
    Vesk::DvrHttpAnswerReader::State state = Vesk::DvrHttpAnswerReader::State::Reading;
    unsigned status = 0;
    std::size_t bodyOffset = 0;
    std::string text;
};

template <typename Pieces> Framed Frame(const std::uint8_t* data, std::size_t size, Pieces pieces) {
    using State = Vesk::DvrHttpAnswerReader::State;
    constexpr std::size_t kLimit = NuvH264DvrHttpParser::kAnswerBytes - 1;
    std::vector<char> answer(NuvH264DvrHttpParser::kAnswerBytes, '\0');
    Vesk::DvrHttpAnswerReader reader(answer.data(), kLimit);
    for (std::size_t at = 0, k = 0; at < size && reader.Current() == State::Reading; ++k) {
        const std::size_t end = std::min(size, at + pieces(k));
        VESK_FUZZ_CHECK(end > at);
        // A piece larger than the reader's space goes in as several receives, as the socket loop takes it.
        while (at < end && reader.Current() == State::Reading) {
            const std::size_t count = std::min(end - at, reader.SpaceSize());
            VESK_FUZZ_CHECK(count > 0);
            std::memcpy(reader.Space(), data + at, count);
            reader.Received(count);
            at += count;
        }
    }
    if (size > 0)
        reader.Closed();
    VESK_FUZZ_CHECK(reader.Length() <= kLimit);
    VESK_FUZZ_CHECK(reader.BodyOffset() <= reader.Length());
    VESK_FUZZ_CHECK(answer[kLimit] == '\0');
    return Framed{reader.Current(), reader.Status(), reader.BodyOffset(), std::string(answer.data(), reader.Length())};
}

// Every stage of an HTTP answer after its read: its framing, which does not depend on how the network split the
// bytes (whole, in single bytes, or in pieces of 1 to 8 bytes that the input's bytes give in turn); then each key of
// its body, found at the start of a line and decoded without growing.
void ReadAnswer(const std::uint8_t* data, std::size_t size) {
    using State = Vesk::DvrHttpAnswerReader::State;
    const Framed whole = Frame(data, size, [size](std::size_t) { return size; });
    const Framed split[] = {
        Frame(data, size, [](std::size_t) { return std::size_t{1}; }),
        Frame(data, size, [data, size](std::size_t k) { return std::size_t{1} + data[k % size] % 8; }),
    };
    for (const Framed& pieces : split) {
        VESK_FUZZ_CHECK(whole.state == pieces.state);
        if (whole.state != State::Whole && whole.state != State::Full)
            continue;
        VESK_FUZZ_CHECK(whole.status == pieces.status);
        VESK_FUZZ_CHECK(whole.bodyOffset == pieces.bodyOffset && whole.text == pieces.text);
    }
    if (whole.state != State::Whole && whole.state != State::Full)
        return;
    // An answer's status is a final one HTTP defines; interim heads are read past.
    VESK_FUZZ_CHECK(whole.status >= 200 && whole.status <= 599);
    // The head as it came.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    VESK_FUZZ_CHECK(input.find(std::string_view(whole.text).substr(0, whole.bodyOffset)) != std::string_view::npos);

    // The service reads the body as one text, up to a zero byte that it refuses anyway.
    const std::size_t zero = whole.text.find('\0', whole.bodyOffset);
    const std::string body =
        whole.text.substr(whole.bodyOffset, zero == std::string::npos ? std::string::npos : zero - whole.bodyOffset);
    NuvH264DvrHttpParser parser;
    for (const char* key : kKeys) {
        std::string value;
        int valueLength = -1;
        try {
            parser.GetParseData(body.c_str(), key, value, &valueLength);
            VESK_FUZZ_CHECK(valueLength >= 0 && static_cast<std::size_t>(valueLength) == value.size());
            VESK_FUZZ_CHECK(value.size() <= body.size());
            VESK_FUZZ_CHECK(body.compare(0, std::strlen(key), key) == 0 ||
                            body.find(std::string("\n") + key) != std::string::npos);
        } catch (int missing) {
            VESK_FUZZ_CHECK(missing == -1);
        }
        char buffer[8];
        std::memset(buffer, 0x7E, sizeof buffer);
        try {
            valueLength = -1;
            parser.GetParseData(body.c_str(), key, buffer, 4, &valueLength);
            VESK_FUZZ_CHECK(valueLength >= 0 && valueLength <= 4);
            VESK_FUZZ_CHECK(buffer[4] == 0x7E);
        } catch (int missing) {
            VESK_FUZZ_CHECK(missing == -1);
        }
    }
    // Decoding a whole text never grows it and ends it where it says.
    std::vector<char> text(whole.text.begin(), whole.text.end());
    text.push_back('\0');
    const std::size_t before = std::strlen(text.data());
    const std::size_t decoded = NuvH264DvrHttpParser::PercentDecode(text.data());
    VESK_FUZZ_CHECK(decoded <= before && text[decoded] == '\0');
}

LoopbackFeed& Feed() {
    static LoopbackFeed feed;
    return feed;
}

using Call = HttpCall;

constexpr int kMaxLogCount = 2000;

bool KnownError(Vesk::Result error) {
    using namespace Vesk::ResultCode;
    return error == Ok || error == Failed || error == IncompleteAnswer || error == NotAuthorised || error == Refused ||
           error == InvalidArgument;
}

// No field of an entry outside its range, the text ended inside its field.
void CheckEntry(const Vesk::DvrLogUnit& unit, const Vesk::DvrTimeZone& zone) {
    VESK_FUZZ_CHECK(std::memchr(unit.text, '\0', sizeof unit.text) != nullptr);
    VESK_FUZZ_CHECK(unit.param == -1 && unit.spare == 0);
    VESK_FUZZ_CHECK(unit.time.zone == zone.index && unit.time.dst == zone.dst);
    VESK_FUZZ_CHECK(unit.time.month >= 1 && unit.time.month <= 12);
    VESK_FUZZ_CHECK(unit.time.day >= 1 && unit.time.day <= 31);
    VESK_FUZZ_CHECK(unit.time.hour <= 23 && unit.time.minute <= 59 && unit.time.second <= 60);
}

// One call of the service over a connection to a server that answers with the input.
void CallService(Call call, std::uint16_t port) {
    static Vesk::NuvH264DvrHttpService service;
    Vesk::RtspInfo info;
    info.host = "127.0.0.1";
    info.webPort = std::to_string(port);
    info.user = "admin";
    info.password = "1234";
    bool done = false;
    switch (call) {
    case Call::Network: {
        Vesk::DvrNetworkInfo network;
        done = service.GetNetworkInfo(info, network);
        break;
    }
    case Call::Cameras: {
        std::list<Vesk::DvrCamera> cameras;
        done = service.GetCameraInfo(info, cameras);
        // Each camera needs two lines of the answer.
        VESK_FUZZ_CHECK(cameras.size() <= Vesk::NuvH264DvrHttpParser::kAnswerBytes / 2);
        break;
    }
    case Call::System: {
        Vesk::DvrSystemInfo system;
        done = service.GetSystemInfo(info, system);
        for (int64_t bytes : system.diskCapacities)
            VESK_FUZZ_CHECK(bytes >= 0);
        break;
    }
    case Call::AlarmInputs: {
        std::list<Vesk::DvrAlarmIn> inputs;
        done = service.GetAlarmInInfo(info, inputs);
        for (const Vesk::DvrAlarmIn& input : inputs)
            VESK_FUZZ_CHECK(input.type <= 1 && input.operation <= 1);
        break;
    }
    case Call::Time: {
        long long time = 0;
        done = service.GetCurrentDvrTime(info, time);
        break;
    }
    case Call::Zone: {
        Vesk::DvrTimeZone zone{-7, -7};
        done = service.GetDvrTimezone(info, zone);
        if (done)
            VESK_FUZZ_CHECK(zone.index >= 0 && zone.index < OrvTimeTables::ZONE_COUNT);
        else
            VESK_FUZZ_CHECK(zone.index == -7);
        break;
    }
    case Call::LiveStatus: {
        Vesk::DvrLiveStatus status{};
        done = service.GetLiveStatus(info, &status);
        VESK_FUZZ_CHECK(status.channelCount >= 0 && status.channelCount <= Vesk::DvrLiveStatus::kMaxChannels);
        VESK_FUZZ_CHECK(status.loginGroup <= Vesk::DvrLiveStatus::kUser);
        for (uint32_t state : status.channelState)
            VESK_FUZZ_CHECK(state <= 0xF);
        break;
    }
    case Call::Timeline: {
        Vesk::DvrTimeline timeline;
        done = service.GetTimeline(info, 1394150400, 600, 144, 0, timeline);
        if (done)
            VESK_FUZZ_CHECK(timeline.count > 0 &&
                            timeline.slots.size() % static_cast<std::size_t>(timeline.count) == 0);
        break;
    }
    case Call::EventLog: {
        Vesk::DvrLog* log = nullptr;
        done = service.GetEventLog(info, 1394150400, 1394236800, 1, 0x1FF, &log, kMaxLogCount);
        std::unique_ptr<Vesk::DvrLog, void (*)(Vesk::DvrLog*)> owned(log, Vesk::ReleaseDvrLog);
        VESK_FUZZ_CHECK(done == (log != nullptr));
        if (log) {
            VESK_FUZZ_CHECK(log->count >= 0 && log->count <= kMaxLogCount);
            // The block is read with the zone the answer gave.
            Vesk::DvrTimeZone zone{-7, -7};
            if (log->count > 0) {
                zone.index = Vesk::DvrLogEntries(log)[0].time.zone;
                zone.dst = Vesk::DvrLogEntries(log)[0].time.dst;
                VESK_FUZZ_CHECK(zone.index >= 0 && zone.index < OrvTimeTables::ZONE_COUNT);
            }
            for (int i = 0; i < log->count; ++i)
                CheckEntry(Vesk::DvrLogEntries(log)[i], zone);
        }
        break;
    }
    case Call::AlarmOut:
        done = service.SetAlarmOut(info, 0x5, 1);
        // Sends nothing.
        VESK_FUZZ_CHECK(service.SetAlarmIn(info, 0x5));
        break;
    case Call::Ptz:
        done = service.SetPtzControl(info, 1, Vesk::DvrPtzTiltDown, 4, 5);
        break;
    case Call::PassThrough: {
        std::string answer;
        done = service.SendRequest(info, "/info/info.js", answer);
        VESK_FUZZ_CHECK(!done || answer.size() == Vesk::NuvH264DvrHttpParser::kAnswerBytes);
        break;
    }
    case Call::Count:
        break;
    }
    if (call != Call::PassThrough) {
        VESK_FUZZ_CHECK(KnownError(service.GetLastError()));
        // A call that succeeds leaves no error behind, whatever it read.
        VESK_FUZZ_CHECK(!done || service.GetLastError() == Vesk::ResultCode::Ok);
    }
}

// The fields of a Digest credentials line, name="value" pairs after the scheme, read in turn (a value holds no
// quote, but may hold what looks like another field); empty when the line is not made of such pairs.
std::map<std::string, std::string> DigestFields(const std::string& line) {
    const std::string scheme = "Authorization: Digest ";
    std::map<std::string, std::string> fields;
    std::size_t at = scheme.size();
    while (at < line.size()) {
        const std::size_t equals = line.find("=\"", at);
        const std::size_t close = equals == std::string::npos ? equals : line.find('"', equals + 2);
        if (close == std::string::npos)
            return {};
        fields[line.substr(at, equals - at)] = line.substr(equals + 2, close - equals - 2);
        at = close + 1;
        if (line.compare(at, 2, ", ") == 0)
            at += 2;
        else if (at != line.size())
            return {};
    }
    return fields;
}

std::string Md5Text(const std::string& text) {
    Vesk::CryptoHashMd5::MD5Digest_struct digest;
    Vesk::CryptoHashMd5::MD5Sum(reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<unsigned long>(text.size()), &digest);
    return Vesk::CryptoHashMd5::MD5DigestToBase16(digest);
}

// A request the exchange sent: lines ended by CR LF with no other line break, closed by a blank line, and credentials
// that answer the recorder's challenge.
void CheckRequest(const std::string& request, const Vesk::RtspInfo& connection) {
    VESK_FUZZ_CHECK(request.size() >= 4 && request.compare(request.size() - 4, 4, "\r\n\r\n") == 0);
    for (std::size_t i = 0; i < request.size(); ++i) {
        if (request[i] == '\r')
            VESK_FUZZ_CHECK(i + 1 < request.size() && request[i + 1] == '\n');
        if (request[i] == '\n')
            VESK_FUZZ_CHECK(i > 0 && request[i - 1] == '\r');
    }
    VESK_FUZZ_CHECK(request.find("\r\n\r\n") == request.size() - 4);
    const std::size_t at = request.find("Authorization: Digest ");
    if (at == std::string::npos)
        return;
    const std::string line = request.substr(at, request.find("\r\n", at) - at);
    const std::string method = request.substr(0, request.find(' '));
    std::map<std::string, std::string> fields = DigestFields(line);
    VESK_FUZZ_CHECK(fields.size() == 5);
    VESK_FUZZ_CHECK(fields["username"] == connection.user);
    const std::string ha1 = Md5Text(connection.user + ":" + fields["realm"] + ":" + connection.password);
    const std::string ha2 = Md5Text(method + ":" + fields["uri"]);
    VESK_FUZZ_CHECK(fields["response"] == Md5Text(ha1 + ":" + fields["nonce"] + ":" + ha2));
}

const Vesk::DvrRtspState kAnswerStates[] = {Vesk::DvrRtspWaitOptions,      Vesk::DvrRtspWaitDescribe,
                                            Vesk::DvrRtspWaitGetParameter, Vesk::DvrRtspWaitSetup,
                                            Vesk::DvrRtspPlaying,          Vesk::DvrRtspWaitPause};

bool Waiting(Vesk::DvrRtspState state) {
    return state == Vesk::DvrRtspWaitOptions || state == Vesk::DvrRtspWaitDescribe ||
           state == Vesk::DvrRtspWaitGetParameter || state == Vesk::DvrRtspWaitSetup || state == Vesk::DvrRtspPlaying ||
           state == Vesk::DvrRtspWaitPause;
}

} // namespace

int HttpAnswer(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    ReadAnswer(data + 1, size - 1);
    static AnswerServer server;
    if (server.Port() == 0)
        return 0;
    server.Set(data + 1, std::min(size - 1, LoopbackFeed::kMaxBytes));
    CallService(static_cast<Call>(data[0] % static_cast<int>(Call::Count)), server.Port());
    return 0;
}

int RtspAnswer(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Vesk::DvrRtspState kind = kAnswerStates[data[0] % (sizeof kAnswerStates / sizeof kAnswerStates[0])];
    const bool live = (data[0] & 0x80) != 0;
    Vesk::DvrTcpSocket socket;
    Vesk::RtspInfo connection;
    connection.host = "127.0.0.1";
    connection.user = "admin";
    connection.password = "1234";
    if (!Feed().Feed(socket, data + 1, size - 1))
        return 0;
    VESK_FUZZ_CHECK(Vesk::DvrRtspExchange::CanCarry(connection));
    Vesk::DvrRtspExchange exchange(socket, connection);
    exchange.Begin(live);
    Vesk::DvrRtspExchange::PlayQuery query;
    query.videoMaskText = "0x00000003";
    query.audioMaskText = "0x00000000";
    query.directionText = "Forward";
    constexpr unsigned long kAnswerBytes = 51200;
    std::vector<char> answer(kAnswerBytes, '\0');
    // The first answer is read in the state the first byte picks; each later one in the state the exchange reached,
    // after the request of that state went out.
    for (int round = 0; round < 8; ++round) {
        const int length = exchange.ReceiveAnswer(answer.data(), kAnswerBytes);
        if (length < 0)
            break;
        VESK_FUZZ_CHECK(static_cast<unsigned long>(length) < kAnswerBytes);
        VESK_FUZZ_CHECK(answer[static_cast<std::size_t>(length)] == '\0');
        const int parsed = round == 0 ? exchange.ParseAnswer(kind, answer.data()) : exchange.Parse(answer.data());
        VESK_FUZZ_CHECK(parsed == Vesk::DvrRtspExchange::BadAnswer || parsed == Vesk::DvrRtspExchange::NotPlay ||
                        parsed == Vesk::DvrRtspExchange::MaximumClient ||
                        (parsed >= 1 && static_cast<std::size_t>(parsed) < Vesk::DvrRtspExchange::ParsedAnswerBytes &&
                         static_cast<std::size_t>(parsed) <= static_cast<std::size_t>(std::max(length, 1))));
        if (parsed < 0)
            break;
        if (!Waiting(exchange.State())) {
            if (!exchange.SendRequest(query))
                break;
            CheckRequest(Feed().Sent("\r\n\r\n"), connection);
        }
    }
    return 0;
}

int Interleaved(const std::uint8_t* data, std::size_t size) {
    // The buffers are large: one assembler for the whole run, attached to each input's connection.
    // Set up on the first input of all: libFuzzer's first, empty call counts no coverage.
    if (size < 1)
        return 0;
    static Vesk::DvrFrameAssembler assembler;
    static const bool allocated = assembler.Allocate();
    static Vesk::NuvH264ResourceProperties store;
    if (!allocated)
        return 0;
    Vesk::DvrFrameConverter converter(store);
    Vesk::DvrFrameConverter::StreamTraits traits;
    // The first byte picks the stream's kind and speed.
    traits.route = data[0] % 3 == 0 ? Vesk::MediaRouteLive
                                    : (data[0] % 3 == 1 ? Vesk::MediaRoutePlayback : Vesk::MediaRouteBackup);
    traits.speed = 1 + (data[0] >> 2) % 16;
    traits.model = data[0] >> 6;
    Vesk::DvrTcpSocket socket;
    if (!Feed().Feed(socket, data + 1, size - 1))
        return 0;
    assembler.Attach(&socket);
    const std::size_t fed = std::min(size - 1, LoopbackFeed::kMaxBytes);
    for (bool more = true; more;) {
        switch (assembler.Next()) {
        case Vesk::DvrFrameAssembler::Step::Packet:
            break;
        case Vesk::DvrFrameAssembler::Step::Frame: {
            const Vesk::DvrVFrameInfo& info = assembler.Info();
            VESK_FUZZ_CHECK(Vesk::DvrFrameAssembler::Acceptable(info));
            VESK_FUZZ_CHECK(assembler.Collected() <= fed);
            std::unique_ptr<unsigned char[]> frame;
            if (converter.Make(info, assembler.Bytes(), assembler.Collected(), traits, frame) ==
                Vesk::DvrFrameConverter::Outcome::Made) {
                const auto* stream = reinterpret_cast<const Vesk::Stream*>(frame.get());
                VESK_FUZZ_CHECK(stream->HeaderLength == sizeof(Vesk::Stream));
                VESK_FUZZ_CHECK(stream->PayloadLength <= assembler.Collected());
                VESK_FUZZ_CHECK(stream->PayloadLength <= info.size);
                VESK_FUZZ_CHECK(stream->TrailerLength == (traits.route == Vesk::MediaRouteLive ? 0u : 26u));
            }
            break;
        }
        case Vesk::DvrFrameAssembler::Step::Answer: {
            char copy[Vesk::DvrRtspExchange::ParsedAnswerBytes];
            more = assembler.ReadAnswer(copy, sizeof copy);
            if (more)
                VESK_FUZZ_CHECK(std::strlen(copy) < sizeof copy);
            break;
        }
        case Vesk::DvrFrameAssembler::Step::Closed:
        case Vesk::DvrFrameAssembler::Step::Invalid:
            more = false;
            break;
        }
    }
    assembler.Attach(nullptr);
    return 0;
}

} // namespace VeskFuzz
