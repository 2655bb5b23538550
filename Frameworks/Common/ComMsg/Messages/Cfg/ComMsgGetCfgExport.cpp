/*
 * Writes and reads the GetCfgExport request: one element holding one category element per
 * requested category. Reading adds the categories it finds to those already held.
 */
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfgExport.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCfgListXml.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* GetCfgExportElement = "GetCfgExport";

} // namespace

ComMsgGetCfgExport::ComMsgGetCfgExport() : ComMsgXmlBody(MsgIdGetCfgExport), MsgBodyGetCfgExport() {}

ComMsgGetCfgExport::~ComMsgGetCfgExport() = default;

int ComMsgGetCfgExport::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(GetCfgExportElement))
        return 0;
    ComMsgCfgListXml::WriteCategories(writer, Categories);
    writer.EndElement();
    return 0;
}

int ComMsgGetCfgExport::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, GetCfgExportElement))
        return 1;
    // This callback returns nothing, so every child is visited, and children with other names are
    // skipped.
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        if (name == ComMsgCfgListXml::CfgElement)
            ComMsgCfgListXml::ReadCategory(reader, child, Categories);
    });
    return 0;
}

} // namespace Vesk
