/*
 * Decimal parsing and small writer wrappers that the message helpers share.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"

#include <cstdlib>

namespace Vesk {

namespace {

constexpr int DecimalBase = 10;

} // namespace

// strtol skips leading spaces, takes a sign and stops at the first non-digit: "12ab" gives 12, and
// text without digits gives 0.
int ComMsgXmlHelper::ToInt(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, DecimalBase));
}

long long ComMsgXmlHelper::ToInt64(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, DecimalBase);
}

bool ComMsgXmlHelper::IsElement(XmlReader& reader, XmlReader::Element* element, const char* name) {
    std::string found;
    // False for a null element or for a name the reader cannot get.
    return element && reader.GetElement(element, found) && found == name;
}

bool ComMsgXmlHelper::WriteEmptyElement(XmlWriter& writer, const char* name) {
    if (!writer.BeginElement(name))
        return false;
    writer.EndElement();
    return true;
}

void ComMsgXmlHelper::WriteValue(XmlWriter& writer, const char* name, const std::string& value) {
    writer.WriteAttribute(name, value);
}

void ComMsgXmlHelper::WriteValue(XmlWriter& writer, const char* name, unsigned int value) {
    writer.WriteAttribute(name, value);
}

// Widened to int so the value is written as a number.
void ComMsgXmlHelper::WriteValue(XmlWriter& writer, const char* name, unsigned short value) {
    writer.WriteAttribute(name, static_cast<int>(value));
}

} // namespace Vesk
