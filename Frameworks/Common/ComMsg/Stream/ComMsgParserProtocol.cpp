#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"
#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComService.h"
#include "Platform/ComService/ComServiceObserver.h"

#include <cstddef>
#include <exception>
#include <memory>

namespace Vesk {

namespace {

constexpr unsigned char MagicFirst = MsgHdrMagic >> 8;
constexpr unsigned char MagicSecond = MsgHdrMagic & 0xff;

} // namespace

ComMsgParserProtocol::ComMsgParserProtocol() = default;

ComMsgParserProtocol::~ComMsgParserProtocol() = default;

bool ComMsgParserProtocol::IsParsable(const ComService&, const unsigned long long&, const unsigned char* data,
                                      const unsigned long& length) {
    if (!data || length == 0)
        return false;
    // A chunk of one byte may be the first half of the magic; refusing it would lose it to the raw-bytes path.
    if (length == 1)
        return data[0] == MagicFirst;
    return data[0] == MagicFirst && data[1] == MagicSecond;
}

bool ComMsgParserProtocol::Parse(const ComService& service, const unsigned long long& sessionId,
                                 const unsigned char* data, const unsigned long& length, SerialBuffer& parsingBuffer,
                                 std::list<ComMsg*>& messages) {
    bool broken = false;
    return ParseStream(service, sessionId, data, length, parsingBuffer, messages, broken);
}

bool ComMsgParserProtocol::ParseStream(const ComService& service, const unsigned long long& sessionId,
                                       const unsigned char* data, const unsigned long& length,
                                       SerialBuffer& parsingBuffer, std::list<ComMsg*>& messages, bool& broken) {
    broken = false;
    if (!GetMsgFactory())
        return false;
    if (data && length && !Append(parsingBuffer, data, length))
        return false;

    const std::size_t countBefore = messages.size();
    unsigned char* bytes = parsingBuffer.GetBuffer();
    const unsigned long size = parsingBuffer.GetSize();
    // Whole messages are consumed by moving this offset; the buffer is compacted once, at the end.
    unsigned long offset = 0;
    while (offset < size) {
        unsigned char* header = bytes + offset;
        const unsigned long available = size - offset;
        // Checked as soon as each byte is there: a stream out of step is known before a header's worth has come.
        if (header[0] != MagicFirst || (available > 1 && header[1] != MagicSecond)) {
            broken = true;
            break;
        }
        if (available < MsgHdrSize)
            break;
        // The header stays in wire order until its message is whole, so a waiting header is never mistaken.
        const unsigned long bodyLength = ComMsgByteOrderHelper::LoadNetwork32(header + offsetof(MsgHdr, BodyLength));
        if (bodyLength > MaxBodyLength) {
            broken = true;
            break;
        }
        const unsigned long needed = MsgHdrSize + bodyLength;
        if (available < needed)
            break;
        ComMsgByteOrderHelper::ConvertMsgHdr(header);
        std::unique_ptr<ComMsg> message(ReadMsg(service, sessionId, header, needed));
        if (message) {
            messages.push_back(message.get());
            message.release();
        }
        offset += needed;
    }
    if (broken)
        parsingBuffer.Clear();
    else
        parsingBuffer.Shift(offset);
    return messages.size() > countBefore;
}

bool ComMsgParserProtocol::Append(SerialBuffer& buffer, const unsigned char* data, unsigned long length) {
    const unsigned long size = buffer.GetSize();
    if (length > ~0UL - size)
        return false;
    const unsigned long needed = size + length;
    if (needed > buffer.GetMaxSize()) {
        const unsigned long doubled = buffer.GetMaxSize() * 2;
        if (!buffer.SetMaxSize(doubled > needed ? doubled : needed, 1))
            return false;
    }
    return buffer.AddBuffer(data, length, 0) != 0;
}

ComMsg* ComMsgParserProtocol::ReadMsg(const ComService& service, const unsigned long long& sessionId,
                                      unsigned char* bytes, unsigned long length) {
    const unsigned int msgId = ComMsgByteOrderHelper::Load32(bytes + offsetof(MsgHdr, MsgId));
    try {
        std::unique_ptr<ComMsg> message(GetMsgFactory()->CreateMsg(msgId));
        if (!message)
            return nullptr;
        if (ComServiceObserver* observer = service.GetObserver())
            // The callback takes a modifiable service; the parser is handed the same service as const.
            observer->OnPreUnmarshal(const_cast<ComService&>(service), sessionId, message.get());
        if (message->Unmarshal(bytes, length) != 0)
            return nullptr;
        return message.release();
    } catch (const std::exception&) {
        // A message that cannot be made or read (no memory for its body) is skipped like a malformed one.
        return nullptr;
    }
}

} // namespace Vesk
