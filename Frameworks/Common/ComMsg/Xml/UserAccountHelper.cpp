/*
 * Turns a Permission into XML children and back. ReadPermission walks the children of the element
 * it is given: an AllFuncRight child sets the overall right, and each FuncRight child adds one
 * entry to the per-function map. WritePermission writes the same two kinds of child in the same
 * shape, so what it writes reads back to the same Permission. Any other child is ignored when
 * reading.
 */
#include "Frameworks/Common/ComMsg/Xml/UserAccountHelper.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <string>

namespace Vesk {

namespace {

constexpr const char* AllFuncRightElement = "AllFuncRight";
constexpr const char* FuncRightElement = "FuncRight";
constexpr const char* NameAttribute = "Name";
constexpr const char* RightAttribute = "Right";

} // namespace

void UserAccountHelper::ReadPermission(VeskXmlReader& reader, XmlReader::Element* element, Permission& permission) {
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        // Each AllFuncRight child assigns the value again, so when several appear the last one
        // wins.
        if (name == AllFuncRightElement) {
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [&](const std::string& attribute, const std::string& value) {
                                                  if (attribute == RightAttribute)
                                                      permission.AllFuncRight = ComMsgXmlHelper::ToInt(value);
                                              });
        } else if (name == FuncRightElement) {
            // These start empty for each FuncRight. A child without a Name attribute is therefore
            // stored under the empty name.
            std::string function, right;
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [&](const std::string& attribute, const std::string& value) {
                                                  if (attribute == NameAttribute)
                                                      function = value;
                                                  else if (attribute == RightAttribute)
                                                      right = value;
                                              });
            // Here operator[] overwrites an existing entry, so a later FuncRight with the same
            // Name replaces an earlier one. The integer is cast to Permission::Right as it stands.
            permission.FuncRights[function] = static_cast<Permission::Right>(ComMsgXmlHelper::ToInt(right));
        }
    });
}

void UserAccountHelper::WritePermission(VeskXmlWriter& writer, const Permission& permission) {
    // When the element cannot be opened, its attribute and EndElement are both skipped, so the
    // writer's nesting stays balanced.
    if (writer.BeginElement(AllFuncRightElement)) {
        writer.WriteAttribute(RightAttribute, permission.AllFuncRight);
        writer.EndElement();
    }
    for (const auto& [function, right] : permission.FuncRights) {
        if (!writer.BeginElement(FuncRightElement))
            continue;
        writer.WriteAttribute(NameAttribute, function);
        // The right goes out as its integer value, which ReadPermission turns back through ToInt.
        writer.WriteAttribute(RightAttribute, static_cast<int>(right));
        writer.EndElement();
    }
}

} // namespace Vesk
