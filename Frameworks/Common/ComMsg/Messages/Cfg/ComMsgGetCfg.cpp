/*
 * Writes and reads the GetCfg request: one element whose ReqMsgContent attribute names the wanted
 * form, holding either an empty AllCfgCategories element or one category element per requested
 * category. ReadXml returns 1 only when the root has another name.
 */
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfg.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCfgListXml.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* GetCfgElement = "GetCfg";
constexpr const char* AllCfgCategoriesElement = "AllCfgCategories";
constexpr const char* ReqMsgContentAttribute = "ReqMsgContent";
constexpr const char* BinaryContent = "Binary";
constexpr const char* XmlContent = "XML";

} // namespace

ComMsgGetCfg::ComMsgGetCfg() : ComMsgXmlBody(MsgIdGetCfg), MsgBodyGetCfg() {}

ComMsgGetCfg::~ComMsgGetCfg() = default;

int ComMsgGetCfg::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(GetCfgElement))
        return 0;
    // Any non-zero ReqMsgContent goes out as the binary text, and zero goes out as the XML text.
    writer.WriteAttribute(ReqMsgContentAttribute, ReqMsgContent ? BinaryContent : XmlContent);
    // With All set, Categories is not written at all, even when it is non-empty.
    if (All)
        ComMsgXmlHelper::WriteEmptyElement(writer, AllCfgCategoriesElement);
    else
        ComMsgCfgListXml::WriteCategories(writer, Categories);
    writer.EndElement();
    return 0;
}

int ComMsgGetCfg::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, GetCfgElement))
        return 1;
    ComMsgXmlHelper::ForEachAttribute(reader, element, [this](const std::string& name, const std::string& value) {
        if (name == ReqMsgContentAttribute)
            ReqMsgContent = value == BinaryContent ? 1 : 0;
    });
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        // Returning false ends the walk. Categories listed before the all element stay in
        // Categories, and later ones are never read.
        if (name == AllCfgCategoriesElement) {
            All = 1;
            return false;
        }
        if (name == ComMsgCfgListXml::CfgElement)
            ComMsgCfgListXml::ReadCategory(reader, child, Categories);
        // Returning true goes on to the next child.
        return true;
    });
    return 0;
}

} // namespace Vesk
