#pragma once

#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// Writes a message body: the engine envelope with the element Protocol, Version "1", around the message's element.
// A writer serves one Marshal call on one thread.
class ComMsgXmlWriter : public VeskXmlWriter {
public:
    static constexpr const char* ProtocolElement = "Protocol";
    static constexpr const char* VersionAttribute = "Version";
    static constexpr const char* ProtocolVersion = "1";

    ComMsgXmlWriter();
    ~ComMsgXmlWriter() override;

    using VeskXmlWriter::BeginDocument;
    // Closes Protocol when it is open, then the envelope; always true.
    bool EndDocument() override;
    void Close() override;
    // 1 when the envelope, Protocol and its Version were written, else 0.
    int BeginDocument() override;

private:
    int m_protocolOpen = 0;
};

} // namespace Vesk
