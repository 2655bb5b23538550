// Documents that would keep the XML parser busy far beyond their size, or that it reads only in part, fail every
// reader of engine XML cleanly and quietly: configuration files through a record and the configuration manager, and
// message bodies. Shapes the parser's bounds admit read as the documents they were made from.

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/Configuration/CfgMgr.h"
#include "tests/Bases/HostileXml.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/CfgRecordText.h"
#include "tests/Frameworks/Common/MsgRoundTrip.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Vesk::CfgResourceVideoInData;

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// A document the engine wrote, changed into a hostile one.
struct Hostile {
    const char* name;
    std::string (*make)(const std::string& document);
    bool reads = false; // within the parser's bounds: reads as the document it was made from
};

// One entity used many times in an attribute: a small document, a large expansion.
std::string EntityBomb(const std::string& document) {
    std::string doc = document;
    doc.insert(Declaration.size(), "<!DOCTYPE Vesk [<!ENTITY x \"" + std::string(10000, 'x') + "\">]>");
    std::string uses;
    for (int i = 0; i < 2000; ++i)
        uses += "&x;";
    const std::string name = "Name=\"";
    doc.insert(doc.find(name) + name.size(), uses);
    return doc;
}

// A start tag whose attributes the parser would compare with one another.
std::string AttributeFlood(const std::string& document) {
    const std::string tag = VeskTest::AttributesOnOneTag(100000);
    std::string doc = document;
    doc.insert(doc.find("<Vesk") + 5, tag.substr(2, tag.size() - 4));
    return doc;
}

// Namespaces declared: every prefixed name would be looked up through them.
std::string Namespaces(const std::string& document) {
    std::string doc = document;
    doc.insert(doc.find("<Vesk") + 5, " xmlns:a=\"urn:a\"");
    return doc;
}

// What the engine's readers pass over, after the document's content.
std::string Appended(const std::string& document, const std::string& tail) {
    std::string doc = document;
    doc.insert(doc.rfind("</Vesk>"), tail);
    return doc;
}

// Prefixes no namespace declares, on names of 49,000 bytes.
std::string UndefinedPrefixes(const std::string& document) {
    return Appended(document, VeskTest::UndefinedPrefixes(49000, 9000000));
}

// The document declared in an encoding whose bytes of 0x80 and above include markup characters.
std::string Redeclared(const std::string& document, const std::string& encoding) {
    std::string doc = document;
    const std::string utf8 = "encoding=\"utf-8\"";
    doc.replace(doc.find(utf8), utf8.size(), "encoding=\"" + encoding + "\"");
    return doc;
}

std::string Isiri3342(const std::string& document) {
    return Redeclared(document, "ISIRI-3342");
}

std::string Armscii8(const std::string& document) {
    return Redeclared(document, "ARMSCII-8");
}

// A text node larger than the parser keeps (ten million bytes): it stops there and would hand back what it read so
// far.
std::string HugeText(const std::string& document) {
    std::string text;
    while (document.size() + text.size() < Vesk::XmlReader::LargestDocument - 100)
        text += "xxxxxxxxxx&amp;x";
    return Appended(document, "<Padding>" + text + "</Padding>");
}

// One byte beyond the largest document.
std::string TooLarge(const std::string& document) {
    const std::size_t comment = std::string("<!---->").size();
    return Appended(
        document, "<!--" + std::string(Vesk::XmlReader::LargestDocument + 1 - document.size() - comment, 'x') + "-->");
}

// Names with one value of the C++ library's fixed-seed string hash.
std::string CollidingNames(const std::string& document) {
    static const std::string tag = VeskTest::NamesInTags(VeskTest::CollidingNames(64), 64, 1);
    return Appended(document, VeskTest::RepeatedBody(tag, 1000));
}

// Identifiers, which the parser would collect in a table of the document's.
std::string XmlIds(const std::string& document) {
    return Appended(document, VeskTest::XmlIds(50000));
}

