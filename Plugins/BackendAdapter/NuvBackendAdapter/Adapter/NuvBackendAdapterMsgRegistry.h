#pragma once

namespace Vesk {

class ComMsgFactory;

// The messages the device plug-in exchanges: one creator per identifier, registered into the factory that client
// and plug-in share. Called on the thread that sets the factory up, before messages flow.
class NuvBackendAdapterMsgRegistry {
public:
    // An identifier already registered keeps its first creator.
    static void Register(ComMsgFactory& factory);
};

} // namespace Vesk
