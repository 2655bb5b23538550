// Documents that would keep the XML parser busy far beyond their size, or that it reads only in part, fail every
// reader of engine XML cleanly and quietly: configuration files through a record and the configuration manager, and
// message bodies.

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/Configuration/CfgMgr.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/CfgRecordText.h"
#include "tests/Frameworks/Common/MsgRoundTrip.h"

#include <gtest/gtest.h>

#include <optional>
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
    bool documentType = false; // refused by the parser as well as by the look-over before it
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
    std::string attributes;
    for (int i = 0; i < 20000; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    std::string doc = document;
    doc.insert(doc.find("<Vesk") + 5, attributes);
    return doc;
}

// Namespaces declared: every prefixed name would be looked up through them.
std::string Namespaces(const std::string& document) {
    std::string doc = document;
    doc.insert(doc.find("<Vesk") + 5, " xmlns:a=\"urn:a\"");
    return doc;
}

// A text node larger than the parser keeps: it stops there and would hand back what it read so far.
std::string HugeText(const std::string& document) {
    std::string text;
    while (text.size() < 21 * 1024 * 1024)
        text += "xxxxxxxxxx&amp;x";
    std::string doc = document;
    doc.insert(doc.find("<Vesk>") + 6, "<Padding>" + text + "</Padding>");
    return doc;
}

const Hostile Documents[] = {
    {"EntityBomb", EntityBomb, true},
    {"AttributeFlood", AttributeFlood},
    {"Namespaces", Namespaces},
    {"HugeText", HugeText},
};

class HostileDocuments : public testing::TestWithParam<Hostile> {};

std::string CaseName(const testing::TestParamInfo<Hostile>& info) {
    return info.param.name;
}

} // namespace

TEST_P(HostileDocuments, FailEveryEngineReaderQuietly) {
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

    CfgResourceVideoInData fromBytes;
    for (const bool parserAlone : {false, true}) {
        if (parserAlone && !hostile.documentType)
            break;
        SCOPED_TRACE(parserAlone ? "parser alone" : "look-over first");
        std::optional<Vesk::XmlReader::LookOverSkipped> skipped;
        if (parserAlone)
            skipped.emplace();
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, VeskTest::LoadCfgText(fromBytes, record));
        CfgResourceVideoInData fromFile;
        EXPECT_EQ(1, fromFile.Load(dir / "CfgResourceVideoInData.xml"));
        Vesk::CfgMgr manager;
        manager.SetDataFactory(&factory);
        ASSERT_EQ(0u, manager.SetDir(dir.Path()));
        std::set<unsigned long> failed;
        manager.Load(&failed);
        EXPECT_EQ(1u, failed.count(CfgResourceVideoInData::Category));
        Vesk::CfgDataPtr held;
        EXPECT_NE(0u, manager.GetCfgData(CfgResourceVideoInData::Category, held));
        Vesk::ComMsgGetCfgReply read;
        read.SetCfgDataFactory(&factory);
        EXPECT_NE(0u, read.Unmarshal(hostileWire.data(), hostileWire.size()));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        if (skipped) {
            EXPECT_EQ(skipped->Loads(), 4) << "each reader straight to the parser";
        }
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
