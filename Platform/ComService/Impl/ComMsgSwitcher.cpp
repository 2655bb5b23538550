#include "Platform/ComService/Impl/ComMsgSwitcher.h"

#include "Platform/ComService/ComMsgParser.h"

namespace Vesk {

ComMsgSwitcher::ComMsgSwitcher() = default;

ComMsgSwitcher::~ComMsgSwitcher() {
    RemoveAllParsers();
}

void ComMsgSwitcher::AddParser(ComMsgParser* parser) {
    if (!parser)
        return;
    CsLocker lock(m_cs);
    m_parsers.push_back(parser);
}

unsigned long ComMsgSwitcher::GetParserCount() const {
    CsLocker lock(m_cs);
    return m_parsers.size();
}

void ComMsgSwitcher::SetSessionParser(const unsigned long long& sessionId, ComMsgParser* parser) {
    CsLocker lock(m_cs);
    m_bindings[sessionId] = parser;
}

ComMsgParser* ComMsgSwitcher::SwitchParser(const ComService& service, const unsigned long long& sessionId,
                                           unsigned char* data, unsigned long length) {
    CsLocker lock(m_cs);
    const auto bound = m_bindings.find(sessionId);
    if (bound != m_bindings.end())
        return bound->second;
    for (ComMsgParser* parser : m_parsers) {
        if (parser->IsParsable(service, sessionId, data, length)) {
            m_bindings[sessionId] = parser;
            return parser;
        }
    }
    return nullptr;
}

void ComMsgSwitcher::SetDisconnectedSession(const unsigned long long& sessionId) {
    CsLocker lock(m_cs);
    m_bindings.erase(sessionId);
}

void ComMsgSwitcher::RemoveAllParsers() {
    CsLocker lock(m_cs);
    m_parsers.clear();
    m_bindings.clear();
}

} // namespace Vesk