const Hostile Documents[] = {
    {"EntityBomb", EntityBomb},
    {"AttributeFlood", AttributeFlood},
    {"Namespaces", Namespaces},
    {"UndefinedPrefixes", UndefinedPrefixes},
    {"Isiri3342", Isiri3342},
    {"Armscii8", Armscii8},
    {"HugeText", HugeText},
    {"TooLarge", TooLarge},
    {"CollidingNames", CollidingNames, true},
    {"XmlIds", XmlIds, true},
};

class HostileDocuments : public testing::TestWithParam<Hostile> {};

std::string CaseName(const testing::TestParamInfo<Hostile>& info) {
    return info.param.name;
}

} // namespace

TEST_P(HostileDocuments, FailEveryEngineReaderQuietlyOrReadWithinTheBounds) {
    const Hostile& hostile = GetParam();
    CfgResourceVideoInData saved = VeskTest::TwoVideoIns();
    const std::string record = hostile.make(VeskTest::SaveCfgText(saved));

    Vesk::ComMsgGetCfgReply reply;
    for (auto& full : VeskTest::FullRecordOfEveryCategory())
        reply.CfgDataList.push_back(full.release());
    const VeskTest::Bytes wire = VeskTest::HostOrderWire(reply);
    const std::string body = hostile.make(std::string(wire.begin() + 24, wire.end()));
    VeskTest::Bytes hostileWire(wire.begin(), wire.begin() + 24);
    hostileWire.insert(hostileWire.end(), body.begin(), body.end());
    reinterpret_cast<Vesk::MsgHdr*>(hostileWire.data())->BodyLength = static_cast<unsigned int>(body.size());

    TempDir dir;
    WriteFile(dir / "CfgResourceVideoInData.xml", record);
    Vesk::CfgDataFactory factory;
    VeskTest::AddEveryRecordCategory(factory);
    const unsigned int failure = hostile.reads ? 0 : 1;

    testing::internal::CaptureStderr();
    CfgResourceVideoInData fromBytes;
    EXPECT_EQ(failure, VeskTest::LoadCfgText(fromBytes, record));
    CfgResourceVideoInData fromFile;
    EXPECT_EQ(failure, fromFile.Load(dir / "CfgResourceVideoInData.xml"));
    Vesk::CfgMgr manager;
    manager.SetDataFactory(&factory);
    ASSERT_EQ(0u, manager.SetDir(dir.Path()));
    std::set<unsigned long> failed;
    manager.Load(&failed);
    EXPECT_EQ(failure, failed.count(CfgResourceVideoInData::Category));
    Vesk::CfgDataPtr held;
    EXPECT_EQ(hostile.reads, manager.GetCfgData(CfgResourceVideoInData::Category, held) == 0);
    Vesk::ComMsgGetCfgReply read;
    read.SetCfgDataFactory(&factory);
    EXPECT_EQ(failure, read.Unmarshal(hostileWire.data(), hostileWire.size()));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    if (hostile.reads) {
        EXPECT_TRUE(fromBytes.Test(saved));
        EXPECT_TRUE(fromFile.Test(saved));
        EXPECT_TRUE(held && held->Test(saved));
        EXPECT_EQ(21u, read.CfgDataList.size());
    }

    // The same documents without what makes them hostile read as before.
    EXPECT_EQ(0, VeskTest::LoadCfgText(fromBytes, VeskTest::SaveCfgText(saved)));
    Vesk::ComMsgGetCfgReply plain;
    plain.SetCfgDataFactory(&factory);
    VeskTest::Bytes plainWire = wire;
    ASSERT_EQ(0u, plain.Unmarshal(plainWire.data(), plainWire.size()));
    EXPECT_EQ(21u, plain.CfgDataList.size());
}

INSTANTIATE_TEST_SUITE_P(Documents, HostileDocuments, testing::ValuesIn(Documents), CaseName);
