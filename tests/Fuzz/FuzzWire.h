#pragma once

// Engine messages in wire form for the fuzz targets: written, read as the stream parser hands them over, and their
// bodies.

#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"
#include "Platform/ComService/ComMsg.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VeskFuzz {

using Bytes = std::vector<std::uint8_t>;

// The message in wire form; false when it cannot be written.
inline bool Marshal(const Vesk::ComMsg& message, Bytes& out) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (message.Marshal(data, length) != 0 || !data)
        return false;
    std::unique_ptr<unsigned char[]> owned(data);
    if (length < Vesk::MsgHdrSize)
        return false;
    out.assign(data, data + length);
    return true;
}

// Reads wire bytes into message as the parser hands them over: the header in host order.
inline bool Unmarshal(Vesk::ComMsg& message, Bytes wire) {
    if (wire.size() < Vesk::MsgHdrSize)
        return false;
    Vesk::ComMsgByteOrderHelper::ConvertMsgHdr(wire.data());
    return message.Unmarshal(wire.data(), static_cast<unsigned long>(wire.size())) == 0;
}

// Writes the body length into a wire header (network order).
inline void SetBodyLength(Bytes& wire, std::size_t length) {
    for (int i = 0; i < 4; ++i)
        wire[offsetof(Vesk::MsgHdr, BodyLength) + i] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
}

inline Bytes Body(const Bytes& wire) {
    return Bytes(wire.begin() + Vesk::MsgHdrSize, wire.end());
}

} // namespace VeskFuzz
