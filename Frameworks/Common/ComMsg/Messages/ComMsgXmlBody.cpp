#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlReader.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlWriter.h"

#include <exception>

namespace Vesk {

ComMsgXmlBody::ComMsgXmlBody(unsigned int msgId) : ComMsgHdr(msgId) {
    BodyFormat = BodyFormatXml;
}

ComMsgXmlBody::~ComMsgXmlBody() = default;

Vesk::Result ComMsgXmlBody::Marshal(unsigned char*& data, unsigned long& length) const {
    ComMsgXmlWriter writer;
    if (!writer.BeginDocument())
        return 1;
    WriteXml(writer);
    writer.EndDocument();
    // What a receiving session would refuse, or a body lacking a text the writer could not carry, is not sent: the
    // receiver would drop it without a word.
    if (!writer.LoadsBack())
        return 1;
    unsigned long xmlLength = 0;
    const char* xml = writer.GetXmlBuffer(xmlLength);
    if (!xml || xmlLength == 0)
        return 1;
    SerialBuffer buffer(MsgHdrSize + xmlLength);
    MarshalMsgHdr(buffer);
    buffer.AddBuffer(xml, xmlLength, 1);
    HandOver(buffer, data, length);
    return 0;
}

Vesk::Result ComMsgXmlBody::Unmarshal(unsigned char* data, unsigned long length) {
    if (!UnmarshalMsgHdr(data, length))
        return 1;
    // An XML body without a document is no message.
    if (length == 0)
        return 1;
    try {
        ComMsgXmlReader reader;
        if (!reader.Load(data, length))
            return 1;
        XmlReader::Element* element = reader.GetRootElement();
        if (!element)
            return 1;
        const int read = ReadXml(reader, element);
        // A text the locale cannot hold was passed over where it stood; the message is not taken without it.
        return read != 0 || reader.ConversionFailed() ? 1 : 0;
    } catch (const std::exception&) {
        // Malformed identifier text or text the locale cannot hold: the whole message is refused.
        return 1;
    }
}

} // namespace Vesk
