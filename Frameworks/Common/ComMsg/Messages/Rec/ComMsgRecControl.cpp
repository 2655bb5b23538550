/*
 * Reads and writes the XML bodies of the recording control messages: emergency recording commands
 * for inputs, recording server selections, and an optional recording profile. Each ReadBodyXml
 * walks the children of the message root and fills the body record by matching element and
 * attribute names. The WriteBodyXml beside it emits the same names. Element names and attribute
 * names come from the constants below, so a reader and its writer stay in step only while they use
 * the same constant.
 */
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecControl.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/RecProfileHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* AvName = "Av";
constexpr const char* AllAvsName = "AllAvs";
constexpr const char* RecServerName = "RecServer";
constexpr const char* AllRecServersName = "AllRecServers";
constexpr const char* RecProfileName = "RecProfile";
constexpr const char* IdAttr = "Id";
constexpr const char* CommandAttr = "Command";

void WriteCommand(VeskXmlWriter& writer, unsigned short command) {
    writer.WriteAttribute(CommandAttr, static_cast<int>(command));
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetEmgRec& body) {
    // The lambda returns false once AllAvs is met and true for every other child, so the two
    // outcomes reach ForEachChild differently. Av entries read before AllAvs stay in body.Avs.
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == AllAvsName) {
            body.AllAvs = 1;
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == CommandAttr)
                    body.Command = static_cast<unsigned short>(Helper::ToInt(value));
            });
            return false;
        }
        if (name == AvName) {
            Guid id = GuidNone;
            unsigned short command = 0;
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == IdAttr)
                    Helper::ToGuid(value, id);
                else if (attr == CommandAttr)
                    command = static_cast<unsigned short>(Helper::ToInt(value));
            });
            // An Av without an Id attribute is stored under GuidNone, and one without Command gets
            // 0. When two Av elements share an Id, the later one's command replaces the earlier.
            body.Avs[id] = command;
        }
        return true;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetEmgRec& body) {
    // When AllAvs is nonzero, only an AllAvs element carrying Command is written. Anything in Avs
    // is dropped from the output.
    if (body.AllAvs) {
        XmlElementScope all(writer, AllAvsName);
        if (all)
            WriteCommand(writer, body.Command);
        return;
    }
    // The map iterates in Guid order, so Av elements come out sorted by Id, whatever order they
    // were read in.
    for (const auto& [id, command] : body.Avs) {
        XmlElementScope av(writer, AvName);
        if (!av)
            continue;
        writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        WriteCommand(writer, command);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyRecServerItems& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == AllRecServersName) {
            body.AllRecServers = 1;
            return false;
        }
        if (name == RecServerName) {
            // Every Id attribute on a RecServer element is inserted. Other attributes are ignored,
            // and repeated ids merge in the set.
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr != IdAttr)
                    return;
                Guid id = GuidNone;
                Helper::ToGuid(value, id);
                body.RecServers.insert(id);
            });
        }
        return true;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyRecServerItems& body) {
    if (body.AllRecServers) {
        // Unlike AllAvs, this element carries no attributes.
        Helper::WriteEmptyElement(writer, AllRecServersName);
        return;
    }
    for (const Guid& id : body.RecServers) {
        XmlElementScope server(writer, RecServerName);
        if (server)
            writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyManuallyRecProfile& body) {
    std::string name;
    // Only the root's first child is looked at, and it must be named RecProfile. Otherwise Profile
    // is left as it was.
    Element* first = Helper::FirstChild(reader, root, name);
    if (!first || name != RecProfileName)
        return;
    // Any profile already held is replaced by a fresh one before it is filled.
    body.Profile = std::make_unique<RecProfile>();
    RecProfileHelper::ReadXml(*body.Profile, reader, first);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyManuallyRecProfile& body) {
    // A null profile writes no RecProfile element. Reading that body back therefore leaves Profile
    // untouched.
    if (!body.Profile)
        return;
    XmlElementScope profile(writer, RecProfileName);
    if (profile)
        RecProfileHelper::WriteXml(*body.Profile, writer);
}

} // namespace Vesk
