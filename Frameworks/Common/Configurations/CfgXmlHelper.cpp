#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

#include "Bases/XmlWriter.h"
#include "Frameworks/Common/VeskEncrypt.h"

namespace Vesk {

namespace {

// The text form of identifiers everywhere in configuration documents: 36 characters.
constexpr int GuidTextForm = 1;

} // namespace

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, std::string& field) {
    std::string name;
    reader.GetAttribute(attribute, name, field);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, int& field) {
    std::string name;
    unsigned int value = 0;
    if (reader.GetAttribute(attribute, name, value))
        field = static_cast<int>(value);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned int& field) {
    std::string name;
    reader.GetAttribute(attribute, name, field);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, short& field) {
    std::string name;
    unsigned int value = 0;
    if (reader.GetAttribute(attribute, name, value))
        field = static_cast<short>(value);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned short& field) {
    std::string name;
    unsigned int value = 0;
    if (reader.GetAttribute(attribute, name, value))
        field = static_cast<unsigned short>(value);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned char& field) {
    std::string name;
    reader.GetAttribute(attribute, name, field);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned long& field) {
    unsigned long long value = field;
    ReadAttribute(reader, attribute, value);
    field = static_cast<unsigned long>(value);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, unsigned long long& field) {
    std::string name;
    reader.GetAttribute(attribute, name, field);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, double& field) {
    std::string name;
    reader.GetAttribute(attribute, name, field);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute, Guid& field) {
    std::string name;
    reader.GetAttribute(attribute, name, field);
}

void CfgXmlHelper::ReadAttribute(XmlReader& reader, XmlReader::Attribute* attribute,
                                 const SecretField<std::string>& field) {
    std::string name;
    std::string cipher;
    if (reader.GetAttribute(attribute, name, cipher) && !VeskEncrypt::Decrypt(cipher, field.Value))
        field.Value.clear();
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, const std::string& field) {
    writer.WriteAttribute(name, field);
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, int field) {
    writer.WriteAttribute(name, field);
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, unsigned int field) {
    writer.WriteAttribute(name, field);
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, short field) {
    writer.WriteAttribute(name, static_cast<int>(field));
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, unsigned short field) {
    writer.WriteAttribute(name, static_cast<int>(field));
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, unsigned char field) {
    writer.WriteAttribute(name, static_cast<int>(field));
}

// The writer's unsigned long form keeps only the low 32 bits; the full form reads back with every bit.
void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, unsigned long field) {
    writer.WriteAttribute(name, static_cast<unsigned long long>(field));
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, unsigned long long field) {
    writer.WriteAttribute(name, field);
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, double field) {
    writer.WriteAttribute(name, field);
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name, const Guid& field) {
    writer.WriteAttribute(name, field, GuidTextForm);
}

void CfgXmlHelper::WriteAttribute(XmlWriter& writer, const std::string& name,
                                  const SecretField<const std::string>& field) {
    std::string cipher;
    if (!VeskEncrypt::Encrypt(field.Value, cipher))
        cipher.clear();
    writer.WriteAttribute(name, cipher);
}

} // namespace Vesk
