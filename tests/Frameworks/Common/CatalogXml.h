#pragma once

// Writing and reading catalogue bodies and XML fragments the way the framework does: through the message envelope.

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlReader.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlWriter.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include "tests/Platform/Common/WrittenXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VeskTest {

inline constexpr const char* ProtocolOpen = "<Protocol Version=\"1\">";
inline constexpr const char* ProtocolClose = "</Protocol>";

// What a marshalled document holds inside Protocol; empty when there is no such element.
inline std::string ProtocolContent(const std::string& xml) {
    const size_t open = xml.find(ProtocolOpen);
    const size_t close = xml.rfind(ProtocolClose);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    const size_t begin = open + std::strlen(ProtocolOpen);
    return xml.substr(begin, close - begin);
}

inline std::string Envelope(const std::string& inside) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vesk>") + ProtocolOpen + inside + ProtocolClose +
           "</Vesk>\n";
}

// The body a message marshals, inside Protocol.
inline std::string BodyOf(const Vesk::ComMsgXmlBody& message) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (message.Marshal(data, length) != 0)
        return std::string();
    const std::unique_ptr<unsigned char[]> owned(data);
    const std::string xml(reinterpret_cast<const char*>(data) + 24, length - 24);
    return ProtocolContent(xml);
}

// Unmarshals a body (the content of Protocol) behind the message's own host-order header.
inline unsigned int Receive(Vesk::ComMsgXmlBody& message, const std::string& inside) {
    const std::string xml = Envelope(inside);
    std::vector<unsigned char> bytes(24 + xml.size());
    std::memcpy(bytes.data(), message.GetMsgHdr(), 24);
    std::memcpy(bytes.data() + 24, xml.data(), xml.size());
    return message.Unmarshal(bytes.data(), bytes.size());
}

// A new message read back from what sent marshals.
template <class Msg> std::unique_ptr<Msg> RoundTrip(const Msg& sent) {
    auto got = std::make_unique<Msg>();
    const std::string body = BodyOf(sent);
    EXPECT_FALSE(body.empty());
    EXPECT_EQ(Receive(*got, body), 0u) << body;
    return got;
}

// What write produces inside an element Test, the element included.
inline std::string WrittenInside(const std::function<void(Vesk::VeskXmlWriter&)>& write) {
    Vesk::ComMsgXmlWriter writer;
    if (!writer.BeginDocument())
        return std::string();
    {
        Vesk::XmlElementScope test(writer, "Test");
        write(writer);
    }
    writer.EndDocument();
    return ProtocolContent(WrittenXml(writer));
}

// Loads a body and hands its first element to read; false when the document does not load.
inline bool ReadInside(const std::string& inside,
                       const std::function<void(Vesk::VeskXmlReader&, Vesk::XmlReader::Element*)>& read) {
    const std::string xml = Envelope(inside);
    Vesk::ComMsgXmlReader reader;
    if (!reader.Load(xml.data(), xml.size()))
        return false;
    read(reader, reader.GetRootElement());
    return true;
}

// The names of the children of a body's root element, in document order.
inline std::vector<std::string> ChildNames(const std::string& inside) {
    std::vector<std::string> names;
    ReadInside(inside, [&](Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* root) {
        std::string name;
        for (auto* child = reader.ChildElement(root, &name); child; child = reader.NextElement(child, &name))
            names.push_back(name);
    });
    return names;
}

// Identifier and body format of each message class, as its default constructor sets them.
template <class... Msgs> std::vector<std::pair<unsigned int, unsigned char>> Identities() {
    return {{Msgs().MsgId, Msgs().BodyFormat}...};
}

// 2014-03-05T07:08:09Z, a time with every calendar field distinct.
inline constexpr long long SampleSeconds = 1394003289;

inline Vesk::Guid GuidOf(const char* text) {
    Vesk::Guid id = Vesk::GuidNone;
    id.FromString(text);
    return id;
}

// Identifiers ordered as their texts are.
inline const std::string IdA = "0000000a-0000-4000-8000-00000000000a";
inline const std::string IdB = "0000000b-0000-4000-8000-00000000000b";
inline const std::string IdC = "0000000c-0000-4000-8000-00000000000c";
inline const Vesk::Guid A = GuidOf(IdA.c_str());
inline const Vesk::Guid B = GuidOf(IdB.c_str());
inline const Vesk::Guid C = GuidOf(IdC.c_str());

} // namespace VeskTest
