#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/MsgBodyStream.h"

namespace Vesk {

inline constexpr unsigned int MsgIdStream = 0x31000064;

// The post that carries one media frame. It owns the attached record and frees it when deleted; whoever holds the
// message last deletes it. An object belongs to one thread at a time.
class ComMsgStream : public ComMsgHdr, public MsgBodyStream {
public:
    // Bytes of zeros behind a received record, so that readers such as decoders may read a little past the payload.
    static constexpr unsigned long ZeroPaddingLength = 1000;

    ComMsgStream();
    ~ComMsgStream() override;
    ComMsgStream(const ComMsgStream&) = delete;
    ComMsgStream& operator=(const ComMsgStream&) = delete;

    // The header and, when a valid record is attached, the record in wire order; always 0.
    Vesk::Result Marshal(unsigned char*& data, unsigned long& length) const override;
    // The header (host order) and a host-order copy of the record. 1 for fewer than 24 bytes, a BodyLength beyond
    // the bytes given, or a body that is not one whole record (its header length and its payload and trailer
    // lengths must add up to BodyLength); nothing is attached then.
    Vesk::Result Unmarshal(unsigned char* data, unsigned long length) override;

private:
    // Swaps the record's numbers between host and wire order; bytes 1 and 4 say which numbers there are.
    static void ConvertRecord(unsigned char* record);
    void FreeRecord();
};

} // namespace Vesk
