#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlReader.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlWriter.h"

#include "tests/Frameworks/Common/ParserFixture.h"
#include "tests/Frameworks/Common/TestXmlMsg.h"
#include "tests/Platform/Common/WrittenXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

using VeskTest::Bytes;
using VeskTest::ComMsgTestXml;
using VeskTest::MsgList;

Vesk::Guid ChannelGuid() {
    Vesk::Guid id;
    id.FromString("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    return id;
}

// Host-order header for the test message followed by this document, as the parser hands it over.
Bytes Received(const std::string& xml) {
    ComMsgTestXml header;
    header.BodyLength = static_cast<unsigned int>(xml.size());
    Bytes bytes(24 + xml.size());
    std::memcpy(bytes.data(), header.GetMsgHdr(), 24);
    std::memcpy(bytes.data() + 24, xml.data(), xml.size());
    return bytes;
}

std::string Document(const std::string& protocolAttributes, const std::string& inside) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vesk><Protocol" + protocolAttributes + ">" + inside +
           "</Protocol></Vesk>\n";
}

class XmlBodyRoundTrip : public VeskTest::ParserFixture {
protected:
    XmlBodyRoundTrip() {
        factory.AddMsgCreator(VeskTest::MsgIdTestXml, new Vesk::ComMsgTemplateCreator<ComMsgTestXml>());
    }
};

TEST_F(XmlBodyRoundTrip, MessageComesBackThroughTheParserWithEveryField) {
    ComMsgTestXml sent;
    sent.FlowId = 3;
    sent.Label = "Front door & <yard>";
    sent.ChannelId = ChannelGuid();
    sent.Channels = {1, 4, 15};
    sent.Result = 127;
    const Bytes wire = VeskTest::MarshalToBytes(sent);
    ASSERT_GT(wire.size(), 24u);
    EXPECT_EQ(wire[5], 2);
    const unsigned long xmlLength = wire.size() - 24;
    EXPECT_EQ(Bytes(wire.begin() + 16, wire.begin() + 20),
              (Bytes{static_cast<unsigned char>(xmlLength >> 24), static_cast<unsigned char>(xmlLength >> 16),
                     static_cast<unsigned char>(xmlLength >> 8), static_cast<unsigned char>(xmlLength)}));
    const std::string xml(wire.begin() + 24, wire.end());
    EXPECT_NE(xml.find("encoding=\"utf-8\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Vesk><Protocol Version=\"1\"><TestXml><FlowId>3</FlowId>"), std::string::npos) << xml;

    const MsgList made = Feed(wire);
    ASSERT_EQ(made.size(), 1u);
    auto& got = dynamic_cast<ComMsgTestXml&>(*made[0]);
    EXPECT_EQ(got.FlowId, 3);
    EXPECT_EQ(got.Label, "Front door & <yard>");
    EXPECT_EQ(got.ChannelId, ChannelGuid());
    EXPECT_EQ(got.Channels, (std::set<int>{1, 4, 15}));
    EXPECT_EQ(got.AllChannels, 0u);
    EXPECT_EQ(got.Result, 127u);
    EXPECT_EQ(got.BodyFormat, 2);
}

TEST_F(XmlBodyRoundTrip, AllItemsFormAndNilIdentifierComeBack) {
    ComMsgTestXml sent;
    sent.AllChannels = 1;
    const Bytes wire = VeskTest::MarshalToBytes(sent);
    const std::string xml(wire.begin() + 24, wire.end());
    EXPECT_NE(xml.find("<Channels><AllChannels/></Channels>"), std::string::npos) << xml;
    const MsgList made = Feed(wire);
    ASSERT_EQ(made.size(), 1u);
    auto& got = dynamic_cast<ComMsgTestXml&>(*made[0]);
    EXPECT_EQ(got.AllChannels, 1u);
    EXPECT_TRUE(got.ChannelId.None());
}

