/*
 * Tests the configuration messages, whose records are written inside Cfg elements and read back
 * through a CfgDataFactory. For each category, the factory makes an empty record and has it read
 * its own XML. The fixture registers creators for categories 2 and 5. On teardown it checks that
 * no TestCfgRecord is still alive, so every test also shows that the messages free each record
 * they make, drop or hold. The Cfg and Record helpers build the expected element text. Further
 * tests cover the request forms (all, category set, content kind) and the size and identifier
 * bytes of the header-only messages.
 */
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Platform/Configuration/CfgDataCreator.h"
#include "Platform/Configuration/CfgDataFactory.h"

#include "tests/Frameworks/Common/MsgRoundTrip.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace Vesk;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;

// A record of any category holding one text; counts the records alive to show what is freed.
class TestCfgRecord : public CfgData {
public:
    // Raised by the constructor and lowered by the destructor. The fixture's destructor expects 0,
    // so a record that a message keeps or drops without deleting shows up as a failure of that
    // test.
    static int Alive;

    explicit TestCfgRecord(unsigned long category, std::string value = std::string())
        : CfgData(category), Value(std::move(value)) {
        ++Alive;
    }
    ~TestCfgRecord() override { --Alive; }

    void GetFileName(std::string& name) const override { name = "TestCfgRecord.xml"; }
    // Returns 1 when the texts match. The cast requires other to be a TestCfgRecord, which holds
    // here because every record in these tests comes from TestCfgCreator.
    int Test(const CfgData& other) const override { return Value == static_cast<const TestCfgRecord&>(other).Value; }
    void Clone(CfgData& target) const override { static_cast<TestCfgRecord&>(target).Value = Value; }
    // The new record keeps the category but starts with empty text.
    CfgData* NewCfgData() const override { return new TestCfgRecord(GetCategory()); }
    void InitFactoryDefault() override {}
    void Clear() override { Value.clear(); }
    // Fails for another element; throws for the value "throw", as a malformed identifier would.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        // Gives 1 unless the element exists and is named Test. A read that fails this way still
        // leaves the made record in the list, as the last malformed case shows.
        std::string name;
        if (!element || !reader.GetElement(element, name) || name != "Test")
            return 1;
        // Only the Value attribute is taken and others are passed over. Without a Value attribute
        // the text stays as it was, so <Test/> reads as an empty value.
        for (auto* attribute = reader.GetFirstAttribute(element); attribute;
             attribute = reader.NextAttribute(attribute)) {
            std::string attributeName, text;
            if (reader.GetAttribute(attribute, attributeName, text) && attributeName == "Value")
                Value = text;
        }
        // Checked after the attributes are read, so the throw happens on a fully read record,
        // which the message must then free.
        if (Value == "throw")
            throw std::runtime_error("invalid uuid string");
        return 0;
    }
    // Writes <Test Value="..."/>, the exact text that Record() puts inside Configuration in the
    // expected strings.
    int WriteXml(VeskXmlWriter& writer) override {
        if (!writer.BeginElement("Test"))
            return 1;
        writer.WriteAttribute("Value", Value);
        writer.EndElement();
        return 0;
    }

    std::string Value;
};
int TestCfgRecord::Alive = 0;

// The factory asks this creator for a record when a Cfg element names its category. Each
// TestCfgRecord it makes counts toward Alive.
class TestCfgCreator : public CfgDataCreator {
public:
    explicit TestCfgCreator(unsigned long category) : m_category(category) {}
    unsigned long GetCategory() const override { return m_category; }
    CfgData* NewCfgData() override { return new TestCfgRecord(m_category); }

private:
    unsigned long m_category;
};

class CfgMessages : public ::testing::Test {
protected:
    CfgMessages() {
        // Only categories 2 and 5 can be made, so the cases with category 9 or 0 have no creator
        // to turn to.
        factory.AddCreator(new TestCfgCreator(2));
        factory.AddCreator(new TestCfgCreator(5));
    }
    // Runs after the test body's locals are destroyed, so every message must have freed its
    // records by then.
    ~CfgMessages() override { EXPECT_EQ(TestCfgRecord::Alive, 0) << "every record is freed"; }

