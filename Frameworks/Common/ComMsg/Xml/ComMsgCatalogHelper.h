#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"
#include "Bases/XmlWriter.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Vesk {

// The XML conventions every message of the catalogue shares: how numbers, flags, identifiers and times are read back
// from their texts and how the children and attributes of an element are walked; the conversions the framework's
// bodies share come from ComMsgXmlHelper. Static functions only, any thread.
class ComMsgCatalogHelper {
public:
    using Element = XmlReader::Element;
    using Attribute = XmlReader::Attribute;

    // Identifiers travel in their 36-character form.
    static constexpr int GuidForm = ComMsgXmlHelper::GuidTextForm;

    // Decimal text as the C library's atoi reads it: leading space skipped, the digits up to the first other
    // character, 0 without digits, never an error. The low 32 bits of the number are kept.
    static int ToInt(const std::string& text);
    // As ToInt for 64-bit fields (atoll).
    static long long ToLongLong(const std::string& text);
    // The form of unsigned long fields: the 32-bit number sign-extended.
    static unsigned long ToULong(const std::string& text);
    // Only the exact text "true" is true.
    static bool ToBool(const std::string& text);
    static const char* BoolText(bool value);
    // An empty or nil text leaves id as it was; text that is no identifier throws std::runtime_error.
    static void ToGuid(const std::string& text, Guid& id);

    // True when element is not null and carries this name.
    static bool IsElement(XmlReader& reader, Element* element, const std::string& name);
    // The first child element and its name; null when there is none or its name cannot be read.
    static Element* FirstChild(XmlReader& reader, Element* element, std::string& name);

    // Calls visit(child, name) for each child element in document order; a visit that returns bool ends the walk by
    // answering false. The walk also ends at a child whose name cannot be read.
    template <class Visit> static void ForEachChild(XmlReader& reader, Element* element, Visit&& visit) {
        std::string name;
        for (Element* child = reader.ChildElement(element, &name); child; child = reader.NextElement(child, &name)) {
            if (!Visited(visit, child, name))
                return;
        }
    }

    // As ForEachChild, but a child whose name cannot be read is passed over and the walk goes on.
    template <class Visit> static void ForEachReadableChild(XmlReader& reader, Element* element, Visit&& visit) {
        std::string name;
        for (Element* child = reader.ChildElement(element, nullptr); child;
             child = reader.NextElement(child, nullptr)) {
            if (!reader.GetElement(child, name))
                continue;
            if (!Visited(visit, child, name))
                return;
        }
    }

    // Appends to list (a container of owned record pointers) one new record per child named itemName, filled by
    // read(child, record); a record whose reading throws is freed. The walk is that of ForEachChild.
    template <class Owned, class Read>
    static void ReadEach(XmlReader& reader, Element* parent, const std::string& itemName, Owned& list, Read&& read) {
        using Record = std::remove_pointer_t<typename Owned::value_type>;
        ForEachChild(reader, parent, [&](Element* child, const std::string& name) {
            if (name != itemName)
                return;
            auto record = std::make_unique<Record>();
            read(child, *record);
            list.Append(std::move(record));
        });
    }

    // Calls visit(attribute, name, value) for each attribute whose name and text can be read, in document order.
    template <class Visit> static void ForEachAttribute(XmlReader& reader, Element* element, Visit&& visit) {
        std::string name;
        std::string value;
        for (Attribute* attribute = reader.GetFirstAttribute(element); attribute;
             attribute = reader.NextAttribute(attribute)) {
            if (reader.GetAttribute(attribute, name, value))
                visit(attribute, name, value);
        }
    }

    // What a time field counts. The XML text is always the UTC calendar time of the field's instant.
    enum class TimeUnit {
        MsSince1970,
        // Engine time of the recording calendar, recorded events and frames.
        MsSince1601,
        SecondsSince1970,
    };
    // The time text of a field (empty when its instant cannot be written as a calendar time).
    static std::string TimeText(long long time, TimeUnit unit);
    // The field value of a time text; 0 for a text without the final "Z" or whose instant the field cannot hold.
    static long long TextTime(const std::string& text, TimeUnit unit);

    // Writes a flag as "true" or "false".
    static bool WriteBoolAttribute(XmlWriter& writer, const std::string& name, bool value);
    // Writes an empty element, the form of the "all" items of a list.
    static bool WriteEmptyElement(XmlWriter& writer, const std::string& name);

private:
    template <class Visit> static bool Visited(Visit& visit, Element* child, const std::string& name) {
        if constexpr (std::is_same_v<decltype(visit(child, name)), bool>) {
            return visit(child, name);
        } else {
            visit(child, name);
            return true;
        }
    }
};

} // namespace Vesk