TEST_F(XmlBodyRoundTrip, MalformedBodyIsDroppedAndTheNextMessageParsed) {
    ComMsgTestXml sent;
    sent.FlowId = 9;
    const Bytes good = VeskTest::MarshalToBytes(sent);
    Bytes broken = good;
    broken.resize(broken.size() - 12);
    const unsigned long brokenLength = broken.size() - 24;
    broken[18] = static_cast<unsigned char>(brokenLength >> 8);
    broken[19] = static_cast<unsigned char>(brokenLength);
    const MsgList made = Feed(Join({broken, good}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(dynamic_cast<ComMsgTestXml&>(*made[0]).FlowId, 9);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(ComMsgXmlBody, MarshallingTwiceGivesTheSameBytes) {
    ComMsgTestXml sent;
    sent.Label = "x";
    EXPECT_EQ(VeskTest::MarshalToBytes(sent), VeskTest::MarshalToBytes(sent));
    EXPECT_EQ(sent.BodyLength, 0u);
}

struct BodyCase {
    const char* name;
    std::string xml;
    unsigned int result;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlBodyDocuments : public ::testing::TestWithParam<BodyCase> {};

TEST_P(XmlBodyDocuments, AreTakenOrRefused) {
    const BodyCase& c = GetParam();
    Bytes bytes = Received(c.xml);
    ComMsgTestXml message;
    EXPECT_EQ(message.Unmarshal(bytes.data(), bytes.size()), c.result);
}

const std::string Body = "<TestXml><FlowId>5</FlowId></TestXml>";

INSTANTIATE_TEST_SUITE_P(
    Table, XmlBodyDocuments,
    ::testing::Values(BodyCase{"Version1", Document(" Version=\"1\"", Body), 0},
                      BodyCase{"NoProtocolAttributes", Document("", Body), 0},
                      BodyCase{"Version2", Document(" Version=\"2\"", Body), 1},
                      BodyCase{"SecondAttribute", Document(" Version=\"1\" Mode=\"x\"", Body), 1},
                      BodyCase{"OtherAttributeFirst", Document(" Mode=\"x\" Version=\"1\"", Body), 1},
                      BodyCase{"LaterSiblingsIgnored", Document(" Version=\"1\"", Body + "<Other/>"), 0},
                      BodyCase{"OtherMessageElement", Document(" Version=\"1\"", "<StartStreaming/>"), 1},
                      BodyCase{"NothingInsideProtocol", Document(" Version=\"1\"", ""), 1},
                      BodyCase{"OtherEnvelopeElement",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vesk><Configuration Version=\"1\">" +
                                   Body + "</Configuration></Vesk>\n",
                               1},
                      BodyCase{"RootInOtherCase",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vesk><Protocol Version=\"1\">" + Body +
                                   "</Protocol></vesk>\n",
                               1},
                      BodyCase{"NotXml", "this is no document", 1},
                      BodyCase{"Unclosed", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vesk><Protocol>", 1},
                      BodyCase{"MalformedIdentifier",
                               Document(" Version=\"1\"", "<TestXml><ChannelId>not-an-id</ChannelId></TestXml>"), 1},
                      BodyCase{"UnknownChildrenOnly",
                               Document(" Version=\"1\"", "<TestXml><Colour>red</Colour><Size/></TestXml>"), 0}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(ComMsgXmlBody, UnknownChildrenLeaveTheConstructedValues) {
    Bytes bytes = Received(Document(" Version=\"1\"", "<TestXml><Colour>red</Colour><FlowIdx>7</FlowIdx></TestXml>"));
    ComMsgTestXml message;
    ASSERT_EQ(message.Unmarshal(bytes.data(), bytes.size()), 0u);
    EXPECT_EQ(message.FlowId, 0);
    EXPECT_TRUE(message.Label.empty());
    EXPECT_TRUE(message.Channels.empty());
}

TEST(ComMsgXmlBody, HeaderWithoutADocumentFailsButIsTakenOver) {
    ComMsgTestXml source;
    source.Result = 42;
    Bytes bytes(24);
    std::memcpy(bytes.data(), source.GetMsgHdr(), 24);
    ComMsgTestXml message;
    EXPECT_EQ(message.Unmarshal(bytes.data(), bytes.size()), 1u);
    EXPECT_EQ(message.Result, 42u);
    EXPECT_EQ(message.Unmarshal(bytes.data(), 23), 1u);
    EXPECT_EQ(message.Unmarshal(nullptr, 100), 1u);
}

TEST(ComMsgXmlWriter, WritesTheProtocolEnvelopeAndClosesItOnce) {
    Vesk::ComMsgXmlWriter writer;
    ASSERT_EQ(writer.BeginDocument(), 1);
    EXPECT_TRUE(writer.EndDocument());
    EXPECT_TRUE(writer.EndDocument());
    const std::string xml = WrittenXml(writer);
    EXPECT_NE(xml.find("<Vesk><Protocol Version=\"1\"/></Vesk>"), std::string::npos) << xml;
    // A writer whose document is open already refuses to begin another.
    Vesk::ComMsgXmlWriter busy;
    ASSERT_EQ(busy.BeginDocument(), 1);
    EXPECT_EQ(busy.BeginDocument(), 0);
    busy.Close();
    EXPECT_EQ(busy.BeginDocument(), 1);
}

TEST(ComMsgXmlReader, MessageElementIsTheFirstElementInsideProtocol) {
    const std::string xml = Document(" Version=\"1\"", "<!-- note --><First/><Second/>");
    Vesk::ComMsgXmlReader reader;
    ASSERT_TRUE(reader.Load(xml.data(), xml.size()));
    Vesk::XmlReader::Element* element = reader.GetRootElement();
    ASSERT_NE(element, nullptr);
    std::string name;
    ASSERT_TRUE(reader.GetElement(element, name));
    EXPECT_EQ(name, "First");
}

} // namespace
