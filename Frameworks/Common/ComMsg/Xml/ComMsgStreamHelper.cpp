/*
 * Shared XML pieces of the streaming requests: stream groups with an all form, flags written as
 * empty elements, AudioOut lists and one-byte numbers. Writers emit into the element the caller
 * has open and skip any child that the writer refuses to open. Readers walk an element's children
 * through ComMsgXmlHelper and fill values the caller owns. AudioOut lists written here are read
 * back by ReadFlags when it is given a set.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"

#include "Bases/XmlWriter.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"

namespace Vesk {

// Nothing is written when the group cannot be opened, not even EndElement, so begins and ends stay
// paired.
void ComMsgStreamHelper::WriteStreams(XmlWriter& writer, const char* group, const char* allItem, unsigned int all,
                                      const std::set<StreamId>& streams) {
    if (!writer.BeginElement(group))
        return;
    if (allItem && all) {
        ComMsgXmlHelper::WriteEmptyElement(writer, allItem);
    } else {
        for (const StreamId& stream : streams) {
            if (!writer.BeginElement(StreamElement))
                continue;
            ComMsgXmlHelper::WriteGuid(writer, AvIdAttribute, stream.AvId);
            writer.WriteAttribute(FormatIdAttribute, static_cast<int>(stream.FormatId));
            writer.EndElement();
        }
    }
    writer.EndElement();
}

void ComMsgStreamHelper::ReadStreams(XmlReader& reader, XmlReader::Element* group, const char* allItem,
                                     unsigned int& all, std::set<StreamId>& streams) {
    ComMsgXmlHelper::ForEachChild(reader, group, [&](const std::string& name, XmlReader::Element* item) {
        // Returning false ends the walk, so later Stream children are ignored. all is never
        // cleared here, so a group without allItem leaves the caller's value.
        if (allItem && name == allItem) {
            all = 1;
            return false;
        }
        if (name == StreamElement) {
            StreamId stream;
            ComMsgXmlHelper::ForEachAttribute(
                reader, item, [&stream](const std::string& attribute, const std::string& value) {
                    // FormatId keeps the low 8 bits of its number, e.g. "260" gives 4; other
                    // attributes are ignored.
                    if (attribute == AvIdAttribute)
                        stream.AvId.FromString(value);
                    else if (attribute == FormatIdAttribute)
                        stream.FormatId = static_cast<unsigned char>(ComMsgXmlHelper::ToInt(value));
                });
            // The set is not cleared first, and a Stream equal to one already in it is dropped.
            streams.insert(stream);
        }
        return true;
    });
}

void ComMsgStreamHelper::WriteFlags(XmlWriter& writer,
                                    std::initializer_list<std::pair<const char*, unsigned int>> flags) {
    for (const auto& [name, value] : flags)
        if (value)
            ComMsgXmlHelper::WriteEmptyElement(writer, name);
}

void ComMsgStreamHelper::ReadFlags(XmlReader& reader, XmlReader::Element* element,
                                   std::initializer_list<std::pair<const char*, unsigned int*>> flags,
                                   std::set<Guid>* audioOuts) {
    // Cleared first so that a flag whose element is absent reads as 0 instead of keeping an old
    // value.
    for (const auto& flag : flags)
        *flag.second = 0;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        for (const auto& [flagName, flag] : flags) {
            if (name == flagName)
                *flag = 1;
        }
        if (audioOuts && name == AudioOutElement) {
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [audioOuts](const std::string& attribute, const std::string& value) {
                                                  if (attribute != ComMsgXmlHelper::IdAttribute)
                                                      return;
                                                  // Each Id attribute adds one identifier; audioOuts
                                                  // is not cleared first.
                                                  Guid id = GuidNone;
                                                  id.FromString(value);
                                                  audioOuts->insert(id);
                                              });
        }
    });
}

void ComMsgStreamHelper::WriteAudioOuts(XmlWriter& writer, const std::set<Guid>& audioOuts) {
    for (const Guid& id : audioOuts) {
        if (!writer.BeginElement(AudioOutElement))
            continue;
        ComMsgXmlHelper::WriteGuid(writer, ComMsgXmlHelper::IdAttribute, id);
        writer.EndElement();
    }
}

void ComMsgStreamHelper::WriteByte(XmlWriter& writer, const char* name, unsigned char value) {
    // Cast to int so the byte is written as a number, not as a character.
    writer.WriteElementEntity(name, static_cast<int>(value));
}

void ComMsgStreamHelper::ReadByte(XmlReader& reader, XmlReader::Element* element, unsigned char& value) {
    std::string text;
    // When the text cannot be read, value keeps its old content; otherwise only the low 8 bits
    // remain, e.g. 300 gives 44.
    if (reader.GetEntity(element, text))
        value = static_cast<unsigned char>(ComMsgXmlHelper::ToInt(text));
}

} // namespace Vesk
