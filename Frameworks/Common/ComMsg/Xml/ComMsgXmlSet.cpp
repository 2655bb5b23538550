/*
 * Reads and writes Guid sets, Guid deques and Guid-to-number maps as a list element holding one
 * item per entry. The read side walks the list's readable children, keeps the items by name and
 * picks their attributes by name, then hands each identifier to a container-specific add. The
 * write side writes nothing for an empty container and otherwise writes one item per entry in
 * container order. Sets and deques share ReadIds and WriteIds and differ only in whether an
 * identifier carries over from one item to the next.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

using Helper = ComMsgCatalogHelper;

namespace {

// Hands add the identifier of each item named itemName whose first attribute is attrName. With carry, an item starts
// from the identifier read before it in the list (so an empty text repeats it); without, from nil.
template <class Add>
void ReadIds(VeskXmlReader& reader, XmlReader::Element* list, const std::string& itemName, const std::string& attrName,
             bool carry, Add add) {
    // Declared outside the walk so that, with carry, the identifier of one item is still in id
    // when the next item is read.
    Guid id = GuidNone;
    Helper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        std::string attributeName;
        std::string value;
        // Only the first attribute is looked at: an item whose attrName comes second, or whose
        // first attribute cannot be read, is skipped.
        if (!reader.GetAttribute(reader.GetFirstAttribute(item), attributeName, value) || attributeName != attrName)
            return;
        // Without carry the item is read into nil, so nothing of the previous item remains.
        if (!carry)
            id = GuidNone;
        Helper::ToGuid(value, id);
        // add runs once per kept item, after ToGuid has filled id.
        add(id);
    });
}

template <class Ids>
void WriteIds(VeskXmlWriter& writer, const Ids& ids, const std::string& listName, const std::string& itemName,
              const std::string& attrName) {
    // An empty container writes no list element, so a later read finds no list and adds nothing.
    if (ids.empty())
        return;
    XmlElementScope listElement(writer, listName);
    if (!listElement)
        return;
    for (const Guid& id : ids) {
        // item is destroyed at the end of each pass, before the next item is begun; an item that
        // cannot be opened gets no attribute.
        XmlElementScope item(writer, itemName);
        if (item)
            writer.WriteAttribute(attrName, id, Helper::GuidForm);
    }
}

} // namespace

template <>
void ReadXmlSet<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::set<Guid>& set, const std::string& itemName,
                      const std::string& attrName) {
    // insert collapses repeats, so a list naming one identifier twice yields a single member.
    ReadIds(reader, list, itemName, attrName, false, [&](const Guid& id) { set.insert(id); });
}

template <>
void WriteXmlSet<Guid>(VeskXmlWriter& writer, const std::set<Guid>& set, const std::string& listName,
                       const std::string& itemName, const std::string& attrName) {
    WriteIds(writer, set, listName, itemName, attrName);
}

template <>
void ReadXmlDeque<Guid>(VeskXmlReader& reader, XmlReader::Element* list, std::deque<Guid>& entries,
                        const std::string& itemName, const std::string& attrName) {
    // push_back keeps order and repeats, and carry lets an item repeat the identifier before it.
    ReadIds(reader, list, itemName, attrName, true, [&](const Guid& id) { entries.push_back(id); });
}

template <>
void WriteXmlDeque<Guid>(VeskXmlWriter& writer, const std::deque<Guid>& entries, const std::string& listName,
                         const std::string& itemName, const std::string& attrName) {
    WriteIds(writer, entries, listName, itemName, attrName);
}

template <>
void ReadXmlMap<Guid, unsigned long>(VeskXmlReader& reader, XmlReader::Element* list,
                                     std::map<Guid, unsigned long>& map, const std::string& itemName,
                                     const std::string& keyAttrName, const std::string& valueAttrName) {
    Helper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        // Key, value and the found flag start afresh for each item, so the order of attributes
        // within an item does not matter.
        Guid key = GuidNone;
        unsigned long value = 0;
        bool keyFound = false;
        Helper::ForEachAttribute(reader, item,
                                 [&](XmlReader::Attribute*, const std::string& attribute, const std::string& text) {
                                     if (attribute == keyAttrName) {
                                         Helper::ToGuid(text, key);
                                         keyFound = true;
                                     } else if (attribute == valueAttrName) {
                                         value = Helper::ToULong(text);
                                     }
                                 });
        // Items without the key attribute add nothing; with it, indexing replaces an earlier value
        // of the same key.
        if (keyFound)
            map[key] = value;
    });
}

template <>
void WriteXmlMap<Guid, unsigned long>(VeskXmlWriter& writer, const std::map<Guid, unsigned long>& map,
                                      const std::string& listName, const std::string& itemName,
                                      const std::string& keyAttrName, const std::string& valueAttrName) {
    if (map.empty())
        return;
    XmlElementScope listElement(writer, listName);
    if (!listElement)
        return;
    // Entries come in key order; an item that cannot be opened is left out and the loop goes on.
    for (const auto& [key, value] : map) {
        XmlElementScope item(writer, itemName);
        if (!item)
            continue;
        writer.WriteAttribute(keyAttrName, key, Helper::GuidForm);
        writer.WriteAttribute(valueAttrName, value);
    }
}

} // namespace Vesk
