#include "Platform/Configuration/CfgData.h"

#include "Bases/XmlReader.h"

#include "tests/Bases/TempDir.h"
#include "tests/Bases/TestSupport.h"
#include "tests/Platform/Configuration/CfgSampleData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <ostream>
#include <string>

#include <signal.h>
#include <sys/resource.h>

namespace {

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

CfgSampleData TwoItems() {
    CfgSampleData data;
    CfgSampleData::Item first;
    first.Id.FromString("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f");
    first.Name = "Front door";
    first.Count = 3;
    CfgSampleData::Item second;
    second.Id.FromString("00112233-4455-4677-8899-aabbccddeeff");
    second.Name = "Yard & <gate>";
    second.Count = 2000000000ul;
    data.Items = {first, second};
    return data;
}

int LoadText(CfgSampleData& data, const std::string& text) {
    std::string copy = text;
    return data.Load(reinterpret_cast<unsigned char*>(copy.data()), static_cast<unsigned long>(copy.size()));
}

} // namespace

TEST(CfgDataTest, FileNamedAfterTheRecordRoundTrips) {
    TempDir dir;
    CfgSampleData saved = TwoItems();
    std::string name;
    saved.GetFileName(name);
    ASSERT_EQ(saved.Save(dir / name), 0);

    const std::string text = ReadFile(dir / "CfgSampleData.xml");
    EXPECT_NE(text.find("encoding=\"utf-8\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Vesk><Configuration Version=\"1\"><SampleList>"), std::string::npos) << text;

    CfgSampleData loaded;
    loaded.InitFactoryDefault(); // Load starts from a cleared record
    ASSERT_EQ(loaded.Load(dir / name), 0);
    EXPECT_NE(loaded.Test(saved), 0);
    EXPECT_EQ(loaded.GetCategory(), CfgSampleData::Category);
}

TEST(CfgDataTest, BytesRoundTrip) {
    CfgSampleData saved = TwoItems();
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(saved.Save(bytes, length), 0);
    std::unique_ptr<unsigned char[]> owned(bytes);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GT(length, 0u);

    CfgSampleData loaded;
    ASSERT_EQ(loaded.Load(bytes, length), 0);
    EXPECT_NE(loaded.Test(saved), 0);
}

TEST(CfgDataTest, FailedSavesReportFailureAndKeepWhatWasThere) {
    TempDir dir;
    CfgSampleData data = TwoItems();
    EXPECT_EQ(data.Save(dir / "missing/CfgSampleData.xml"), 1);

    const std::string path = dir / "CfgSampleData.xml";
    WriteFile(path, "earlier");
    data.FailWrite = true;
    EXPECT_EQ(data.Save(path), 1);
    EXPECT_EQ(ReadFile(path), "earlier");

    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(data.Save(bytes, length), 1);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);
}

// Files may grow only to a set size while it lives, as if the disk filled up; writes beyond it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_previousHandler);
    }
    bool IsSet() const { return m_set; }

private:
    rlimit m_previous{};
    sighandler_t m_previousHandler;
    bool m_set = false;
};