    // For example, Cfg(5, "x") gives <Cfg Category="5">x</Cfg>.
    static std::string Cfg(int category, const std::string& inside) {
        return "<Cfg Category=\"" + std::to_string(category) + "\">" + inside + "</Cfg>";
    }
    // The version argument is the whole attribute text, so passing "" leaves Configuration without
    // a Version attribute.
    static std::string Record(const std::string& value, const char* version = "Version=\"1\"") {
        return std::string("<XmlData><Configuration ") + version + "><Test Value=\"" + value +
               "\"/></Configuration></XmlData>";
    }

    CfgDataFactory factory;
};

TEST_F(CfgMessages, RecordsTravelInListOrderAsTheirFilesHoldThem) {
    ComMsgGetCfgReply reply;
    EXPECT_EQ(reply.MsgId, 0x20060001u);
    // Category 5 is pushed before 2, and the expected text keeps that list order rather than
    // sorting by category.
    reply.CfgDataList.push_back(new TestCfgRecord(5, "five"));
    reply.CfgDataList.push_back(new TestCfgRecord(2, "two"));
    reply.Result = 0;
    EXPECT_EQ(ProtocolContent(reply),
              "<GetCfgReply>" + Cfg(5, Record("five")) + Cfg(2, Record("two")) + "</GetCfgReply>");

    VeskTest::Bytes wire = VeskTest::HostOrderWire(reply);
    ComMsgGetCfgReply back;
    // The factory is what lets Unmarshal make records. The noFactory reply below reads the same
    // bytes, returns 0 and keeps an empty list.
    back.SetCfgDataFactory(&factory);
    ASSERT_EQ(back.Unmarshal(wire.data(), wire.size()), 0u);
    ASSERT_EQ(back.CfgDataList.size(), 2u);
    // The category and text both survive, and front() still holds category 5, so the read order
    // matches the written order.
    EXPECT_EQ(back.CfgDataList.front()->GetCategory(), 5u);
    EXPECT_EQ(static_cast<TestCfgRecord*>(back.CfgDataList.front())->Value, "five");
    EXPECT_EQ(static_cast<TestCfgRecord*>(back.CfgDataList.back())->Value, "two");

    ComMsgGetCfgReply noFactory;
    ASSERT_EQ(noFactory.Unmarshal(wire.data(), wire.size()), 0u);
    EXPECT_TRUE(noFactory.CfgDataList.empty());
}

TEST_F(CfgMessages, MalformedCfgElementsArePassedOverAndLaterOnesRead) {
    struct Case {
        std::string cfg;
        size_t records;
    };
    // After each case come an <Other/> element and a good category-5 record with the text "last".
    // records counts what the case itself adds, so the list must hold records + 1 entries ending
    // in "last", which shows reading goes on past the bad element.
    const Case cases[] = {
        {Cfg(2, Record("a")) + Cfg(2, Record("b")), 2},                      // same category twice: both kept
        {Cfg(2, Record("a", "Version=\"2\"")), 0},                           // other version
        {Cfg(2, Record("a", "")), 0},                                        // no version
        {Cfg(2, "<Configuration Version=\"1\"><Test/></Configuration>"), 0}, // no XmlData
        {Cfg(2, "<XmlData><Configuration Version=\"1\"/></XmlData>"), 0},    // no record: the made one is freed
        {Cfg(0, Record("a")), 0},                                            // category 0
        {Cfg(9, Record("a")), 0},                                            // no creator
        {"<Cfg>" + Record("a") + "</Cfg>", 0},                               // no category
        {"<Cfg Category=\"x\">" + Record("a") + "</Cfg>", 0},                // not a number
        {Cfg(5, "<XmlData><Other/><Configuration Version=\"1\"><Test/></Configuration></XmlData>"), 0},
        {Cfg(5, "<XmlData><Configuration Version=\"1\"><Other/></Configuration></XmlData>"), 1}, // read fails: kept
    };
    for (const Case& c : cases) {
        ComMsgSetCfg set;
        set.SetCfgDataFactory(&factory);
        EXPECT_EQ(ReadContent(set, "<SetCfg>" + c.cfg + "<Other/>" + Cfg(5, Record("last")) + "</SetCfg>"), 0u)
            << c.cfg;
        // For example, the duplicate-category case expects 3 entries: a, b and last.
        ASSERT_EQ(set.CfgDataList.size(), c.records + 1) << c.cfg;
        EXPECT_EQ(static_cast<TestCfgRecord*>(set.CfgDataList.back())->Value, "last");
    }
}

