#pragma once

#include "Frameworks/Common/ComMsg/Bodies/MotionZone.h"
#include "Frameworks/Common/ComMsg/Bodies/RecProfile.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <list>
#include <set>
#include <string>

namespace Vesk {

// The XML form of a recording profile, which the manual-recording messages and the recording schedule carry in an
// element of their own choosing. Static functions only, any thread. Readers fill without clearing first, pass over
// children they do not know (also those whose name cannot be read) and keep the first entry of a key; malformed
// identifier text throws std::runtime_error.
class RecProfileHelper {
public:
    // Reads the profile from the attributes and children of element (null: nothing).
    static void ReadXml(RecProfile& profile, VeskXmlReader& reader, XmlReader::Element* element);
    // Writes the attributes and children of the profile into the element the caller has opened.
    static void WriteXml(const RecProfile& profile, VeskXmlWriter& writer);

    // The identifier set helpers of the catalogue (ReadXmlSet and WriteXmlSet of the namespace).
    template <class T>
    static void ReadXmlSet(VeskXmlReader& reader, XmlReader::Element* list, std::set<T>& set,
                           const std::string& itemName, const std::string& attrName) {
        Vesk::ReadXmlSet<T>(reader, list, set, itemName, attrName);
    }
    template <class T>
    static void WriteXmlSet(VeskXmlWriter& writer, const std::set<T>& set, const std::string& listName,
                            const std::string& itemName, const std::string& attrName) {
        Vesk::WriteXmlSet<T>(writer, set, listName, itemName, attrName);
    }

    // Appends one zone per Zone child of the list element. A zone takes both its block and its window list,
    // whatever its region type.
    static void ReadMotionZoneList(VeskXmlReader& reader, XmlReader::Element* list, std::list<MotionZone>& zones);
    // Writes MotionZoneList, also when empty, with one Zone per zone: the windows for region type 2, the blocks for
    // region type 1, neither for any other type.
    static void WriteMotionZoneList(VeskXmlWriter& writer, const std::list<MotionZone>& zones);
};

} // namespace Vesk
