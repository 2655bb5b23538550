#include "Platform/ComService/ComMsgParser.h"

namespace Vesk {

ComMsgParser::ComMsgParser() : m_factory(nullptr) {}

ComMsgParser::~ComMsgParser() = default;

bool ComMsgParser::ParseStream(const ComService& service, const unsigned long long& sessionId,
                               const unsigned char* data, const unsigned long& length, SerialBuffer& parsingBuffer,
                               std::list<ComMsg*>& messages, bool& broken) {
    broken = false;
    return Parse(service, sessionId, data, length, parsingBuffer, messages);
}

} // namespace Vesk
