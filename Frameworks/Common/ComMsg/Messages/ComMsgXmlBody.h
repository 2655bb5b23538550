#pragma once

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"

namespace Vesk {

class VeskXmlReader;
class VeskXmlWriter;

// Base of every message whose body is an XML document: the header, then the Vesk envelope with Protocol around one
// element that the message class writes and reads. An object belongs to one thread at a time.
class ComMsgXmlBody : public ComMsgHdr {
public:
    explicit ComMsgXmlBody(unsigned int msgId);
    ~ComMsgXmlBody() override;

    // Header and document in wire form. 1, and nothing handed out, when no document could be written, when a text
    // could not be written (a character XML cannot carry, or one the locale's converter cannot take), and when the
    // receiver's reader would refuse the document (beyond its bounds: XmlReader).
    Vesk::Result Marshal(unsigned char*& data, unsigned long& length) const override;
    // Takes the header (host order) as it is and reads the document behind it. 1 for a short input, a missing or
    // malformed document, a wrong envelope or message element, a field the message cannot read, or a name or text
    // the locale's character set cannot hold wherever the read met it.
    Vesk::Result Unmarshal(unsigned char* data, unsigned long length) override;

    // Reads the fields from the message element; 1 when element is null or not this message's.
    virtual int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) = 0;
    // Writes the message element with its fields; always 0.
    virtual int WriteXml(VeskXmlWriter& writer) const = 0;
};

} // namespace Vesk
