/*
 * Wraps the message body in a Protocol element, with m_protocolOpen recording whether it was begun
 * so that EndDocument closes only what BeginDocument opened.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlWriter.h"

namespace Vesk {

ComMsgXmlWriter::ComMsgXmlWriter() = default;

ComMsgXmlWriter::~ComMsgXmlWriter() = default;

int ComMsgXmlWriter::BeginDocument() {
    if (!VeskXmlWriter::BeginDocument())
        return 0;
    m_protocolOpen = BeginElement(ProtocolElement) ? 1 : 0;
    if (!m_protocolOpen)
        return 0;
    // If this write fails, Protocol stays open and flagged, so EndDocument still closes it.
    return WriteAttribute(VersionAttribute, ProtocolVersion) ? 1 : 0;
}

bool ComMsgXmlWriter::EndDocument() {
    if (m_protocolOpen)
        EndElement();
    VeskXmlWriter::EndDocument();
    m_protocolOpen = 0;
    return true;
}

void ComMsgXmlWriter::Close() {
    VeskXmlWriter::Close();
    m_protocolOpen = 0;
}

} // namespace Vesk
