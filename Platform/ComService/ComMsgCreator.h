#pragma once

namespace Vesk {

class ComMsg;

// Makes new messages of one class.
class ComMsgCreator {
public:
    virtual ~ComMsgCreator() = default;
    // A new message the caller owns.
    virtual ComMsg* CreateMsg() = 0;
};

} // namespace Vesk
