#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <deque>
#include <string>

// The XML form of ordered identifier lists that keep repeats: a list element with one item per entry. Defined for
// Guid entries. Malformed identifier text throws std::runtime_error.

namespace Vesk {

// Appends the entries listed under the list element (null: none). An item counts only when it is named itemName and
// its first attribute is attrName; an empty or nil text appends the identifier read before it in the same list (nil
// for the first). Children whose name cannot be read are passed over.
template <class T>
void ReadXmlDeque(VeskXmlReader& reader, XmlReader::Element* list, std::deque<T>& entries, const std::string& itemName,
                  const std::string& attrName);

// Nothing for an empty list; otherwise the list element with one item per entry in order.
template <class T>
void WriteXmlDeque(VeskXmlWriter& writer, const std::deque<T>& entries, const std::string& listName,
                   const std::string& itemName, const std::string& attrName);

template <>
void ReadXmlDeque<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::deque<Guid>& entries,
                        const std::string& itemName, const std::string& attrName);
template <>
void WriteXmlDeque<Guid>(VeskXmlWriter& writer, const std::deque<Guid>& entries, const std::string& listName,
                         const std::string& itemName, const std::string& attrName);

} // namespace Vesk
