// The recorder's bytes into the device client: HTTP answers, RTSP answers and the stream after the PLAY.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzTargets.h"
#include "tests/Fuzz/LoopbackFeed.h"

#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameAssembler.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameConverter.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrRtspExchange.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

using Vesk::NuvH264DvrHttpParser;

// Keys the CGI calls read, some the tail of others.
const char* const kKeys[] = {"return_code=", "dst=", "sysname=", "max_camera=", "camera_title=", "x=", "="};

// Every stage of an HTTP answer after its read: whether it is whole, percent-decoding, then each key.
void ReadAnswer(const std::uint8_t* data, std::size_t size) {
    const std::size_t length = std::min(size, NuvH264DvrHttpParser::kAnswerBytes - 1);
    std::vector<char> answer(NuvH264DvrHttpParser::kAnswerBytes, '\0');
    std::memcpy(answer.data(), data, length);
    NuvH264DvrHttpParser::AnswerComplete(answer.data(), length);
    // Whole answers stay whole with more bytes behind them only when they say how long they are; nothing to
    // check there beyond reading inside the bytes, which the sanitizer watches.
    const std::size_t text = strnlen(answer.data(), length);
    const std::size_t decoded = NuvH264DvrHttpParser::PercentDecode(answer.data());
    VESK_FUZZ_CHECK(decoded <= text);
    VESK_FUZZ_CHECK(answer[decoded] == '\0');
    NuvH264DvrHttpParser parser;
    for (const char* key : kKeys) {
        std::string value;
        int valueLength = -1;
        try {
            parser.GetParseData(answer.data(), key, value, &valueLength);
            VESK_FUZZ_CHECK(valueLength >= 0 && static_cast<std::size_t>(valueLength) == value.size());
            VESK_FUZZ_CHECK(value.size() <= decoded);
            VESK_FUZZ_CHECK(value.find("\r\n") == std::string::npos);
            VESK_FUZZ_CHECK(std::string(answer.data(), decoded).find(value) != std::string::npos);
        } catch (int missing) {
            VESK_FUZZ_CHECK(missing == -1);
        }
        char buffer[8];
        std::memset(buffer, 0x7E, sizeof buffer);
        try {
            valueLength = -1;
            parser.GetParseData(answer.data(), key, buffer, 4, &valueLength);
            VESK_FUZZ_CHECK(valueLength >= 0 && valueLength <= 4);
            VESK_FUZZ_CHECK(buffer[4] == 0x7E);
        } catch (int missing) {
            VESK_FUZZ_CHECK(missing == -1);
        }
    }
}

LoopbackFeed& Feed() {
    static LoopbackFeed feed;
    return feed;
}

const Vesk::DvrRtspState kAnswerStates[] = {Vesk::DvrRtspWaitOptions,      Vesk::DvrRtspWaitDescribe,
                                            Vesk::DvrRtspWaitGetParameter, Vesk::DvrRtspWaitSetup,
                                            Vesk::DvrRtspPlaying,          Vesk::DvrRtspWaitPause};

} // namespace

int HttpAnswer(const std::uint8_t* data, std::size_t size) {
    ReadAnswer(data, size);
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
    Vesk::DvrRtspExchange exchange(socket, connection);
    exchange.Begin(live);
    constexpr unsigned long kAnswerBytes = 51200;
    std::vector<char> answer(kAnswerBytes, '\0');
    // Answers follow one another on the connection until it ends.
    for (int round = 0; round < 8; ++round) {
        const int length = exchange.ReceiveAnswer(answer.data(), kAnswerBytes);
        if (length < 0)
            break;
        VESK_FUZZ_CHECK(static_cast<unsigned long>(length) < kAnswerBytes);
        VESK_FUZZ_CHECK(answer[static_cast<std::size_t>(length)] == '\0');
        const int parsed = exchange.ParseAnswer(kind, answer.data());
        VESK_FUZZ_CHECK(parsed == Vesk::DvrRtspExchange::BadAnswer || parsed == Vesk::DvrRtspExchange::NotPlay ||
                        parsed == Vesk::DvrRtspExchange::MaximumClient ||
                        (parsed >= 1 && static_cast<std::size_t>(parsed) < Vesk::DvrRtspExchange::ParsedAnswerBytes &&
                         static_cast<std::size_t>(parsed) <= static_cast<std::size_t>(std::max(length, 1))));
    }
    return 0;
}

int Interleaved(const std::uint8_t* data, std::size_t size) {
    // The buffers are large: one assembler for the whole run, attached to each input's connection.
    static Vesk::DvrFrameAssembler assembler;
    static const bool allocated = assembler.Allocate();
    static Vesk::NuvH264ResourceProperties store;
    if (!allocated || size < 1)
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
