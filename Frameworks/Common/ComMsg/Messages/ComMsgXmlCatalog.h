#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <exception>

namespace Vesk {

// The shape of every catalogue message with an XML body: the identifier, the body record as a public base and the
// root element. The body's own form comes from the overloads ReadBodyXml(reader, root, body) and
// WriteBodyXml(writer, body) declared beside the body record; they see the root element, which this class checks and
// opens. A message owns its whole body; it belongs to one thread at a time.
template <unsigned int MsgIdentifier, class Body, const char* RootName>
class ComMsgXmlCatalog : public ComMsgXmlBody, public Body {
public:
    static constexpr unsigned int ClassMsgId = MsgIdentifier;
    static constexpr const char* RootElement = RootName;

    ComMsgXmlCatalog() : ComMsgXmlBody(MsgIdentifier) {}
    ~ComMsgXmlCatalog() override = default;
    ComMsgXmlCatalog(const ComMsgXmlCatalog&) = delete;
    ComMsgXmlCatalog& operator=(const ComMsgXmlCatalog&) = delete;

    // 1 for a null element, a root of another name, or a body that cannot be read (an identifier or a text that is
    // malformed); records begun for the body are freed then, and what was read before stays.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgCatalogHelper::IsElement(reader, element, RootName))
            return 1;
        try {
            ReadBodyXml(reader, element, static_cast<Body&>(*this));
        } catch (const std::exception&) {
            return 1;
        }
        return 0;
    }

    // Always 0; a root that cannot be opened leaves the body out.
    int WriteXml(VeskXmlWriter& writer) const override {
        XmlElementScope root(writer, RootName);
        if (root)
            WriteBodyXml(writer, static_cast<const Body&>(*this));
        return 0;
    }
};

} // namespace Vesk