TEST(CfgDataTest, SaveThatFailsPartWayLeavesThePreviousFileWhole) {
    TempDir dir;
    const std::string path = dir / "CfgSampleData.xml";
    ASSERT_EQ(TwoItems().Save(path), 0);
    const std::string previous = ReadFile(path);

    CfgSampleData bigger;
    bigger.Items.assign(200, TwoItems().Items.front());
    {
        FileSizeLimit limit(previous.size() + 100);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_EQ(bigger.Save(path), 1);
    }
    EXPECT_EQ(ReadFile(path), previous);
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // Without the limit the whole new document replaces the old one.
    ASSERT_EQ(bigger.Save(path), 0);
    CfgSampleData loaded;
    ASSERT_EQ(loaded.Load(path), 0);
    EXPECT_NE(loaded.Test(bigger), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(CfgDataTest, UnreadableSourcesFailAndLeaveTheRecordCleared) {
    TempDir dir;
    CfgSampleData data = TwoItems();
    EXPECT_EQ(data.Load(dir / "absent.xml"), 1);
    EXPECT_TRUE(data.Items.empty());

    data = TwoItems();
    EXPECT_EQ(data.Load(nullptr, 0), 1);
    EXPECT_TRUE(data.Items.empty());

    // Neither a folder nor a device that never ends is read.
    for (const std::string& path : {dir.Path(), std::string("/dev/zero")}) {
        data = TwoItems();
        EXPECT_EQ(data.Load(path), 1) << path;
        EXPECT_TRUE(data.Items.empty()) << path;
    }
}

// A configuration file larger than the largest document is not read: its size is looked at first. (Where the
// bound lies to the byte, the reader's own tests show.)
TEST(CfgDataTest, FilesBeyondTheLargestDocumentAreNotRead) {
    TempDir dir;
    const std::string path = dir / "CfgSampleData.xml";
    ASSERT_EQ(TwoItems().Save(path), 0);
    CfgSampleData loaded;
    ASSERT_EQ(loaded.Load(path), 0);
    const size_t saved = ReadFile(path).size();
    std::ofstream(path, std::ios::binary | std::ios::app)
        << std::string(Vesk::XmlReader::LargestDocument + 1 - saved, ' ');
    EXPECT_EQ(loaded.Load(path), 1);
    EXPECT_TRUE(loaded.Items.empty());
}

struct DocumentCase {
    const char* label;
    const char* text; // after the declaration
    int result;
    size_t items; // what the record holds afterwards
};

void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.label;
}

class CfgDataDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(CfgDataDocumentTest, LoadsOnlyTheConfigurationForm) {
    const DocumentCase& c = GetParam();
    CfgSampleData data = TwoItems();
    EXPECT_EQ(LoadText(data, std::string(Declaration) + c.text), c.result);
    EXPECT_EQ(data.Items.size(), c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, CfgDataDocumentTest,
    ::testing::Values(
        DocumentCase{"Version1",
                     "<Vesk><Configuration Version=\"1\"><SampleList><Sample Name=\"a\"/></SampleList>"
                     "</Configuration></Vesk>",
                     0, 1},
        DocumentCase{"NoVersion",
                     "<Vesk><Configuration><SampleList><Sample/><Sample/></SampleList></Configuration></Vesk>", 0, 2},
        DocumentCase{"Version2", "<Vesk><Configuration Version=\"2\"><SampleList/></Configuration></Vesk>", 1, 0},
        DocumentCase{"VersionWithSpace", "<Vesk><Configuration Version=\"1 \"><SampleList/></Configuration></Vesk>", 1,
                     0},
        DocumentCase{"ForeignAttribute",
                     "<Vesk><Configuration Version=\"1\" Kind=\"x\"><SampleList/></Configuration></Vesk>", 1, 0},
        DocumentCase{"ForeignAttributeFirst",
                     "<Vesk><Configuration Kind=\"x\" Version=\"1\"><SampleList/></Configuration></Vesk>", 1, 0},
        DocumentCase{"ForeignRoot", "<Other><Configuration Version=\"1\"><SampleList/></Configuration></Other>", 1, 0},
        DocumentCase{"ProtocolInsteadOfConfiguration", "<Vesk><Protocol Version=\"1\"><SampleList/></Protocol></Vesk>",
                     1, 0},
        DocumentCase{"NoRecordElement", "<Vesk><Configuration Version=\"1\">text</Configuration></Vesk>", 1, 0},
        DocumentCase{"OtherRecordElement", "<Vesk><Configuration Version=\"1\"><VideoInList/></Configuration></Vesk>",
                     1, 0},
        DocumentCase{"Malformed", "<Vesk><Configuration Version=\"1\"><SampleList></Configuration></Vesk>", 1, 0},
        // The identifier parser throws on the second item; the load fails with what was read before it.
        DocumentCase{"MalformedIdentifier",
                     "<Vesk><Configuration Version=\"1\"><SampleList>"
                     "<Sample Id=\"6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f\"/><Sample Id=\"6f1c2d3e-zz\"/>"
                     "</SampleList></Configuration></Vesk>",
                     1, 1}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.label); });

TEST(CfgDataTest, MalformedIdentifierInAFileFailsTheLoad) {
    TempDir dir;
    WriteFile(dir / "CfgSampleData.xml",
              std::string(Declaration) +
                  "<Vesk><Configuration Version=\"1\"><SampleList><Sample Id=\"{not-an-id}\" Name=\"a\"/>"
                  "</SampleList></Configuration></Vesk>");
    CfgSampleData data;
    EXPECT_EQ(data.Load(dir / "CfgSampleData.xml"), 1);
}

// A document holding a text that the locale cannot hold, read by a process in the C locale: the load fails and the
// record stays as it was, whether the text stands in the record's content (which the record's own reading passes
// over) or on the Configuration element. The locale is set in a child process, where no other thread sees it.
TEST(CfgDataTest, ATextTheLocaleCannotHoldFailsTheLoadAndKeepsTheRecord) {
    const std::string cafe = "Caf\xc3\xa9";
    const struct {
        const char* label;
        std::string text;
        // Under a UTF-8 locale: the result and the items read.
        int utf8Result;
        size_t utf8Items;
    } cases[] = {
        {"item name",
         "<Vesk><Configuration Version=\"1\"><SampleList><Sample Name=\"" + cafe +
             "\" Count=\"4\"/></SampleList></Configuration></Vesk>",
         0, 1},
        {"attribute of Configuration",
         "<Vesk><Configuration Version=\"1\" " + cafe +
             "=\"x\"><SampleList><Sample Name=\"a\"/></SampleList>"
             "</Configuration></Vesk>",
         1, 0},
    };
    for (const auto& c : cases) {
        for (const char* locale : {"C.UTF-8", "C"}) {
            const bool utf8 = std::string(locale) == "C.UTF-8";
            VeskTest::ChildProcess child([&] {
                std::locale::global(std::locale(locale));
                CfgSampleData data = TwoItems();
                const int result = LoadText(data, std::string(Declaration) + c.text);
                if (utf8)
                    return result == c.utf8Result && data.Items.size() == c.utf8Items ? 0 : 1;
                return result == 1 && data.Test(TwoItems()) ? 0 : 1;
            });
            EXPECT_EQ(child.Wait(), 0) << c.label << " in " << locale;
        }
    }
}
