#include "Platform/ComService/ComMsgFactory.h"

#include "Platform/ComService/ComMsgCreator.h"

namespace Vesk {

ComMsgFactory::ComMsgFactory() = default;

ComMsgFactory::~ComMsgFactory() {
    // In identifier order; the map alone would free its nodes in tree order.
    for (auto& entry : m_creators)
        entry.second.reset();
}

void ComMsgFactory::AddMsgCreator(unsigned long msgId, ComMsgCreator* creator) {
    std::unique_ptr<ComMsgCreator> owned(creator);
    if (owned && m_creators.find(msgId) == m_creators.end())
        m_creators.emplace(msgId, std::move(owned));
}

ComMsg* ComMsgFactory::CreateMsg(unsigned long msgId) {
    const auto found = m_creators.find(msgId);
    return found == m_creators.end() ? nullptr : found->second->CreateMsg();
}

} // namespace Vesk
