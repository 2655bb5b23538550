/*
 * Tests the writer's exact output bytes for every value form, and its state rules: writes fail
 * outside an open document, after an unknown encoding, or for text the locale cannot convert. It
 * also covers Save, conversion into another encoding, and number text under a decimal-comma
 * locale. Each fixture test uses a fresh writer under the C.UTF-8 locale, and reads output through
 * Bytes. Several tests load the output back with XmlReader to check that it parses and that the
 * numbers come back equal.
 */
#include "Bases/XmlWriter.h"
#include "Bases/Bases.h"
#include "Bases/XmlReader.h"

#include "GeneratedLocale.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>

namespace {

// Every utf-8 document starts with this declaration and its line break, so expected texts are
// built on it.
const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// GetXmlBuffer sets len; with no buffer this returns an empty string rather than building one from
// a null pointer.
std::string Bytes(Vesk::XmlWriter& writer) {
    unsigned long len = 0;
    const char* bytes = writer.GetXmlBuffer(len);
    return bytes ? std::string(bytes, len) : std::string();
}

// Tests that convert text beyond ASCII first assert m_locale.ok(), since the writer converts text
// from the locale in force.
class XmlWriterTest : public testing::Test {
protected:
    ScopedCLocale m_locale{"C.UTF-8"};
    Vesk::XmlWriter m_writer;
};

} // namespace

// The expected text is compared byte for byte, so any change to number format, escaping or element
// form breaks this test. Doubles take six decimals, so 1.5 becomes 1.500000.
TEST_F(XmlWriterTest, EveryValueFormHasItsText) {
    ASSERT_TRUE(m_locale.ok());
    Vesk::Guid id;
    ASSERT_TRUE(id.FromString("00112233-4455-6677-8899-aabbccddeeff"));

    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    ASSERT_TRUE(m_writer.BeginElement("Vesk"));
    EXPECT_TRUE(m_writer.WriteAttribute("Int", -42));
    EXPECT_TRUE(m_writer.WriteAttribute("UInt", 4294967295u));
    EXPECT_TRUE(m_writer.WriteAttribute("ULong", 0x1234567880000000UL));
    EXPECT_TRUE(m_writer.WriteAttribute("LongLong", LLONG_MIN));
    EXPECT_TRUE(m_writer.WriteAttribute("ULongLong", ULLONG_MAX));
    EXPECT_TRUE(m_writer.WriteAttribute("Double", 1.5));
    EXPECT_TRUE(m_writer.WriteAttribute("Id", id, 1));
    EXPECT_TRUE(m_writer.WriteAttribute("Nil", Vesk::GuidNone, 1));
    // In an attribute value, <, &, " and > are all escaped, as the expected Text attribute shows.
    EXPECT_TRUE(m_writer.WriteAttribute("Text", std::string("a<b & \"c\">")));
    ASSERT_TRUE(m_writer.BeginElement("Values"));
    EXPECT_TRUE(m_writer.WriteElementEntity("Int", INT_MIN));
    EXPECT_TRUE(m_writer.WriteElementEntity("UInt", 2147483648u));
    EXPECT_TRUE(m_writer.WriteElementEntity("ULong", 7UL));
    EXPECT_TRUE(m_writer.WriteElementEntity("LongLong", -1LL));
    EXPECT_TRUE(m_writer.WriteElementEntity("ULongLong", 10000000000ULL));
    EXPECT_TRUE(m_writer.WriteElementEntity("Double", -0.125));
    EXPECT_TRUE(m_writer.WriteElementEntity("Id", id, 0));
    EXPECT_TRUE(m_writer.WriteElementEntity("Nil", Vesk::GuidNone, 1));
    EXPECT_TRUE(m_writer.WriteElementEntity("Text", std::string("x < y & z")));
    // An empty text still writes a start and an end tag, <Empty></Empty>, unlike the <a/> of an
    // element closed with no content.
    EXPECT_TRUE(m_writer.WriteElementEntity("Empty", std::string()));
    ASSERT_TRUE(m_writer.BeginElement("Mixed"));
    // Pieces of one text are joined with nothing between them, so "a", 3 and 0.25 run together as
    // a3...0.250000 inside Mixed.
    EXPECT_TRUE(m_writer.WriteEntity(std::string("a")));
    EXPECT_TRUE(m_writer.WriteEntity(3));
    EXPECT_TRUE(m_writer.WriteEntity(4294967294u));
    EXPECT_TRUE(m_writer.WriteEntity(5LL));
    EXPECT_TRUE(m_writer.WriteEntity(6ULL));
    EXPECT_TRUE(m_writer.WriteEntity(7UL));
    EXPECT_TRUE(m_writer.WriteEntity(0.25));
    EXPECT_TRUE(m_writer.WriteEntity(id, 1));
    EXPECT_TRUE(m_writer.EndElement());
    EXPECT_TRUE(m_writer.WriteElement("Plain", "p&q"));
    EXPECT_TRUE(m_writer.WriteComment(" note "));
    // Left open: EndDocument closes Values and Vesk.
    ASSERT_TRUE(m_writer.EndDocument());

    const std::string expected =
        std::string(Declaration) +
        "<Vesk Int=\"-42\" UInt=\"-1\" ULong=\"-2147483648\" LongLong=\"-9223372036854775808\" "
        "ULongLong=\"18446744073709551615\" Double=\"1.500000\" Id=\"00112233-4455-6677-8899-aabbccddeeff\" Nil=\"\" "
        "Text=\"a&lt;b &amp; &quot;c&quot;&gt;\">"
        "<Values><Int>-2147483648</Int><UInt>-2147483648</UInt><ULong>7</ULong><LongLong>-1</LongLong>"
        "<ULongLong>10000000000</ULongLong><Double>-0.125000</Double>"
        "<Id>0112233-4455-6677-8899-aabbccddeef</Id><Nil></Nil><Text>x &lt; y &amp; z</Text><Empty></Empty>"
        "<Mixed>a3-25670.25000000112233-4455-6677-8899-aabbccddeeff</Mixed><Plain>p&amp;q</Plain>"
        "<!-- note --></Values></Vesk>\n";
    EXPECT_EQ(expected, Bytes(m_writer));
}

