#pragma once

#include <list>

namespace Vesk {

class ComMsg;
class ComMsgFactory;
class ComService;
class SerialBuffer;

// Cuts a session's byte stream into messages made through a factory. One parser serves every session of a
// service; the service calls it on the receiving session's thread, each session's buffer on one thread at a time.
class ComMsgParser {
public:
    ComMsgParser();
    virtual ~ComMsgParser();
    ComMsgParser(const ComMsgParser&) = delete;
    ComMsgParser& operator=(const ComMsgParser&) = delete;

    // Whether the chunk begins a stream of this parser's protocol; keeps and changes nothing.
    virtual bool IsParsable(const ComService& service, const unsigned long long& sessionId, const unsigned char* data,
                            const unsigned long& length) = 0;
    // Consumes the chunk, keeping the bytes of an unfinished message in the session's parsingBuffer, and appends
    // every finished message (owned by the caller from then on) to messages in stream order. True exactly when it
    // appended at least one.
    virtual bool Parse(const ComService& service, const unsigned long long& sessionId, const unsigned char* data,
                       const unsigned long& length, SerialBuffer& parsingBuffer, std::list<ComMsg*>& messages) = 0;
    // Parse, and broken tells whether the stream went wrong in a way the parser cannot follow (bytes that begin no
    // message, a length past its limit): the parsing buffer is then emptied, the messages made before the fault are
    // still appended, and the session should be closed. The base parses and never finds a stream broken.
    virtual bool ParseStream(const ComService& service, const unsigned long long& sessionId, const unsigned char* data,
                             const unsigned long& length, SerialBuffer& parsingBuffer, std::list<ComMsg*>& messages,
                             bool& broken);

    // The factory is not owned.
    ComMsgFactory* GetMsgFactory() const { return m_factory; }
    void SetMsgFactory(ComMsgFactory* factory) { m_factory = factory; }

private:
    ComMsgFactory* m_factory;
};

} // namespace Vesk
