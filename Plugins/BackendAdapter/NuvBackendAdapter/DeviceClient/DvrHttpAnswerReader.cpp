#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHttpAnswerReader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace Vesk {

namespace http = boost::beast::http;

namespace {

// A recorder's head is a few lines; one this long is no answer of a recorder.
constexpr std::size_t kHeadLimit = 8192;
// One receive call takes at most this.
constexpr std::size_t kReceiveChunk = 1024;
// This Boost asserts that a last chunk's line is handed to it again in at least this many bytes, which holds only
// for one that a chunk came before ("\r\n0\r\n"): the bytes that open a chunked body wait until there are this
// many, or the recorder closed.
constexpr std::size_t kChunkedOpening = 5;
// The statuses HTTP defines; 1xx heads are interim, the answer follows them.
constexpr unsigned kFirstStatus = 100;
constexpr unsigned kLastStatus = 599;
constexpr unsigned kFirstFinalStatus = 200;

using Head = http::response_header<>;

// The client asks for no coding, so chunked alone is the one transfer coding an answer may carry: any other would be
// read as text.
bool CodingTaken(const Head& head) {
    const std::size_t codings = head.count(http::field::transfer_encoding);
    return codings == 0 || (codings == 1 && boost::beast::iequals(head[http::field::transfer_encoding], "chunked"));
}

} // namespace

struct DvrHttpAnswerReader::Parser {
    // A new one for each head: Beast reads one message per parser.
    std::optional<http::response_parser<http::buffer_body>> beast;
    // Received bytes the parser has not taken yet: an unfinished head, chunk line or chunk end.
    std::vector<char> pending = std::vector<char>(kHeadLimit + kReceiveChunk);
    std::size_t pendingLength = 0;
};

DvrHttpAnswerReader::DvrHttpAnswerReader(char* answer, std::size_t limit)
    : answer(answer), limit(limit), headLimit(std::min(kHeadLimit, limit)), parser(std::make_unique<Parser>()) {
    NextHead();
}

DvrHttpAnswerReader::~DvrHttpAnswerReader() = default;

void DvrHttpAnswerReader::NextHead() {
    auto& beast = parser->beast.emplace();
    length = 0;
    bodyOffset = 0;
    status = 0;
    beast.header_limit(static_cast<std::uint32_t>(headLimit));
    // The answer buffer bounds the body: a body larger than it is read up to its end (Full). A body limit of the
    // buffer's size would refuse such an answer at its head instead. (No limit at all, boost::none, compares as
    // exceeded with this Boost's optional.)
    beast.body_limit(std::numeric_limits<std::uint64_t>::max());
    // Off until the head is read, so that the head's bytes are known apart from the body's.
    beast.eager(false);
}

char* DvrHttpAnswerReader::Space() {
    return parser->pending.data() + parser->pendingLength;
}

std::size_t DvrHttpAnswerReader::SpaceSize() const {
    if (state != State::Reading)
        return 0;
    return std::min(kReceiveChunk, parser->pending.size() - parser->pendingLength);
}

DvrHttpAnswerReader::State DvrHttpAnswerReader::Received(std::size_t count) {
    if (state != State::Reading)
        return state;
    parser->pendingLength += std::min(count, parser->pending.size() - parser->pendingLength);
    Feed(false);
    // A chunk line that fills the whole pending buffer without ending is no recorder's.
    if (state == State::Reading && SpaceSize() == 0)
        state = State::Malformed;
    return state;
}

DvrHttpAnswerReader::State DvrHttpAnswerReader::Closed() {
    if (state != State::Reading)
        return state;
    // Bytes held back wait for nothing more.
    Feed(true);
    if (state != State::Reading)
        return state;
    auto& beast = *parser->beast;
    if (!beast.got_some()) {
        state = State::Malformed;
        return state;
    }
    boost::system::error_code error;
    // Whole only for a body that only the close can end; anything else still short is cut.
    beast.put_eof(error);
    state = !error && beast.is_done() ? State::Whole : State::Malformed;
    return state;
}

void DvrHttpAnswerReader::Feed(bool closed) {
    auto& pending = parser->pending;
    auto& pendingLength = parser->pendingLength;
    while (state == State::Reading && pendingLength > 0) {
        auto& beast = *parser->beast;
        boost::system::error_code error;
        const bool headRead = beast.is_header_done();
        if (headRead && !closed && beast.chunked() && length == bodyOffset && pendingLength < kChunkedOpening)
            return;
        const std::size_t used = beast.put(boost::asio::buffer(pending.data(), pendingLength), error);
        if (!headRead) {
            // The head may be taken in several puts (its first line, then field by field), and the parser's header
            // limit counts only what one put is given; none of them takes body bytes while eager is off.
            if (used > headLimit - length) {
                state = State::Malformed;
                return;
            }
            std::memcpy(answer + length, pending.data(), used);
            length += used;
            if (beast.is_header_done()) {
                bodyOffset = length;
                status = beast.get().result_int();
                if (status < kFirstStatus || status > kLastStatus || !CodingTaken(beast.get())) {
                    state = State::Malformed;
                    return;
                }
                auto& body = beast.get().body();
                body.data = answer + length;
                body.size = limit - length;
                body.more = true;
                beast.eager(true);
            }
        } else {
            length = static_cast<std::size_t>(static_cast<char*>(beast.get().body().data) - answer);
        }
        std::memmove(pending.data(), pending.data() + used, pendingLength - used);
        pendingLength -= used;
        if (!error && !headRead && beast.is_done() && status < kFirstFinalStatus) {
            // Beast takes an interim head as a whole message without a body; the answer's own head follows.
            NextHead();
            continue;
        }
        if (error == http::error::need_more)
            return;
        if (error == http::error::need_buffer) {
            state = State::Full;
            return;
        }
        if (error) {
            state = State::Malformed;
            return;
        }
        if (beast.is_done()) {
            state = State::Whole;
            return;
        }
        // The head alone was taken; the body's bytes follow in the next round.
        if (used == 0)
            return;
    }
}

} // namespace Vesk
