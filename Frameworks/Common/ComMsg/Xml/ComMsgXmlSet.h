#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <deque>
#include <map>
#include <set>
#include <string>

// The XML form of identifier sets, of ordered identifier lists that keep repeats and of maps from identifiers to
// numbers, shared by the message catalogue and the configuration records: a list element with one item per entry.
// The element and attribute names are the caller's. Defined for Guid members, entries and keys and unsigned long
// values. Malformed identifier text throws std::runtime_error; nothing else is reported.

namespace Vesk {

// Adds the identifiers listed under the list element (null: none). An item counts only when it is named itemName and
// its first attribute is attrName; each item is read on its own, so an empty identifier text adds the nil identifier.
// Children whose name cannot be read are passed over.
template <class T>
void ReadXmlSet(VeskXmlReader& reader, XmlReader::Element* list, std::set<T>& set, const std::string& itemName,
                const std::string& attrName);

// Nothing for an empty set; otherwise the list element with one item per member in set order.
template <class T>
void WriteXmlSet(VeskXmlWriter& writer, const std::set<T>& set, const std::string& listName,
                 const std::string& itemName, const std::string& attrName);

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

// Sets the entries listed under the list element: an item named itemName with the key attribute maps its key to the
// value attribute (0 when missing, the 32-bit conversion sign-extended); a later item of the same key replaces the
// value. Items without the key attribute add nothing.
template <class K, class V>
void ReadXmlMap(VeskXmlReader& reader, XmlReader::Element* list, std::map<K, V>& map, const std::string& itemName,
                const std::string& keyAttrName, const std::string& valueAttrName);

// Nothing for an empty map; otherwise the list element with one item per entry in key order.
template <class K, class V>
void WriteXmlMap(VeskXmlWriter& writer, const std::map<K, V>& map, const std::string& listName,
                 const std::string& itemName, const std::string& keyAttrName, const std::string& valueAttrName);

template <>
void ReadXmlSet<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::set<Guid>& set, const std::string& itemName,
                      const std::string& attrName);
template <>
void WriteXmlSet<Guid>(VeskXmlWriter& writer, const std::set<Guid>& set, const std::string& listName,
                       const std::string& itemName, const std::string& attrName);
template <>
void ReadXmlDeque<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::deque<Guid>& entries,
                        const std::string& itemName, const std::string& attrName);
template <>
void WriteXmlDeque<Guid>(VeskXmlWriter& writer, const std::deque<Guid>& entries, const std::string& listName,
                         const std::string& itemName, const std::string& attrName);
template <>
void ReadXmlMap<Guid, unsigned long>(VeskXmlReader& reader, XmlReader::Element* list,
                                     std::map<Guid, unsigned long>& map, const std::string& itemName,
                                     const std::string& keyAttrName, const std::string& valueAttrName);
template <>
void WriteXmlMap<Guid, unsigned long>(VeskXmlWriter& writer, const std::map<Guid, unsigned long>& map,
                                      const std::string& listName, const std::string& itemName,
                                      const std::string& keyAttrName, const std::string& valueAttrName);

} // namespace Vesk
