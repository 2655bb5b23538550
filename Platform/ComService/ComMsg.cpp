#include "Platform/ComService/ComMsg.h"

#include "Platform/ComService/Impl/ComSession.h"

namespace Vesk {

ComMsg::ComMsg() : m_service(nullptr), m_session(nullptr) {}

ComMsg::~ComMsg() = default;

Result ComMsg::Marshal(unsigned char*&, unsigned long&) const {
    return 1;
}

Result ComMsg::Unmarshal(unsigned char*, unsigned long) {
    return 1;
}

bool ComMsg::IsVariableLength() const {
    return false;
}

void ComMsg::Execute() {}

const unsigned long long& ComMsg::GetSessionId() const {
    return m_session ? m_session->GetSessionId() : InvalidSessionId;
}

} // namespace Vesk
