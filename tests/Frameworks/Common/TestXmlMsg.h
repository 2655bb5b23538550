#pragma once

// A message with an XML body laid out by the engine's rules: element text, an attribute of a grouping element, an
// identifier, and a list with its all-items form.

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <cstdlib>
#include <set>
#include <string>

namespace VeskTest {

inline constexpr unsigned int MsgIdTestXml = 0x10FF0010;

struct MsgBodyTestXml {
    unsigned char FlowId = 0;
    std::string Label;
    Vesk::Guid ChannelId = {};
    unsigned int AllChannels = 0;
    std::set<int> Channels;
};

class ComMsgTestXml : public Vesk::ComMsgXmlBody, public MsgBodyTestXml {
public:
    ComMsgTestXml() : ComMsgXmlBody(MsgIdTestXml) {}

    int WriteXml(Vesk::VeskXmlWriter& writer) const override {
        if (!writer.BeginElement("TestXml"))
            return 0;
        writer.WriteElementEntity("FlowId", static_cast<int>(FlowId));
        writer.BeginElement("Label");
        writer.WriteAttribute("Text", Label);
        writer.EndElement();
        writer.WriteElementEntity("ChannelId", ChannelId, 1);
        writer.BeginElement("Channels");
        if (AllChannels) {
            writer.BeginElement("AllChannels");
            writer.EndElement();
        } else {
            for (int channel : Channels) {
                writer.BeginElement("Channel");
                writer.WriteAttribute("Index", channel);
                writer.EndElement();
            }
        }
        writer.EndElement();
        writer.EndElement();
        return 0;
    }

    int ReadXml(Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* element) override {
        std::string name;
        if (!element || !reader.GetElement(element, name) || name != "TestXml")
            return 1;
        for (auto* child = reader.ChildElement(element, &name); child; child = reader.NextElement(child, &name)) {
            std::string text;
            if (name == "FlowId" && reader.GetEntity(child, text)) {
                FlowId = static_cast<unsigned char>(std::atoi(text.c_str()));
            } else if (name == "ChannelId" && reader.GetEntity(child, text)) {
                ChannelId.FromString(text);
            } else if (name == "Label") {
                ReadLabel(reader, child);
            } else if (name == "Channels") {
                ReadChannels(reader, child);
            }
        }
        return 0;
    }

private:
    void ReadLabel(Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* label) {
        for (auto* attribute = reader.GetFirstAttribute(label); attribute;
             attribute = reader.NextAttribute(attribute)) {
            std::string name, value;
            if (reader.GetAttribute(attribute, name, value) && name == "Text")
                Label = value;
        }
    }

    void ReadChannels(Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* channels) {
        std::string name;
        for (auto* item = reader.ChildElement(channels, &name); item; item = reader.NextElement(item, &name)) {
            if (name == "AllChannels") {
                AllChannels = 1;
                return;
            }
            if (name != "Channel")
                continue;
            for (auto* attribute = reader.GetFirstAttribute(item); attribute;
                 attribute = reader.NextAttribute(attribute)) {
                std::string attributeName, value;
                if (reader.GetAttribute(attribute, attributeName, value) && attributeName == "Index")
                    Channels.insert(std::atoi(value.c_str()));
            }
        }
    }
};

} // namespace VeskTest
