#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace VeskSim {

enum class SimHttpFaultMode {
    None,
    Silence,           // read the request, never answer; the connection stays open until the peer closes or Stop
    CloseBeforeAnswer, // read the request, then close without a byte
    SplitAtBlankLine,  // pause for headPause, send the status line and headers, pause, then send the body
    Oversized,         // a padding line after the first body line makes the answer oversizedBytes long
    WrongReturnCode,   // a CGI call answers only "return_code=" with returnCode, whatever the call
    RejectCredentials, // answer 401 as for a wrong password, whatever the credentials
    CustomBody,        // a CGI call answers 200 with body instead of its own lines: odd lengths, lines left out
    RawAnswer,         // body is the whole answer, head and all, sent as it stands before the close: lying lengths
};

// How a raw answer ends once its bytes are written.
enum class SimHttpAnswerEnd {
    Close,    // the orderly close (the recorder ends its side, then waits for the client's close)
    Reset,    // a reset after rawEndPause, as a recorder whose process died
    KeepOpen, // nothing more: the connection stays open and silent until the client closes it or Stop
};

// A fault the simulator injects into its HTTP answers.
struct SimHttpFault {
    SimHttpFaultMode mode = SimHttpFaultMode::None;
    std::string api;              // only requests of this CGI api (or this path for other pages); empty: every request
    int count = -1;               // how many matching requests get the fault; -1: all of them
    std::string returnCode = "1"; // WrongReturnCode: the value text written after "return_code="
    std::chrono::milliseconds splitPause{300}; // SplitAtBlankLine: the pause between the two writes
    std::chrono::milliseconds headPause{0};    // SplitAtBlankLine: the pause before the first
    std::size_t oversizedBytes = 60000;        // Oversized: at least this many bytes in the whole answer
    std::string body; // CustomBody: the answer's body, sent as it stands; RawAnswer: every byte of the answer
    // RawAnswer: the bytes go in pieces of this many (0: in one write), with rawPiecePause after each but the last.
    std::size_t rawPieceBytes = 0;
    std::chrono::milliseconds rawPiecePause{0};
    SimHttpAnswerEnd rawEnd = SimHttpAnswerEnd::Close; // RawAnswer: what follows the bytes
    std::chrono::milliseconds rawEndPause{200};        // RawAnswer with Reset: the wait before the reset
};

// Every answer takes `time`, as from a slow recorder or over a slow link: half of it before the head, half before the
// body, so that no wait for a byte is longer than half of it.
inline SimHttpFault SlowAnswers(std::chrono::milliseconds time) {
    SimHttpFault slow;
    slow.mode = SimHttpFaultMode::SplitAtBlankLine;
    slow.headPause = time / 2;
    slow.splitPause = time - time / 2;
    return slow;
}

} // namespace VeskSim