// DBL_MAX printed with six decimals has 309 integer digits, then a point and 6 decimals: 309 + 7 =
// 316 characters. The check proves that no fixed-size buffer cut the number short.
TEST_F(XmlWriterTest, HugeDoublesAreWrittenWhole) {
    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    ASSERT_TRUE(m_writer.BeginElement("Vesk"));
    ASSERT_TRUE(m_writer.WriteAttribute("Max", 1.7976931348623157e308));
    ASSERT_TRUE(m_writer.WriteAttribute("Min", -1e300));
    ASSERT_TRUE(m_writer.EndDocument());
    const std::string text = Bytes(m_writer);

    Vesk::XmlReader reader;
    ASSERT_TRUE(reader.Load(text.data(), text.size()));
    Vesk::XmlReader::Attribute* a = reader.GetFirstAttribute(reader.GetRootElement());
    std::string name;
    std::string value;
    ASSERT_TRUE(reader.GetAttribute(a, name, value));
    EXPECT_EQ(309u + 7u, value.size());
    double number = 0;
    ASSERT_TRUE(reader.GetAttribute(a, name, number));
    // The text of DBL_MAX parses back to exactly the same double, and so does -1e300 for the
    // second attribute.
    EXPECT_EQ(1.7976931348623157e308, number);
    ASSERT_TRUE(reader.GetAttribute(reader.NextAttribute(a), name, number));
    EXPECT_EQ(-1e300, number);
}