// The record that throws is freed and the body gets 1, while the record read before it stays in
// the list.
TEST_F(CfgMessages, RecordThatThrowsIsFreedAndTheBodyRefused) {
    ComMsgSetCfgImport import;
    import.SetCfgDataFactory(&factory);
    EXPECT_EQ(
        ReadContent(import, "<SetCfgImport>" + Cfg(2, Record("kept")) + Cfg(5, Record("throw")) + "</SetCfgImport>"),
        1u);
    EXPECT_EQ(import.CfgDataList.size(), 1u);
    // An import message refuses a body with another element name by returning 1.
    EXPECT_EQ(ReadContent(import, "<SetCfg/>"), 1u);
}

TEST_F(CfgMessages, EveryRecordListClassUsesItsOwnElement) {
    ComMsgSetCfg set;
    ComMsgGetCfgExportReply exportReply;
    ComMsgSetCfgImport import;
    EXPECT_EQ(set.MsgId, 0x10060002u);
    EXPECT_EQ(exportReply.MsgId, 0x20060003u);
    EXPECT_EQ(import.MsgId, 0x10060004u);
    EXPECT_EQ(ProtocolContent(set), "<SetCfg/>");
    EXPECT_EQ(ProtocolContent(exportReply), "<GetCfgExportReply/>");
    EXPECT_EQ(ProtocolContent(import), "<SetCfgImport/>");
    // These records, including two of category 5, are never written. They only have to be freed by
    // the message destructor for the fixture check to pass.
    set.CfgDataList.push_back(new TestCfgRecord(2));
    set.CfgDataList.push_back(new TestCfgRecord(5));
    set.CfgDataList.push_back(new TestCfgRecord(5));
}

TEST(ComMsgGetCfg, AllFormAndCategoriesAndContentKind) {
    ComMsgGetCfg get;
    EXPECT_EQ(get.MsgId, 0x10060001u);
    // With All set, only AllCfgCategories is written and the categories are dropped, so the round
    // trip returns an empty set. ReqMsgContent 0 is written as XML.
    get.All = 1;
    get.Categories = {5, 2};
    EXPECT_EQ(ProtocolContent(get), "<GetCfg ReqMsgContent=\"XML\"><AllCfgCategories/></GetCfg>");
    auto back = VeskTest::RoundTrip(get);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->All, 1);
    EXPECT_TRUE(back->Categories.empty());

    get.All = 0;
    // With ReqMsgContent 1 the text is Binary. The categories come out ascending (2 then 5)
    // because they are held in a std::set.
    get.ReqMsgContent = 1;
    EXPECT_EQ(ProtocolContent(get),
              "<GetCfg ReqMsgContent=\"Binary\"><Cfg Category=\"2\"/><Cfg Category=\"5\"/></GetCfg>");
    back = VeskTest::RoundTrip(get);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ReqMsgContent, 1);
    EXPECT_EQ(back->Categories, (std::set<unsigned long>{2, 5}));

    ComMsgGetCfg read;
    // Reading stops taking categories at AllCfgCategories, so 3 is kept and 4, which comes after
    // it, is not.
    EXPECT_EQ(ReadContent(read, "<GetCfg><Cfg Category=\"3\"/><AllCfgCategories/><Cfg Category=\"4\"/></GetCfg>"), 0u);
    EXPECT_EQ(read.All, 1);
    EXPECT_EQ(read.Categories, (std::set<unsigned long>{3}));

    ComMsgGetCfg numbers;
    // Category 0, the non-number x and a Cfg without a category are all dropped. The duplicate 5
    // collapses in the set, leaving {2, 5}.
    EXPECT_EQ(ReadContent(numbers, "<GetCfg><Cfg Category=\"5\"/><Cfg Category=\"0\"/><Cfg Category=\"x\"/><Cfg/>"
                                   "<Cfg Category=\"2\"/><Cfg Category=\"5\"/></GetCfg>"),
              0u);
    EXPECT_EQ(numbers.Categories, (std::set<unsigned long>{2, 5}));
}

