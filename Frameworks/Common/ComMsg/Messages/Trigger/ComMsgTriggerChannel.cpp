/*
 * Reads and writes the set-trigger-flags body as one Trigger element. That element carries a
 * SetMode attribute and either an empty AllFlags element or one Flag element per number; the
 * notification bodies are handled by templates in the header.
 */
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;

constexpr const char* TriggerName = "Trigger";
constexpr const char* SetModeAttr = "SetMode";
constexpr const char* AllFlagsName = "AllFlags";
constexpr const char* FlagName = "Flag";

} // namespace

// Only the root's first child is looked at; if it is not Trigger, the body is left unchanged.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetTriggerFlags& body) {
    std::string name;
    Element* trigger = Helper::FirstChild(reader, root, name);
    if (!trigger || name != TriggerName)
        return;
    Helper::ForEachAttribute(reader, trigger,
                             [&](XmlReader::Attribute*, const std::string& attr, const std::string& value) {
                                 // The Helper::ToInt result is cut to eight bits, so for example
                                 // 300 becomes 44.
                                 if (attr == SetModeAttr)
                                     body.SetMode = static_cast<unsigned char>(Helper::ToInt(value));
                             });
    Helper::ForEachChild(reader, trigger, [&](Element* child, const std::string& childName) {
        if (childName == AllFlagsName) {
            body.AllFlags = 1;
            return false;
        }
        std::string text;
        // Flags go into a set, so a repeated number is kept once. A Flag whose text cannot be
        // fetched is skipped.
        if (childName == FlagName && reader.GetEntity(child, text))
            body.Flags.insert(Helper::ToULong(text));
        return true;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetTriggerFlags& body) {
    XmlElementScope trigger(writer, TriggerName);
    if (!trigger)
        return;
    // Cast to int so the mode is written as a number rather than as a character.
    writer.WriteAttribute(SetModeAttr, static_cast<int>(body.SetMode));
    if (body.AllFlags) {
        Helper::WriteEmptyElement(writer, AllFlagsName);
        return;
    }
    // The set yields the flags in ascending order.
    for (unsigned long flag : body.Flags)
        writer.WriteElementEntity(FlagName, flag);
}

} // namespace Vesk
