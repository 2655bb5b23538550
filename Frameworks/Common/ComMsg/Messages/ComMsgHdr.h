#pragma once

#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Platform/ComService/ComMsg.h"

namespace Vesk {

class SerialBuffer;

// A message with the 24-byte header alone; the base of every message with a body. The header lives in host order;
// only marshalled copies are in wire order. An object belongs to one thread at a time.
class ComMsgHdr : public ComMsg, public MsgHdr {
public:
    explicit ComMsgHdr(unsigned int msgId);
    ~ComMsgHdr() override;

    // The header in wire form with BodyLength 0; always 0.
    Vesk::Result Marshal(unsigned char*& data, unsigned long& length) const override;
    // Takes the first 24 bytes, already in host order, as they are. 1 for a null pointer or fewer than 24 bytes.
    Vesk::Result Unmarshal(unsigned char* data, unsigned long length) override;

    // Appends the header in host order; the buffer's result (1 success, 0 failure).
    int MarshalMsgHdr(SerialBuffer& buffer) const;
    // The header at the front of the buffer gets BodyLength = the rest of the buffer, then goes to wire order.
    void MarshalCompletion(SerialBuffer& buffer) const;
    // Takes 24 host-order bytes from the cursor and moves it past them. 1 on success, 0 (nothing moved) on a null
    // cursor or fewer than 24 bytes.
    int UnmarshalMsgHdr(unsigned char*& cursor, unsigned long& length);
    const MsgHdr* GetMsgHdr() const { return this; }

protected:
    // Finishes a buffer that holds the header and the body: completion, then the storage handed out.
    void HandOver(SerialBuffer& buffer, unsigned char*& data, unsigned long& length) const;
};

} // namespace Vesk
