#pragma once

#include "Platform/ComService/ComMsgParser.h"

namespace Vesk {

// Cuts a session's bytes into engine messages by their 24-byte headers and makes each through the factory by its
// identifier. Holds no state of its own: what must survive between chunks stays in the session's parsing buffer,
// so one parser serves sessions on several threads at once, each buffer on one thread at a time.
class ComMsgParserProtocol : public ComMsgParser {
public:
    // The largest body taken. Stream frames stay below 8 MiB; a longer length means the stream is out of step.
    static constexpr unsigned long MaxBodyLength = 16UL * 1024 * 1024;

    ComMsgParserProtocol();
    ~ComMsgParserProtocol() override;

    // True when the chunk begins with the magic bytes 01 19 (or is the single byte 01, their beginning).
    bool IsParsable(const ComService& service, const unsigned long long& sessionId, const unsigned char* data,
                    const unsigned long& length) override;
    // Messages with unknown identifiers and messages that cannot read their bytes are skipped. Bytes that do not
    // begin a header, and a header with a body longer than MaxBodyLength, break the stream: see ParseStream.
    bool Parse(const ComService& service, const unsigned long long& sessionId, const unsigned char* data,
               const unsigned long& length, SerialBuffer& parsingBuffer, std::list<ComMsg*>& messages) override;
    // As Parse; a stream that breaks (bytes that do not begin with the magic, a body longer than MaxBodyLength) is
    // not searched for the next magic, which garbage may hold anywhere: the buffer is emptied and broken is set, so
    // that the service closes the session. The messages before the fault are kept.
    bool ParseStream(const ComService& service, const unsigned long long& sessionId, const unsigned char* data,
                     const unsigned long& length, SerialBuffer& parsingBuffer, std::list<ComMsg*>& messages,
                     bool& broken) override;

private:
    // Appends the chunk, growing the buffer's storage by doubling so that many small chunks cost no copying.
    static bool Append(SerialBuffer& buffer, const unsigned char* data, unsigned long length);
    // Makes and fills the message of one whole, host-order header and body; null when it is dropped.
    ComMsg* ReadMsg(const ComService& service, const unsigned long long& sessionId, unsigned char* bytes,
                    unsigned long length);
};

} // namespace Vesk
