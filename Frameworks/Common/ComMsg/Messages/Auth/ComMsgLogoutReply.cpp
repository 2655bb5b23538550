#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgLogoutReply.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* LogoutReplyElement = "LogoutReply";
constexpr const char* UserIdElement = "UserId";

} // namespace

ComMsgLogoutReply::ComMsgLogoutReply() : ComMsgXmlBody(MsgIdLogoutReply), MsgBodyLogoutReply() {}

ComMsgLogoutReply::~ComMsgLogoutReply() = default;

int ComMsgLogoutReply::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(LogoutReplyElement))
        return 0;
    writer.WriteElementEntity(UserIdElement, UserId);
    writer.EndElement();
    return 0;
}

int ComMsgLogoutReply::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, LogoutReplyElement))
        return 1;
    std::string name, text;
    XmlReader::Element* first = reader.ChildElement(element, &name);
    if (first && name == UserIdElement && reader.GetEntity(first, text))
        UserId = text;
    return 0;
}

} // namespace Vesk
