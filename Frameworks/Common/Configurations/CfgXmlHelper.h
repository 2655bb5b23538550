#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <map>
#include <string>

namespace Vesk {

class XmlWriter;

// The text forms every configuration record shares: numbers in decimal (32 bits and less through the signed 32-bit
// conversion, kept in the field's width; 64-bit fields whole), flags as 0 and 1, identifiers in their 36-character
// form (empty for nil).
class CfgXmlHelper {
public:
    // A password or other account secret: never written in the clear, only through the password cipher.
    template <class Text> struct SecretField { Text& Value; };
    static SecretField<std::string> Secret(std::string& text) { return {text}; }
    static SecretField<const std::string> Secret(const std::string& text) { return {text}; }

    // Each takes the attribute's value into the field; a value that cannot be read leaves the field as it was.
    // An identifier text that is empty or nil leaves the field; a malformed one throws "invalid uuid string".
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, std::string& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, int& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned int& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, short& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned short& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned char& field);
    // 64-bit fields: the whole unsigned decimal; the negative 32-bit texts of older files read sign-extended.
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned long& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned long long& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, double& field);
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, Guid& field);
    // Deciphers the attribute's text; text that cannot be deciphered gives an empty secret.
    static void ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute,
                              const SecretField<std::string>& field);

    static void WriteAttribute(XmlWriter& writer, const std::string& name, const std::string& field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, int field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, unsigned int field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, short field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, unsigned short field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, unsigned char field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, unsigned long field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, unsigned long long field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, double field);
    static void WriteAttribute(XmlWriter& writer, const std::string& name, const Guid& field);
    // Writes the enciphered text; an empty text when the secret cannot be enciphered.
    static void WriteAttribute(XmlWriter& writer, const std::string& name, const SecretField<const std::string>& field);

    // Writes the attributes that fields lists, in its order. fields(record, field) calls field(name, member) once per
    // attribute; the same list serves ReadFields, so both sides agree on the names.
    template <class Record, class Fields>
    static void WriteFields(XmlWriter& writer, const Record& record, Fields&& fields);
    // Reads every attribute of element whose name fields lists into its member; the last of a repeated name counts.
    template <class Record, class Fields>
    static void ReadFields(XmlReader& reader, XmlReader::Element* element, Record& record, Fields&& fields);

    // A map keyed by identifier as a list of item elements in key order, the key in keyName and the entry written
    // by write(entry) into the open item.
    template <class Entry, class Write>
    static void WriteKeyedItems(XmlWriter& writer, const std::map<Guid, Entry>& map, const char* itemName,
                                const char* keyName, Write&& write);
    // Adds one entry per child named itemName, read by read(item, entry) from a default entry; the first entry of a
    // key stays. An item without a usable key takes the key of the item before it when keyCarriesOver (the nil
    // identifier for the first one), and is dropped otherwise.
    template <class Entry, class Read>
    static void ReadKeyedItems(XmlReader& reader, XmlReader::Element* list, std::map<Guid, Entry>& map,
                               const char* itemName, const char* keyName, bool keyCarriesOver, Read&& read);
};

template <class Record, class Fields>
void CfgXmlHelper::WriteFields(XmlWriter& writer, const Record& record, Fields&& fields) {
    fields(record, [&writer](const char* name, auto&& member) { WriteAttribute(writer, name, member); });
}

template <class Record, class Fields>
void CfgXmlHelper::ReadFields(XmlReader& reader, XmlReader::Element* element, Record& record, Fields&& fields) {
    ComMsgCatalogHelper::ForEachAttribute(
        reader, element, [&](XmlReader::Attribute* attribute, const std::string& name, const std::string&) {
            fields(record, [&](const char* fieldName, auto&& member) {
                if (name == fieldName)
                    ReadAttribute(reader, attribute, member);
            });
        });
}

template <class Entry, class Write>
void CfgXmlHelper::WriteKeyedItems(XmlWriter& writer, const std::map<Guid, Entry>& map, const char* itemName,
                                   const char* keyName, Write&& write) {
    for (const auto& [key, entry] : map) {
        XmlElementScope item(writer, itemName);
        if (!item)
            continue;
        WriteAttribute(writer, keyName, key);
        write(entry);
    }
}

template <class Entry, class Read>
void CfgXmlHelper::ReadKeyedItems(XmlReader& reader, XmlReader::Element* list, std::map<Guid, Entry>& map,
                                  const char* itemName, const char* keyName, bool keyCarriesOver, Read&& read) {
    Guid key = GuidNone;
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        if (!keyCarriesOver)
            key = GuidNone;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, item, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == keyName)
                    ReadAttribute(reader, attribute, key);
            });
        Entry entry;
        read(item, entry);
        if (keyCarriesOver || !key.None())
            map.emplace(key, std::move(entry));
    });
}

} // namespace Vesk
