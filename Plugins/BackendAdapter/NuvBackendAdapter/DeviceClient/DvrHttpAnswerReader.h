#pragma once

#include <cstddef>
#include <memory>

namespace Vesk {

// Frames one HTTP answer of the recorder with Boost.Beast's response parser. The received bytes go in as they
// arrive, split anywhere; the head as it came and the body (chunks decoded) come out into the caller's answer buffer,
// and the parser says when the answer is whole: a body of its Content-Length, the last chunk of a chunked one, or,
// without either, the recorder's orderly close. Interim (1xx) heads are read past to the answer after them. A status
// outside 100-599, or a transfer coding other than chunked alone, makes the head malformed. Used by one thread.
class DvrHttpAnswerReader {
public:
    enum class State {
        Reading,   // more bytes are needed
        Whole,     // the answer is complete; bytes after it are not part of it
        Full,      // head and body filled the answer buffer with more body to come
        Malformed, // not an answer that can be read as HTTP: the head, a length, a chunk or the close before the end
    };

    // answer has room for limit bytes of text; its terminator is the caller's.
    DvrHttpAnswerReader(char* answer, std::size_t limit);
    ~DvrHttpAnswerReader();
    DvrHttpAnswerReader(const DvrHttpAnswerReader&) = delete;
    DvrHttpAnswerReader& operator=(const DvrHttpAnswerReader&) = delete;

    // Where the next received bytes go, and how many fit there; 0 only once the state is no longer Reading.
    char* Space();
    std::size_t SpaceSize() const;
    // Takes count bytes that were received into Space().
    State Received(std::size_t count);
    // The recorder closed its side after at least one byte.
    State Closed();

    State Current() const { return state; }
    // The answer's status code once its head was read, else 0.
    unsigned Status() const { return status; }
    // Where the body begins in the answer, and the bytes of head and body written so far.
    std::size_t BodyOffset() const { return bodyOffset; }
    std::size_t Length() const { return length; }

private:
    struct Parser;

    void NextHead();
    // closed: the recorder sends nothing more, so no byte waits for others.
    void Feed(bool closed);

    char* answer;
    std::size_t limit;
    std::size_t headLimit;          // the head must fit the answer buffer too
    std::unique_ptr<Parser> parser; // Beast stays out of this header
    State state = State::Reading;
    unsigned status = 0;
    std::size_t bodyOffset = 0;
    std::size_t length = 0;
};

} // namespace Vesk
