#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include <memory>

namespace Vesk {

// The answers of the adapter's request handlers, made through the message factory the client shares with the
// adapter. Any thread: the factory is only read once messages flow.
class NuvReplyHelper {
public:
    NuvReplyHelper() = delete;

    // A new message of the identifier when the factory makes one of class Msg; null otherwise.
    template <class Msg> static std::unique_ptr<Msg> Create(ComMsgFactory* factory, unsigned int id) {
        if (!factory)
            return nullptr;
        std::unique_ptr<ComMsg> made(factory->CreateMsg(id));
        auto* typed = dynamic_cast<Msg*>(made.get());
        if (!typed)
            return nullptr;
        made.release();
        return std::unique_ptr<Msg>(typed);
    }

    // Whether the factory makes a message of class Msg for the identifier.
    template <class Msg> static bool CanCreate(ComMsgFactory* factory, unsigned int id) {
        return Create<Msg>(factory, id) != nullptr;
    }

    // Makes the reply, lets fill write its body and hands it to the reply queue: true; false (nothing posted) when
    // the factory makes no message of class Msg for the identifier.
    template <class Msg, class Fill>
    static bool Post(NuvBackendAdapter& adapter, ComMsgFactory* factory, unsigned int id, Fill&& fill) {
        std::unique_ptr<Msg> reply = Create<Msg>(factory, id);
        if (!reply)
            return false;
        fill(*reply);
        adapter.AddAsyncReplyMsg(reply.release());
        return true;
    }
};

} // namespace Vesk
