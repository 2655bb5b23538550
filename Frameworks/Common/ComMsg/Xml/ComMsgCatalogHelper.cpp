#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Frameworks/Common/EngineTime.h"

namespace Vesk {

namespace {

constexpr long long MsPerSecond = 1000;

// The field's instant as milliseconds since 1970; false when that does not fit.
bool ToMs1970(long long time, ComMsgCatalogHelper::TimeUnit unit, long long& ms) {
    switch (unit) {
    case ComMsgCatalogHelper::TimeUnit::MsSince1970:
        ms = time;
        return true;
    case ComMsgCatalogHelper::TimeUnit::MsSince1601:
        return !__builtin_sub_overflow(time, Ms1601To1970, &ms);
    case ComMsgCatalogHelper::TimeUnit::SecondsSince1970:
        return !__builtin_mul_overflow(time, MsPerSecond, &ms);
    }
    return false;
}

// Milliseconds since 1970 in the field's unit; false when the field cannot hold the instant.
bool FromMs1970(long long ms, ComMsgCatalogHelper::TimeUnit unit, long long& time) {
    switch (unit) {
    case ComMsgCatalogHelper::TimeUnit::MsSince1970:
        time = ms;
        return true;
    case ComMsgCatalogHelper::TimeUnit::MsSince1601:
        return !__builtin_add_overflow(ms, Ms1601To1970, &time);
    case ComMsgCatalogHelper::TimeUnit::SecondsSince1970:
        // Whole seconds of the instant, rounded down also before 1970.
        time = ms / MsPerSecond - (ms % MsPerSecond < 0 ? 1 : 0);
        return true;
    }
    return false;
}

} // namespace

int ComMsgCatalogHelper::ToInt(const std::string& text) {
    return ComMsgXmlHelper::ToInt(text);
}

long long ComMsgCatalogHelper::ToLongLong(const std::string& text) {
    return ComMsgXmlHelper::ToInt64(text);
}

unsigned long ComMsgCatalogHelper::ToULong(const std::string& text) {
    return static_cast<unsigned long>(static_cast<long>(ToInt(text)));
}

bool ComMsgCatalogHelper::ToBool(const std::string& text) {
    return ComMsgXmlHelper::ToBool(text);
}

const char* ComMsgCatalogHelper::BoolText(bool value) {
    return ComMsgXmlHelper::FromBool(value);
}

void ComMsgCatalogHelper::ToGuid(const std::string& text, Guid& id) {
    id.FromString(text);
}

std::string ComMsgCatalogHelper::TimeText(long long time, TimeUnit unit) {
    std::string text;
    long long ms = 0;
    if (ToMs1970(time, unit, ms))
        ComMsgTimeHelper::TimeToValue(ms, text);
    return text;
}

long long ComMsgCatalogHelper::TextTime(const std::string& text, TimeUnit unit) {
    long long ms = 0;
    long long time = 0;
    if (!ComMsgTimeHelper::ValueToTime(text, ms) || !FromMs1970(ms, unit, time))
        return 0;
    return time;
}

bool ComMsgCatalogHelper::IsElement(XmlReader& reader, Element* element, const std::string& name) {
    return ComMsgXmlHelper::IsElement(reader, element, name.c_str());
}

XmlReader::Element* ComMsgCatalogHelper::FirstChild(XmlReader& reader, Element* element, std::string& name) {
    return reader.ChildElement(element, &name);
}

bool ComMsgCatalogHelper::WriteBoolAttribute(XmlWriter& writer, const std::string& name, bool value) {
    return writer.WriteAttribute(name, std::string(BoolText(value)));
}

bool ComMsgCatalogHelper::WriteEmptyElement(XmlWriter& writer, const std::string& name) {
    return ComMsgXmlHelper::WriteEmptyElement(writer, name.c_str());
}

} // namespace Vesk
