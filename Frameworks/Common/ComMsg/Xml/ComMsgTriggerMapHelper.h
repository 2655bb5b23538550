#pragma once

#include "Bases/Guid.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <map>
#include <string>

namespace Vesk {

// The XML form of the notifications that map devices or channels to a new name, type or state: one item element
// per entry, carrying Id and the value attribute. Static functions only, any thread. Malformed identifier text
// throws std::runtime_error.
class ComMsgTriggerMapHelper {
public:
    static constexpr const char* IdAttribute = "Id";

    // Sets one entry per item child of root, each item read on its own from the nil identifier and an empty or zero
    // value; a later item of the same identifier replaces the earlier value. The walk ends at a child whose name
    // cannot be read. Numbers are cut to the value's width.
    static void Read(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName, const char* valueName,
                     std::map<Guid, std::string>& map);
    static void Read(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName, const char* valueName,
                     std::map<Guid, unsigned int>& map);
    static void Read(VeskXmlReader& reader, XmlReader::Element* root, const char* itemName, const char* valueName,
                     std::map<Guid, unsigned short>& map);

    // One item per entry in key order, into the open root: unsigned 32-bit values through their signed reading,
    // 16-bit values as they are.
    static void Write(VeskXmlWriter& writer, const char* itemName, const char* valueName,
                      const std::map<Guid, std::string>& map);
    static void Write(VeskXmlWriter& writer, const char* itemName, const char* valueName,
                      const std::map<Guid, unsigned int>& map);
    static void Write(VeskXmlWriter& writer, const char* itemName, const char* valueName,
                      const std::map<Guid, unsigned short>& map);
};

} // namespace Vesk