// With no document begun, every call fails, and GetXmlBuffer returns null and sets len to 0 (the
// 99 proves it was written).
TEST_F(XmlWriterTest, WritesOutsideAnOpenDocumentFail) {
    EXPECT_FALSE(m_writer.BeginElement("a"));
    EXPECT_FALSE(m_writer.WriteAttribute("a", 1));
    EXPECT_FALSE(m_writer.WriteEntity(std::string("x")));
    EXPECT_FALSE(m_writer.WriteElement("a", "b"));
    EXPECT_FALSE(m_writer.WriteElementEntity("a", 1.0));
    EXPECT_FALSE(m_writer.WriteComment("c"));
    EXPECT_FALSE(m_writer.EndElement());
    EXPECT_FALSE(m_writer.EndDocument());
    unsigned long len = 99;
    EXPECT_EQ(nullptr, m_writer.GetXmlBuffer(len));
    EXPECT_EQ(0u, len);

    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    // A second BeginDocument while one is open fails and leaves the first document going.
    EXPECT_FALSE(m_writer.BeginDocument("utf-8"));
    ASSERT_TRUE(m_writer.WriteElementEntity("First", 1));
    ASSERT_TRUE(m_writer.EndDocument());
    const std::string first = Bytes(m_writer);
    EXPECT_EQ(std::string(Declaration) + "<First>1</First>\n", first);
    // After EndDocument the bytes are final: late writes fail and the buffer stays identical.
    EXPECT_FALSE(m_writer.BeginElement("Late"));
    EXPECT_FALSE(m_writer.WriteAttribute("Late", 1));
    EXPECT_FALSE(m_writer.EndDocument());
    EXPECT_EQ(first, Bytes(m_writer));

    // A new document frees the old bytes.
    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    ASSERT_TRUE(m_writer.WriteElementEntity("Second", 2));
    ASSERT_TRUE(m_writer.EndDocument());
    EXPECT_EQ(std::string(Declaration) + "<Second>2</Second>\n", Bytes(m_writer));

    // Close drops the buffer, so there is nothing for Save to write and it fails.
    m_writer.Close();
    EXPECT_EQ(nullptr, m_writer.GetXmlBuffer(len));
    EXPECT_EQ(0u, len);
    EXPECT_FALSE(m_writer.Save("/tmp/never-written.xml"));
}

// A failed BeginDocument leaves no document and no buffer, but the writer can still begin one with
// a known encoding.
TEST_F(XmlWriterTest, UnknownEncodingLeavesTheWriterIdle) {
    EXPECT_FALSE(m_writer.BeginDocument("no-such-encoding"));
    unsigned long len = 99;
    EXPECT_EQ(nullptr, m_writer.GetXmlBuffer(len));
    EXPECT_EQ(0u, len);
    EXPECT_FALSE(m_writer.BeginElement("a"));
    EXPECT_TRUE(m_writer.BeginDocument("utf-8"));
}

// An EndElement with nothing open fails without closing the document; the later a element still
// closes normally into <a/>.
TEST_F(XmlWriterTest, UnmatchedEndElementFailsAndTheDocumentGoesOn) {
    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    EXPECT_FALSE(m_writer.EndElement());
    ASSERT_TRUE(m_writer.BeginElement("a"));
    EXPECT_TRUE(m_writer.EndElement());
    EXPECT_FALSE(m_writer.EndElement());
    ASSERT_TRUE(m_writer.EndDocument());
    EXPECT_EQ(std::string(Declaration) + "<a/>\n", Bytes(m_writer));
}

// Under the "C" locale the bytes of é cannot be converted. Each such write fails alone, and the
// open element a still takes the later attribute c.
TEST_F(XmlWriterTest, TextTheLocaleCannotHoldFailsThatWriteOnly) {
    ScopedCLocale ascii("C");
    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    ASSERT_TRUE(m_writer.BeginElement("a"));
    EXPECT_FALSE(m_writer.WriteAttribute("b", std::string("\xc3\xa9")));
    EXPECT_FALSE(m_writer.BeginElement("\xc3\xa9"));
    EXPECT_TRUE(m_writer.WriteAttribute("c", 1));
    ASSERT_TRUE(m_writer.EndDocument());
    EXPECT_EQ(std::string(Declaration) + "<a c=\"1\"/>\n", Bytes(m_writer));
    // The document lacks what was not written.
    EXPECT_FALSE(m_writer.LoadsBack());
}

