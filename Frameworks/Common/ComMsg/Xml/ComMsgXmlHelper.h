#pragma once

#include "Bases/XmlReader.h"
#include "Bases/XmlWriter.h"

#include <string>
#include <type_traits>
#include <utility>

namespace Vesk {

// The walks and value forms every message body shares: children and attributes in document order, numbers read the
// way atoi reads them, empty elements as flags. No state; any thread, each reader and writer on its own.
class ComMsgXmlHelper {
public:
    // Identifiers travel as their 36-character text, the nil one as empty text.
    static constexpr int GuidTextForm = 1;
    static constexpr const char* IdAttribute = "Id";

    // Decimal text as atoi reads it (leading blanks, a sign, digits up to the first other character, 0 without
    // digits); a number beyond 32 bits keeps its low 32 bits instead of being undefined.
    static int ToInt(const std::string& text);
    // The same into 64 bits, as atoll reads it.
    static long long ToInt64(const std::string& text);
    // A flag text: exactly "true" is true.
    static bool ToBool(const std::string& text) { return text == "true"; }
    static const char* FromBool(bool value) { return value ? "true" : "false"; }

    // True when element is not null and is named name.
    static bool IsElement(XmlReader& reader, XmlReader::Element* element, const char* name);

    // Calls visit(name, child) for each child element in document order; the walk ends at the first child whose
    // name cannot be read, or when visit returns false (a visit that returns nothing goes on).
    template <class Visit> static void ForEachChild(XmlReader& reader, XmlReader::Element* element, Visit&& visit) {
        std::string name;
        for (XmlReader::Element* child = reader.ChildElement(element, &name); child;
             child = reader.NextElement(child, &name)) {
            if constexpr (std::is_same_v<decltype(visit(name, child)), bool>) {
                if (!visit(name, child))
                    return;
            } else {
                visit(name, child);
            }
        }
    }

    // Calls visit(name, value) for each attribute in document order; attributes that cannot be read are passed
    // over.
    template <class Visit> static void ForEachAttribute(XmlReader& reader, XmlReader::Element* element, Visit&& visit) {
        for (XmlReader::Attribute* attribute = reader.GetFirstAttribute(element); attribute;
             attribute = reader.NextAttribute(attribute)) {
            std::string name, value;
            if (reader.GetAttribute(attribute, name, value))
                visit(name, value);
        }
    }

    static bool WriteGuid(XmlWriter& writer, const char* name, const Guid& id) {
        return writer.WriteAttribute(name, id, GuidTextForm);
    }
    // An element with no content; false when it could not be opened.
    static bool WriteEmptyElement(XmlWriter& writer, const char* name);

    // Values of list items: texts as they stand, 32-bit codes as the signed decimal of their bits, 16-bit values as
    // plain decimal; read back with ToInt into the field's width.
    static void WriteValue(XmlWriter& writer, const char* name, const std::string& value);
    static void WriteValue(XmlWriter& writer, const char* name, unsigned int value);
    static void WriteValue(XmlWriter& writer, const char* name, unsigned short value);
    static void ReadValue(const std::string& text, std::string& value) { value = text; }
    static void ReadValue(const std::string& text, unsigned int& value) {
        value = static_cast<unsigned int>(ToInt(text));
    }
    static void ReadValue(const std::string& text, unsigned short& value) {
        value = static_cast<unsigned short>(ToInt(text));
    }

    // One item element per entry of an identifier-to-value map, in identifier order, with Id and the value
    // attribute; an item that cannot be opened is left out.
    template <class Map>
    static void WriteIdValueItems(XmlWriter& writer, const Map& map, const char* item, const char* valueAttribute) {
        for (const auto& [id, value] : map) {
            if (!writer.BeginElement(item))
                continue;
            WriteGuid(writer, IdAttribute, id);
            WriteValue(writer, valueAttribute, value);
            writer.EndElement();
        }
    }
    // Enters one such item into map, replacing an earlier value of its identifier. Each item starts afresh: without
    // Id it goes under the nil identifier, without the value attribute with the empty text or 0.
    template <class Map>
    static void ReadIdValueItem(XmlReader& reader, XmlReader::Element* item, const char* valueAttribute, Map& map) {
        Guid id = GuidNone;
        typename Map::mapped_type value{};
        ForEachAttribute(reader, item, [&](const std::string& attribute, const std::string& text) {
            if (attribute == IdAttribute)
                id.FromString(text);
            else if (attribute == valueAttribute)
                ReadValue(text, value);
        });
        map[id] = value;
    }
};

} // namespace Vesk
