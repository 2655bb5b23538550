#include "tests/Platform/Configuration/CfgNumberData.h"

#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace {

constexpr const char* NumberElement = "Number";
constexpr const char* ValueAttribute = "Value";

} // namespace

void CfgNumberData::GetFileName(std::string& name) const {
    name = "CfgNumberData" + std::to_string(GetCategory()) + ".xml";
}

int CfgNumberData::ReadXml(Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* element) {
    std::string name;
    if (!element || !reader.GetElement(element, name) || name != NumberElement)
        return 1;
    for (auto* attribute = reader.GetFirstAttribute(element); attribute; attribute = reader.NextAttribute(attribute)) {
        unsigned long value = 0;
        if (reader.GetAttribute(attribute, name, value) && name == ValueAttribute)
            Value = value;
    }
    return 0;
}

int CfgNumberData::WriteXml(Vesk::VeskXmlWriter& writer) {
    if (writer.BeginElement(NumberElement)) {
        writer.WriteAttribute(ValueAttribute, Value);
        writer.EndElement();
    }
    return FailWrite ? 1 : 0;
}