// é arrives as the UTF-8 bytes C3 A9 and must come out as the single Latin-1 byte E9; two bytes
// would mean it was encoded twice.
TEST_F(XmlWriterTest, OtherEncodingsAreEncodedOnce) {
    ASSERT_TRUE(m_locale.ok());
    ASSERT_TRUE(m_writer.BeginDocument("ISO-8859-1"));
    ASSERT_TRUE(m_writer.WriteElementEntity("Name", std::string("caf\xc3\xa9")));
    ASSERT_TRUE(m_writer.EndDocument());
    const std::string text = Bytes(m_writer);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Name>caf\xe9</Name>\n", text);

    // The reader takes only the encodings of engine documents.
    Vesk::XmlReader reader;
    EXPECT_FALSE(reader.Load(text.data(), text.size()));
}

// The file is filled first with longer content, so an exact match proves Save truncates rather
// than overwrites in place.
TEST_F(XmlWriterTest, SaveWritesTheBytesToAFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(m_writer.BeginDocument("utf-8"));
    ASSERT_TRUE(m_writer.WriteElementEntity("Saved", std::string("yes")));
    ASSERT_TRUE(m_writer.EndDocument());
    const std::string path = dir.file("saved.xml");
    {
        std::ofstream old(path);
        old << "older and longer content that must be truncated";
    }
    ASSERT_TRUE(m_writer.Save(path));
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Bytes(m_writer), saved);
    // Saving into a directory that does not exist fails.
    EXPECT_FALSE(m_writer.Save(dir.file("missing/saved.xml")));

    Vesk::XmlReader reader;
    ASSERT_TRUE(reader.Load(path));
    std::string name;
    ASSERT_TRUE(reader.GetElement(reader.GetRootElement(), name));
    EXPECT_EQ("Saved", name);
    Vesk::XmlReader missing;
    EXPECT_FALSE(missing.Load(dir.file("missing.xml")));
}

// Numbers must not follow a decimal-comma locale: 1.5 written as "1,500000"
// would corrupt every document.
TEST(XmlNumbers, SameTextUnderACommaLocale) {
    // The comma locale is generated on demand; where it cannot be made, the test is skipped rather
    // than failed.
    GeneratedLocale german("de_DE", "UTF-8", "de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << german.why();
    // LC_ALL is saved so it can be put back once the test ends.
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", german.name().c_str(), 1);
    ScopedCLocale restore("C");
    // BasesInit runs with LC_ALL set to the German locale, and the check after it proves the
    // global C++ locale took that name.
    Vesk::BasesInit();
    ASSERT_EQ(german.name(), std::locale().name());
    // The probe confirms that printf-style formatting now writes a comma, so matching points below
    // really come from the writer.
    char probe[32];
    std::snprintf(probe, sizeof(probe), "%f", 1.5);
    ASSERT_STREQ("1,500000", probe) << "the comma locale is not in force";

    Vesk::XmlWriter writer;
    ASSERT_TRUE(writer.BeginDocument("utf-8"));
    ASSERT_TRUE(writer.BeginElement("Vesk"));
    EXPECT_TRUE(writer.WriteAttribute("Double", 1.5));
    EXPECT_TRUE(writer.WriteAttribute("Big", 1234567.25));
    EXPECT_TRUE(writer.WriteElementEntity("Value", -2.75));
    ASSERT_TRUE(writer.EndDocument());
    const std::string text = Bytes(writer);
    // Even in this locale every double keeps a point and six decimals.
    EXPECT_EQ(std::string(Declaration) +
                  "<Vesk Double=\"1.500000\" Big=\"1234567.250000\"><Value>-2.750000</Value></Vesk>\n",
              text);

    // The reader parses the point form back to the exact doubles under the same comma locale.
    Vesk::XmlReader reader;
    ASSERT_TRUE(reader.Load(text.data(), text.size()));
    Vesk::XmlReader::Attribute* a = reader.GetFirstAttribute(reader.GetRootElement());
    std::string name;
    double value = 0;
    ASSERT_TRUE(reader.GetAttribute(a, name, value));
    EXPECT_EQ(1.5, value);
    ASSERT_TRUE(reader.GetAttribute(reader.NextAttribute(a), name, value));
    EXPECT_EQ(1234567.25, value);

    // The global C++ locale goes back to classic and LC_ALL to its saved value or to unset, so
    // later tests do not inherit the comma locale.
    std::locale::global(std::locale::classic());
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
