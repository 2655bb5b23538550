/*
 * Finds the message element of a received body: the envelope's root must be named Protocol, every
 * readable attribute on it must be Version with the value "1", and the first child element inside
 * Protocol is handed back.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlReader.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlWriter.h"

#include <string>

namespace Vesk {

ComMsgXmlReader::ComMsgXmlReader() = default;

ComMsgXmlReader::~ComMsgXmlReader() = default;

XmlReader::Element* ComMsgXmlReader::GetRootElement() {
    Element* protocol = VeskXmlReader::GetRootElement();
    if (!protocol)
        return nullptr;
    std::string name;
    if (!GetElement(protocol, name) || name != ComMsgXmlWriter::ProtocolElement)
        return nullptr;
    // A missing Version passes, but any other attribute, or a Version with another value, rejects
    // the whole document.
    for (Attribute* attribute = GetFirstAttribute(protocol); attribute; attribute = NextAttribute(attribute)) {
        std::string value;
        if (GetAttribute(attribute, name, value) &&
            (name != ComMsgXmlWriter::VersionAttribute || value != ComMsgXmlWriter::ProtocolVersion))
            return nullptr;
    }
    return ChildElement(protocol, nullptr);
}

} // namespace Vesk
