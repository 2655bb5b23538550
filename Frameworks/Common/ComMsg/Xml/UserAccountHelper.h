#pragma once

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Bodies/Permission.h"

namespace Vesk {

class VeskXmlReader;
class VeskXmlWriter;

// The XML form of a user's rights inside a Permission element. No state; any thread, each reader and writer on its
// own.
class UserAccountHelper {
public:
    // Reads AllFuncRight and FuncRight children into permission; entries already there stay unless replaced.
    static void ReadPermission(VeskXmlReader& reader, XmlReader::Element* element, Permission& permission);
    // Writes AllFuncRight, then one FuncRight per entry in name order, inside the Permission element the caller
    // opened.
    static void WritePermission(VeskXmlWriter& writer, const Permission& permission);
};

} // namespace Vesk
