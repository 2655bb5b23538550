#pragma once

// Message bodies through their wire form: marshal, header to host order as the parser leaves it, unmarshal into a
// fresh message; and the XML inside Protocol for comparing with the expected element and attribute names.

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"

#include "tests/Frameworks/Common/StreamRecords.h"

#include <cstring>
#include <memory>
#include <string>

namespace VeskTest {

// The wire bytes with the header in host order, as the parser hands them to Unmarshal.
inline Bytes HostOrderWire(const Vesk::ComMsg& message) {
    Bytes wire = MarshalToBytes(message);
    if (wire.size() >= 24)
        Vesk::ComMsgByteOrderHelper::ConvertMsgHdr(wire.data());
    return wire;
}

// A new message of the same class read from the sent one's wire form; null when it refused the bytes.
template <class M> std::unique_ptr<M> RoundTrip(const M& sent) {
    Bytes wire = HostOrderWire(sent);
    auto got = std::make_unique<M>();
    if (got->Unmarshal(wire.data(), wire.size()) != 0)
        return nullptr;
    return got;
}

// What the message writes inside Protocol.
inline std::string ProtocolContent(const Vesk::ComMsg& message) {
    const Bytes wire = MarshalToBytes(message);
    if (wire.size() <= 24)
        return std::string();
    const std::string xml(wire.begin() + 24, wire.end());
    const std::string open = "<Protocol Version=\"1\">";
    const std::string close = "</Protocol>";
    const size_t begin = xml.find(open);
    const size_t end = xml.rfind(close);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return xml;
    return xml.substr(begin + open.size(), end - begin - open.size());
}

// The bytes, header in host order, of a message of message's class whose Protocol element holds content.
inline Bytes ContentWire(const Vesk::ComMsgHdr& message, const std::string& content) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vesk><Protocol Version=\"1\">" + content + "</Protocol></Vesk>\n";
    Bytes bytes(24 + xml.size());
    Vesk::MsgHdr header = *message.GetMsgHdr();
    header.BodyLength = static_cast<unsigned int>(xml.size());
    std::memcpy(bytes.data(), &header, 24);
    std::memcpy(bytes.data() + 24, xml.data(), xml.size());
    return bytes;
}

// Unmarshals a body whose Protocol element holds content into message; its result.
inline unsigned int ReadContent(Vesk::ComMsgHdr& message, const std::string& content) {
    Bytes bytes = ContentWire(message, content);
    return message.Unmarshal(bytes.data(), bytes.size());
}

} // namespace VeskTest
