/*
 * Implements the header-only message and the header steps that every message with a body builds
 * on. Marshal copies the host-order header into a buffer. HandOver then stores BodyLength from
 * whatever follows the header, converts the header to wire order and hands out the buffer's
 * storage. Unmarshal copies the header bytes back as they stand.
 */
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"

#include <cstring>

namespace Vesk {

ComMsgHdr::ComMsgHdr(unsigned int msgId) : ComMsg(), MsgHdr() {
    Magic = MsgHdrMagic;
    Version = MsgHdrVersion;
    MediaRoute = MsgHdrMediaRoute;
    BodyFormat = BodyFormatBinary;
    MsgId = msgId;
}

ComMsgHdr::~ComMsgHdr() = default;

Vesk::Result ComMsgHdr::Marshal(unsigned char*& data, unsigned long& length) const {
    // The buffer holds only the header, so the completed BodyLength comes out as 0.
    SerialBuffer buffer(MsgHdrSize);
    MarshalMsgHdr(buffer);
    HandOver(buffer, data, length);
    return 0;
}

Vesk::Result ComMsgHdr::Unmarshal(unsigned char* data, unsigned long length) {
    return UnmarshalMsgHdr(data, length) ? 0 : 1;
}

int ComMsgHdr::MarshalMsgHdr(SerialBuffer& buffer) const {
    return buffer.AddBuffer(GetMsgHdr(), MsgHdrSize, 1);
}

void ComMsgHdr::MarshalCompletion(SerialBuffer& buffer) const {
    unsigned char* header = buffer.GetBuffer();
    // A buffer shorter than the header is left untouched, length included.
    if (!header || buffer.GetSize() < MsgHdrSize)
        return;
    // For example, a 24-byte header followed by 100 body bytes gives a buffer size of 124 and a
    // BodyLength of 100.
    const unsigned int bodyLength = static_cast<unsigned int>(buffer.GetSize() - MsgHdrSize);
    ComMsgByteOrderHelper::Store32(header + offsetof(MsgHdr, BodyLength), bodyLength);
    ComMsgByteOrderHelper::ConvertMsgHdr(header);
}

int ComMsgHdr::UnmarshalMsgHdr(unsigned char*& cursor, unsigned long& length) {
    if (!cursor || length < MsgHdrSize)
        return 0;
    // The copy overwrites every header field, including the MsgId set by the constructor, with the
    // incoming bytes.
    std::memcpy(static_cast<MsgHdr*>(this), cursor, MsgHdrSize);
    cursor += MsgHdrSize;
    length -= MsgHdrSize;
    return 1;
}

void ComMsgHdr::HandOver(SerialBuffer& buffer, unsigned char*& data, unsigned long& length) const {
    // Completion runs first, so the bytes handed out already hold BodyLength and are in wire
    // order.
    MarshalCompletion(buffer);
    length = buffer.GetSize();
    data = buffer.Fetch();
}

} // namespace Vesk
