#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHttpAnswerReader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Vesk {

namespace http = boost::beast::http;

namespace {

// A recorder's head is a few lines; one this long is no answer of a recorder.
constexpr std::size_t kHeadLimit = 8192;
// One receive call takes at most this.
constexpr std::size_t kReceiveChunk = 1024;

} // namespace

struct DvrHttpAnswerReader::Parser {
    http::response_parser<http::buffer_body> beast;
    // Received bytes the parser has not taken yet: an unfinished head, chunk line or chunk end.
    std::vector<char> pending = std::vector<char>(kHeadLimit + kReceiveChunk);
    std::size_t pendingLength = 0;
};

DvrHttpAnswerReader::DvrHttpAnswerReader(char* answer, std::size_t limit)
    : answer(answer), limit(limit), headLimit(std::min(kHeadLimit, limit)), parser(std::make_unique<Parser>()) {
    auto& beast = parser->beast;
    beast.header_limit(static_cast<std::uint32_t>(headLimit));
    // The answer buffer bounds the body: a body larger than it is read up to its end (Full). A body limit of the
    // buffer's size would refuse such an answer at its head instead. (No limit at all, boost::none, compares as
    // exceeded with this Boost's optional.)
    beast.body_limit(std::numeric_limits<std::uint64_t>::max());
    // Off until the head is read, so that the head's bytes are known apart from the body's.
    beast.eager(false);
}

DvrHttpAnswerReader::~DvrHttpAnswerReader() = default;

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
    Feed();
    // A chunk line that fills the whole pending buffer without ending is no recorder's.
    if (state == State::Reading && SpaceSize() == 0)
        state = State::Malformed;
    return state;
}

DvrHttpAnswerReader::State DvrHttpAnswerReader::Closed() {
    if (state != State::Reading)
        return state;
    auto& beast = parser->beast;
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

void DvrHttpAnswerReader::Feed() {
    auto& beast = parser->beast;
    auto& pending = parser->pending;
    auto& pendingLength = parser->pendingLength;
    while (state == State::Reading && pendingLength > 0) {
        boost::system::error_code error;
        const bool headRead = beast.is_header_done();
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
