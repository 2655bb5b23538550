#pragma once

#include <map>
#include <memory>

namespace Vesk {

class ComMsg;
class ComMsgCreator;

// Registry from message identifier to creator. Filled on one thread before any message flows; after that any
// thread may create messages, and nothing may register any more.
class ComMsgFactory {
public:
    ComMsgFactory();
    virtual ~ComMsgFactory();
    ComMsgFactory(const ComMsgFactory&) = delete;
    ComMsgFactory& operator=(const ComMsgFactory&) = delete;

    // Takes the creator over. The first creator of an identifier stays: a later one is deleted at once.
    void AddMsgCreator(unsigned long msgId, ComMsgCreator* creator);
    // A new message the caller owns; null for an identifier without a creator.
    ComMsg* CreateMsg(unsigned long msgId);

private:
    std::map<unsigned long, std::unique_ptr<ComMsgCreator>> m_creators;
};

} // namespace Vesk