TEST(ComMsgGetCfg, OnlyTheExactWordBinaryMeansBinary) {
    // Only the exact text Binary gives 1. A different case or an empty value gives 0, and the
    // starting value 7 shows the attribute always overwrites the field when present.
    const std::pair<const char*, int> cases[] = {{"Binary", 1}, {"XML", 0}, {"binary", 0}, {"", 0}};
    for (const auto& [text, expected] : cases) {
        ComMsgGetCfg get;
        get.ReqMsgContent = 7;
        EXPECT_EQ(ReadContent(get, std::string("<GetCfg ReqMsgContent=\"") + text + "\"/>"), 0u);
        EXPECT_EQ(get.ReqMsgContent, expected) << text;
    }
    ComMsgGetCfg kept;
    kept.ReqMsgContent = 7;
    EXPECT_EQ(ReadContent(kept, "<GetCfg/>"), 0u);
    EXPECT_EQ(kept.ReqMsgContent, 7) << "without the attribute the field stays";
    // A GetCfg message refuses a GetCfgExport body by returning 1.
    EXPECT_EQ(ReadContent(kept, "<GetCfgExport/>"), 1u);
}

TEST(ComMsgGetCfgExport, CategoriesOnly) {
    ComMsgGetCfgExport request;
    EXPECT_EQ(request.MsgId, 0x10060003u);
    request.Categories = {5, 2};
    EXPECT_EQ(ProtocolContent(request), "<GetCfgExport><Cfg Category=\"2\"/><Cfg Category=\"5\"/></GetCfgExport>");
    ComMsgGetCfgExport read;
    // Unlike GetCfg, this message passes over AllCfgCategories and still reads the Cfg element
    // after it.
    EXPECT_EQ(ReadContent(read, "<GetCfgExport><AllCfgCategories/><Cfg Category=\"9\"/></GetCfgExport>"), 0u);
    EXPECT_EQ(read.Categories, (std::set<unsigned long>{9})) << "no all form here";
}

TEST(CfgHeaderOnly, MessagesAreTheHeaderAlone) {
    const std::pair<unsigned int, VeskTest::Bytes> cases[] = {
        {0x20060002, VeskTest::MarshalToBytes(ComMsgSetCfgReply())},
        {0x20060004, VeskTest::MarshalToBytes(ComMsgSetCfgImportReply())},
        {0x10060005, VeskTest::MarshalToBytes(ComMsgSetCfgEnter())},
        {0x20060005, VeskTest::MarshalToBytes(ComMsgSetCfgEnterReply())},
        {0x10060006, VeskTest::MarshalToBytes(ComMsgSetCfgLeave())},
        {0x20060006, VeskTest::MarshalToBytes(ComMsgSetCfgLeaveReply())},
        {0x30060007, VeskTest::MarshalToBytes(ComMsgSetCfgForcelyLeavePost())},
    };
    for (const auto& [id, wire] : cases) {
        // Every message in the table marshals to 24 bytes, with no body after the header.
        ASSERT_EQ(wire.size(), 24u) << std::hex << id;
        // Bytes 8 to 11 hold the message id, most significant byte first.
        EXPECT_EQ((wire[8] << 24) | (wire[9] << 16) | (wire[10] << 8) | wire[11], static_cast<int>(id));
    }
}

} // namespace
