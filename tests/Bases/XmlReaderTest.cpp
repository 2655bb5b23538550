/*
 * Google Test cases for Vesk::XmlReader, often fed with Vesk::XmlWriter output, covering loading
 * from memory and from files, walking elements and attributes, reading values as text, numbers and
 * Guids, and refusing malformed, cut or document-type-bearing input. A reader holds one document
 * at a time, so each test either closes the fixture's reader before the next Load or builds a
 * fresh reader for each input. Names and texts pass through the current C locale, so the fixture
 * pins C.UTF-8, while the XmlCharacterSets tests set their own locale to show how unconvertible
 * text makes getters fail and marks the document.
 */
#include "Bases/XmlReader.h"
#include "Bases/XmlWriter.h"

#include "GeneratedLocale.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Element = Vesk::XmlReader::Element;
using Attribute = Vesk::XmlReader::Attribute;

// Every in-memory document needs this declaration, since a document without an encoding is refused
// (see DocumentsMustDeclareTheirEncoding).
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// Two distinct identifiers; the second also serves as a sentinel that a read which must not write
// its target leaves in place.
const char* const IdText = "00112233-4455-6677-8899-aabbccddeeff";
const char* const OtherIdText = "ffeeddcc-bbaa-9988-7766-554433221100";
// "Größe" and "Straße €" in UTF-8.
const std::string NonAsciiName = "Gr\xc3\xb6\xc3\x9f"
                                 "e";
const std::string NonAsciiValue = "Stra\xc3\x9f"
                                  "e \xe2\x82\xac";

// Parses the text with Guid's own FromString after Clear, so expected values are parsed rather
// than spelled out by hand.
Vesk::Guid GuidOf(const char* text) {
    Vesk::Guid g;
    g.Clear();
    g.FromString(text);
    return g;
}

// Fixture giving each test one reader under a UTF-8 C locale.
class XmlReaderTest : public testing::Test {
protected:
    // Stops the test if the locale could not be set, since every UTF-8 name and value comparison
    // below depends on it.
    void SetUp() override { ASSERT_TRUE(m_locale.ok()); }

    // Passes the string's bytes and full length, so texts with embedded NUL bytes keep their whole
    // size.
    bool Load(const std::string& text) { return m_reader.Load(text.data(), text.size()); }

    // The first attribute of the root element.
    Attribute* RootAttribute() { return m_reader.GetFirstAttribute(m_reader.GetRootElement()); }

    // Declared before m_reader, so the locale is in place before the reader is built and, members
    // being destroyed in reverse order, still in place while it is destroyed.
    ScopedCLocale m_locale{"C.UTF-8"};
    Vesk::XmlReader m_reader;
};

// Visits everything a caller can ask for; nothing may crash or leak.
void WalkAll(Vesk::XmlReader& reader, Element* element, int depth) {
    // One name buffer serves every getter; only the returned pointers drive the walk, so a getter
    // that fails and leaves name unchanged cannot change which node comes next.
    std::string name;
    // depth caps recursion at 64 levels: at that depth the loop condition fails at once, so even a
    // deeply nested damaged document ends.
    for (Element* e = element; e && depth < 64; e = reader.NextElement(e, &name)) {
        std::string text;
        // Results are ignored on purpose; what matters is that each getter returns without
        // crashing.
        reader.GetElement(e, text);
        reader.GetEntity(e, text);
        for (Attribute* a = reader.GetFirstAttribute(e); a; a = reader.NextAttribute(a)) {
            std::string value;
            unsigned char u8 = 0;
            unsigned int u32 = 0;
            unsigned long u64 = 0;
            double number = 0;
            // Every attribute is read as every type whatever it holds, to drive each conversion
            // over arbitrary text.
            Vesk::Guid id = Vesk::GuidNone;
            reader.GetAttribute(a, name, value);
            reader.GetAttribute(a, name, u8);
            reader.GetAttribute(a, name, u32);
            reader.GetAttribute(a, name, u64);
            reader.GetAttribute(a, name, number);
            // A malformed identifier makes the Guid getter throw std::runtime_error (see
            // IdentifierAttributes), which is expected here and swallowed.
            try {
                reader.GetAttribute(a, name, id);
            } catch (const std::runtime_error&) {
            }
        }
        // Recurses into the children with depth + 1; a null child makes the inner loop end at
        // once.
        WalkAll(reader, reader.ChildElement(e, &name), depth + 1);
    }
}

} // namespace

// Writes one attribute or element of each value form, reads them back in the order written, and
// checks where the read form differs from the written one.
TEST_F(XmlReaderTest, RoundTripOfEveryValueForm) {
    const Vesk::Guid id = GuidOf(IdText);
    Vesk::XmlWriter writer;
    ASSERT_TRUE(writer.BeginDocument("utf-8"));
    ASSERT_TRUE(writer.BeginElement("Vesk"));
    ASSERT_TRUE(writer.WriteAttribute("Int", -42));
    ASSERT_TRUE(writer.WriteAttribute("UInt", 4294967295u));
    ASSERT_TRUE(writer.WriteAttribute("UChar", 200u));
    ASSERT_TRUE(writer.WriteAttribute("ULong", 2147483647UL));
    ASSERT_TRUE(writer.WriteAttribute("LongLong", LLONG_MIN));
    ASSERT_TRUE(writer.WriteAttribute("ULongLong", ULLONG_MAX));
    ASSERT_TRUE(writer.WriteAttribute("Double", 1.5));
    ASSERT_TRUE(writer.WriteAttribute("Id", id, 1));
    ASSERT_TRUE(writer.WriteAttribute("Nil", Vesk::GuidNone, 1));
    // Quotes, apostrophes, angle brackets and ampersands must be escaped by the writer and
    // unescaped by the reader to come back unchanged.
    ASSERT_TRUE(writer.WriteAttribute("Text", std::string("a<b & \"c\" > 'd'")));
    ASSERT_TRUE(writer.WriteAttribute(NonAsciiName, NonAsciiValue));
    // The comment between the attributes and the child elements must be stepped over by
    // ChildElement below.
    ASSERT_TRUE(writer.WriteComment("between"));
    ASSERT_TRUE(writer.WriteElementEntity(NonAsciiName, NonAsciiValue));
    ASSERT_TRUE(writer.WriteElementEntity("UInt", 4294967295u));
    ASSERT_TRUE(writer.WriteElementEntity("Double", -0.125));
    ASSERT_TRUE(writer.WriteElementEntity("Id", id, 1));
    ASSERT_TRUE(writer.WriteElementEntity("Text", std::string(" x < y & z ")));
    ASSERT_TRUE(writer.WriteElementEntity("Empty", std::string()));
    ASSERT_TRUE(writer.EndDocument());
    unsigned long len = 0;
    // GetXmlBuffer reports the byte count through len; the buffer is read while writer is still
    // alive.
    const char* bytes = writer.GetXmlBuffer(len);
    ASSERT_NE(nullptr, bytes);

    ASSERT_TRUE(m_reader.Load(bytes, len));
    Element* root = m_reader.GetRootElement();
    std::string name;
    ASSERT_TRUE(m_reader.GetElement(root, name));
    EXPECT_EQ("Vesk", name);

    // Attributes come back in the order they were written.
    Attribute* a = m_reader.GetFirstAttribute(root);
    std::string text;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, text));
    EXPECT_EQ("Int", name);
    EXPECT_EQ("-42", text);
    a = m_reader.NextAttribute(a);
    unsigned int u32 = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u32));
    EXPECT_EQ("UInt", name);
    EXPECT_EQ(4294967295u, u32);
    a = m_reader.NextAttribute(a);
    unsigned char u8 = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u8));
    EXPECT_EQ(200, u8);
    a = m_reader.NextAttribute(a);
    unsigned long u64 = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u64));
    EXPECT_EQ(2147483647UL, u64);
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, text));
    // LLONG_MIN and ULLONG_MAX are read as text and then parsed, so every digit must survive the
    // write.
    EXPECT_EQ(LLONG_MIN, std::stoll(text));
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, text));
    EXPECT_EQ(ULLONG_MAX, std::stoull(text));
    a = m_reader.NextAttribute(a);
    double number = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, number));
    EXPECT_EQ(1.5, number);
    a = m_reader.NextAttribute(a);
    Vesk::Guid read = Vesk::GuidNone;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, read));
    EXPECT_EQ(id, read);
    a = m_reader.NextAttribute(a);
    // Seeding read with another identifier shows that a nil attribute succeeds yet leaves the
    // target unchanged instead of writing GuidNone into it.
    read = GuidOf(OtherIdText);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, read));
    EXPECT_EQ("Nil", name);
    EXPECT_EQ(GuidOf(OtherIdText), read);
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, text));
    EXPECT_EQ("a<b & \"c\" > 'd'", text);
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, text));
    EXPECT_EQ(NonAsciiName, name);
    EXPECT_EQ(NonAsciiValue, text);
    EXPECT_EQ(nullptr, m_reader.NextAttribute(a));

    Element* e = m_reader.ChildElement(root, &name);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(NonAsciiName, name);
    ASSERT_TRUE(m_reader.GetEntity(e, text));
    EXPECT_EQ(NonAsciiValue, text);
    e = m_reader.NextElement(e, &name);
    ASSERT_TRUE(m_reader.GetEntity(e, text));
    EXPECT_EQ("UInt", name);
    // The element form of 4294967295u reads back as the text "-1".
    EXPECT_EQ("-1", text);
    e = m_reader.NextElement(e, &name);
    ASSERT_TRUE(m_reader.GetEntity(e, text));
    // The element form of a double reads back with six decimals: -0.125 gives "-0.125000".
    EXPECT_EQ("-0.125000", text);
    e = m_reader.NextElement(e, &name);
    ASSERT_TRUE(m_reader.GetEntity(e, text));
    EXPECT_EQ(IdText, text);
    e = m_reader.NextElement(e, &name);
    ASSERT_TRUE(m_reader.GetEntity(e, text));
    // Leading and trailing spaces and escaped characters in element text survive unchanged.
    EXPECT_EQ(" x < y & z ", text);
    e = m_reader.NextElement(e, &name);
    EXPECT_EQ("Empty", name);
    // An element with no text makes GetEntity fail and leave its output untouched, which "kept"
    // shows.
    text = "kept";
    EXPECT_FALSE(m_reader.GetEntity(e, text));
    EXPECT_EQ("kept", text);
    EXPECT_EQ(nullptr, m_reader.NextElement(e, &name));
}

TEST_F(XmlReaderTest, DocumentsMustDeclareTheirEncoding) {
    // A declaration without an encoding is refused, and so is no declaration at all; neither
    // leaves a root behind.
    EXPECT_FALSE(Load("<?xml version=\"1.0\"?>\n<a/>"));
    EXPECT_FALSE(Load("<a/>"));
    EXPECT_EQ(nullptr, m_reader.GetRootElement());
    EXPECT_TRUE(Load("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>"));
    // Close is needed before the next Load, since a reader that holds a document refuses another.
    m_reader.Close();
    // The encoding name matches regardless of case, and no line break is needed after the
    // declaration.
    EXPECT_TRUE(Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));

    // The file path form of Load follows the same encoding rule as the memory form.
    TempDir dir;
    const std::string path = dir.file("plain.xml");
    // The temporary ofstream is flushed and closed at the end of the statement, before Load opens
    // the file.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<a/>\n";
    Vesk::XmlReader reader;
    EXPECT_FALSE(reader.Load(path));
    // Reopening overwrites the file, and the same reader may load after its first load failed.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>\n";
    EXPECT_TRUE(reader.Load(path));
}

TEST_F(XmlReaderTest, OneDocumentAtATime) {
    ASSERT_TRUE(Load(Declaration + "<First/>"));
    // The second Load fails and leaves the first document in place, as the name check below shows.
    EXPECT_FALSE(Load(Declaration + "<Second/>"));
    std::string name;
    ASSERT_TRUE(m_reader.GetElement(m_reader.GetRootElement(), name));
    EXPECT_EQ("First", name);
    // Close releases the document: there is no root afterwards and a new Load succeeds.
    m_reader.Close();
    EXPECT_EQ(nullptr, m_reader.GetRootElement());
    ASSERT_TRUE(Load(Declaration + "<Second/>"));
    ASSERT_TRUE(m_reader.GetElement(m_reader.GetRootElement(), name));
    EXPECT_EQ("Second", name);
}

// Comments, whitespace and loose text between elements are stepped over; only element nodes come
// back.
TEST_F(XmlReaderTest, ElementWalkSkipsTextAndComments) {
    ASSERT_TRUE(Load(Declaration + "<a>\n  <!-- c -->\n  <b/>\n  text\n  <c>x</c><!-- d --></a>"));
    Element* root = m_reader.GetRootElement();
    std::string name;
    Element* b = m_reader.ChildElement(root, &name);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("b", name);
    Element* c = m_reader.NextElement(b, &name);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ("c", name);
    // Where no element follows, NextElement returns null and leaves name untouched.
    name = "kept";
    EXPECT_EQ(nullptr, m_reader.NextElement(c, &name));
    EXPECT_EQ("kept", name);
    EXPECT_EQ(nullptr, m_reader.ChildElement(b, &name));
    // The name output is optional; with nullptr the walk still reaches the next element.
    EXPECT_EQ(c, m_reader.NextElement(b, nullptr));
}

TEST_F(XmlReaderTest, EntityOnlyWhenTheFirstChildIsText) {
    struct Case {
        const char* body;
        bool ok;
        const char* text;
    };
    // GetEntity succeeds only when the element's first child is text: it returns that text with
    // references resolved, without joining text after a child element, and fails on an empty
    // element or one that starts with a comment, CDATA or an element.
    const Case cases[] = {
        {"<a></a>", false, ""},
        {"<a/>", false, ""},
        {"<a> x </a>", true, " x "},
        {"<a>x&amp;y&#x41;&lt;</a>", true, "x&yA<"},
        {"<a>x<b/>y</a>", true, "x"},
        {"<a><!--c-->x</a>", false, ""},
        {"<a><![CDATA[x]]></a>", false, ""},
        {"<a><b>x</b></a>", false, ""},
    };
    for (const Case& c : cases) {
        // A fresh reader per case, since a loaded reader refuses another document.
        Vesk::XmlReader reader;
        const std::string doc = Declaration + c.body;
        ASSERT_TRUE(reader.Load(doc.data(), doc.size())) << c.body;
        std::string text = "kept";
        EXPECT_EQ(c.ok, reader.GetEntity(reader.GetRootElement(), text)) << c.body;
        // On failure the output must still hold "kept".
        EXPECT_EQ(c.ok ? c.text : "kept", text) << c.body;
    }
}

TEST_F(XmlReaderTest, NumericAttributesFollowTheDecimalConversion) {
    // Every value goes through unsigned decimal conversion; out-of-range, negative, padded and
    // non-numeric texts show where it wraps, saturates or stops.
    ASSERT_TRUE(Load(Declaration + "<a u8=\"300\" m1=\"-1\" big=\"4294967295\" word=\"abc\" lead=\" 12x\" "
                                   "exp=\"2.5e3\" neg=\"-2147483648\" amp=\"x&amp;y\"/>"));
    Attribute* a = RootAttribute();
    std::string name;
    unsigned char u8 = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u8));
    // 300 does not fit in eight bits and wraps: 300 - 256 gives 44.
    EXPECT_EQ(44, u8);
    a = m_reader.NextAttribute(a);
    unsigned int u32 = 0;
    unsigned long u64 = 0;
    // "-1" becomes the all-ones value of each width: 4294967295 for unsigned int and ULONG_MAX for
    // unsigned long.
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u32));
    EXPECT_EQ(4294967295u, u32);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u64));
    EXPECT_EQ(ULONG_MAX, u64);
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u32));
    EXPECT_EQ(4294967295u, u32);
    a = m_reader.NextAttribute(a);
    // Text with no leading digits converts to 0, and the call still reports success.
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u32));
    EXPECT_EQ(0u, u32);
    a = m_reader.NextAttribute(a);
    // Leading space is skipped and conversion stops at the first non-digit, so " 12x" gives 12.
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u32));
    EXPECT_EQ(12u, u32);
    a = m_reader.NextAttribute(a);
    double number = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, number));
    // The double getter takes exponent notation: 2.5e3 is 2500.
    EXPECT_EQ(2500.0, number);
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, u64));
    // -2147483648 wraps in the unsigned long width: 2^64 - 2^31 gives 0xffffffff80000000.
    EXPECT_EQ(0xffffffff80000000UL, u64);
    a = m_reader.NextAttribute(a);
    std::string text;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, text));
    EXPECT_EQ("amp", name);
    // Entity references in attribute values are resolved before the text is returned.
    EXPECT_EQ("x&y", text);
}

// The unsigned long form keeps only 32 bits; 64-bit fields go through the full form both ways, and the negative
// 32-bit texts of older files still read as they always did.
TEST_F(XmlReaderTest, SixtyFourBitAttributesKeepEveryBit) {
    // Values on both sides of 2^31 and 2^32 plus both extremes, so cutting to 32 bits or extending
    // a sign would change at least one of them.
    const unsigned long long written[] = {
        0, 2147483647ULL, 2147483648ULL, 4294967295ULL, 4294967296ULL, 5000000000ULL, ULLONG_MAX};
    Vesk::XmlWriter writer;
    ASSERT_TRUE(writer.BeginDocument("utf-8"));
    ASSERT_TRUE(writer.BeginElement("a"));
    for (unsigned long long value : written)
        ASSERT_TRUE(writer.WriteAttribute("v" + std::to_string(value), value));
    // Through the unsigned long form only 32 bits are kept: 5000000000 - 4294967296 leaves
    // 705032704, checked below.
    ASSERT_TRUE(writer.WriteAttribute("narrow", 5000000000UL));
    ASSERT_TRUE(writer.EndDocument());
    unsigned long len = 0;
    const char* bytes = writer.GetXmlBuffer(len);
    ASSERT_TRUE(m_reader.Load(bytes, len));

    std::string name;
    Attribute* a = RootAttribute();
    for (unsigned long long value : written) {
        // read starts at 1 so that reading the value 0 is seen to write it.
        unsigned long long read = 1;
        ASSERT_TRUE(m_reader.GetAttribute(a, name, read));
        EXPECT_EQ(value, read) << name;
        a = m_reader.NextAttribute(a);
    }
    unsigned long long narrow = 0;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, narrow));
    EXPECT_EQ(705032704ULL, narrow);
    m_reader.Close();

    // Texts the 64-bit form never writes: negatives, an overflow that saturates to ULLONG_MAX,
    // trailing junk and no digits at all.
    const struct {
        const char* text;
        unsigned long long value;
    } oldForms[] = {{"-1", ULLONG_MAX},
                    {"-2147483648", 0xffffffff80000000ULL},
                    {"99999999999999999999", ULLONG_MAX},
                    {" 12x", 12},
                    {"abc", 0}};
    for (const auto& form : oldForms) {
        ASSERT_TRUE(Load(Declaration + "<a v=\"" + form.text + "\"/>"));
        unsigned long long read = 1;
        ASSERT_TRUE(m_reader.GetAttribute(RootAttribute(), name, read));
        EXPECT_EQ(form.value, read) << form.text;
        unsigned long sameAsBefore = 1;
        // For negative texts the 64-bit getter and the unsigned long getter must give the same
        // value.
        if (form.text[0] == '-') {
            ASSERT_TRUE(m_reader.GetAttribute(RootAttribute(), name, sameAsBefore));
            EXPECT_EQ(sameAsBefore, read) << form.text;
        }
        // Close before the next Load, since the reader refuses a second document.
        m_reader.Close();
    }
}

TEST_F(XmlReaderTest, IdentifierAttributes) {
    // Lowercase hyphenated and braced uppercase forms are valid; the empty, nil and malformed
    // texts test what happens to a value already held.
    ASSERT_TRUE(Load(Declaration + "<a ok=\"" + IdText + "\" upper=\"{FFEEDDCC-BBAA-9988-7766-554433221100}\" " +
                     "empty=\"\" nil=\"00000000-0000-0000-0000-000000000000\" bad=\"abc\"/>"));
    Attribute* a = RootAttribute();
    std::string name;
    Vesk::Guid id = Vesk::GuidNone;
    ASSERT_TRUE(m_reader.GetAttribute(a, name, id));
    EXPECT_EQ(GuidOf(IdText), id);
    a = m_reader.NextAttribute(a);
    // The braced uppercase text reads as the same identifier as its lowercase form.
    ASSERT_TRUE(m_reader.GetAttribute(a, name, id));
    EXPECT_EQ(GuidOf(OtherIdText), id);
    a = m_reader.NextAttribute(a);
    // An empty value and the nil identifier both succeed without writing the target, so id keeps
    // the previous identifier.
    ASSERT_TRUE(m_reader.GetAttribute(a, name, id));
    EXPECT_EQ("empty", name);
    EXPECT_EQ(GuidOf(OtherIdText), id);
    a = m_reader.NextAttribute(a);
    ASSERT_TRUE(m_reader.GetAttribute(a, name, id));
    EXPECT_EQ(GuidOf(OtherIdText), id);
    a = m_reader.NextAttribute(a);
    // A malformed text throws std::runtime_error instead of returning false, and the target stays
    // unchanged.
    try {
        m_reader.GetAttribute(a, name, id);
        ADD_FAILURE() << "a malformed identifier was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("invalid uuid string", e.what());
    }
    EXPECT_EQ(GuidOf(OtherIdText), id);
}

TEST_F(XmlReaderTest, NullHandlesAndEmptyInputFail) {
    std::string text = "kept";
    // A reader with nothing loaded has no root.
    EXPECT_EQ(nullptr, m_reader.GetRootElement());
    // Every getter takes null handles: pointer results are null, bool results false, and the
    // outputs keep their values.
    EXPECT_EQ(nullptr, m_reader.ChildElement(nullptr, &text));
    EXPECT_EQ(nullptr, m_reader.NextElement(nullptr, &text));
    EXPECT_FALSE(m_reader.GetElement(nullptr, text));
    EXPECT_FALSE(m_reader.GetEntity(nullptr, text));
    EXPECT_EQ(nullptr, m_reader.GetFirstAttribute(nullptr));
    EXPECT_EQ(nullptr, m_reader.NextAttribute(nullptr));
    EXPECT_FALSE(m_reader.GetAttribute(nullptr, text, text));
    unsigned int u32 = 7;
    EXPECT_FALSE(m_reader.GetAttribute(nullptr, text, u32));
    EXPECT_EQ(7u, u32);
    EXPECT_EQ("kept", text);
    // A null buffer and a zero length are both refused.
    EXPECT_FALSE(m_reader.Load(nullptr, 10));
    EXPECT_FALSE(m_reader.Load("<a/>", 0));
    // A length the parser cannot take is refused before any byte is read.
    EXPECT_FALSE(m_reader.Load("<a/>", 1UL << 40));
    // An empty path is refused too.
    EXPECT_FALSE(m_reader.Load(std::string("")));
}

TEST_F(XmlReaderTest, MalformedDocumentsFail) {
    // Each input breaks one rule: empty or cut text, a lone declaration, unclosed or mismatched
    // tags, two roots, a repeated attribute, an unquoted value, bytes that are not UTF-8, an
    // undeclared entity, a control character, an unknown encoding, an embedded NUL, and a large
    // entity expansion.
    const std::vector<std::string> documents = {
        "",
        "<",
        Declaration,
        Declaration + "<a>",
        Declaration + "<a></b>",
        Declaration + "<a/><b/>",
        Declaration + "<a b=\"1\" b=\"2\"/>",
        Declaration + "<a b=1/>",
        Declaration + "<a>\xff\xfe</a>",
        Declaration + "<a>&undefined;</a>",
        Declaration + "<a>\x01</a>",
        "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n<a/>",
        Declaration + std::string("<a>\0</a>", 8),
        // Exponential entity expansion.
        Declaration + "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
                      "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><a b=\"&i;\">&i;</a>",
    };
    // In the expansion case a is 10 bytes and each of b to i repeats the one before ten times, so
    // each &i; stands for 10^9 bytes.
    for (const std::string& doc : documents) {
        Vesk::XmlReader reader;
        // The full size is passed so the embedded NUL case is not cut short.
        EXPECT_FALSE(reader.Load(doc.data(), doc.size())) << doc;
        EXPECT_EQ(nullptr, reader.GetRootElement()) << doc;
    }
}

// One entity of entityBytes used uses times in one attribute: a few hundred bytes that expand to many megabytes.
std::string EntityBomb(size_t entityBytes, size_t uses) {
    // Entity x of entityBytes letters is used uses times: EntityBomb(1000, 2000) expands to
    // 2,000,000 bytes and EntityBomb(100000, 200) to 20,000,000.
    std::string doc = Declaration + "<!DOCTYPE Vesk [<!ENTITY x \"" + std::string(entityBytes, 'x') + "\">]><Vesk a=\"";
    for (size_t i = 0; i < uses; ++i)
        doc += "&x;";
    return doc + "\"/>";
}

// Engine documents never carry a document type, so none is read: no entity is expanded or fetched.
TEST_F(XmlReaderTest, DocumentTypeDeclarationsAreRefused) {
    // A real file is the target of the external entity and external subset, so a refusal cannot
    // come from the file being absent.
    TempDir dir;
    const std::string secret = dir.file("secret.txt");
    std::ofstream(secret) << "secret";
    // Internal, external and parameter entities, an attribute default, an empty document type and
    // one after a comment: any document type must fail.
    const std::string documents[] = {
        EntityBomb(1000, 2000),
        EntityBomb(100000, 200),
        Declaration + "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret + "\">]><a>&x;</a>",
        Declaration + "<!DOCTYPE a SYSTEM \"file://" + secret + "\"><a/>",
        Declaration + "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><a>&x;</a>",
        Declaration + "<!DOCTYPE a [<!ATTLIST a b CDATA 'default'>]><a/>",
        Declaration + "<!DOCTYPE a><a/>",
        Declaration + "<!-- a comment first --><!DOCTYPE a><a/>",
    };
    for (const std::string& doc : documents) {
        Vesk::XmlReader reader;
        EXPECT_FALSE(reader.Load(doc.data(), doc.size())) << doc.substr(0, 120);
        EXPECT_EQ(nullptr, reader.GetRootElement());
        const std::string path = dir.file("document.xml");
        // Binary and trunc write exactly these bytes over the previous file, so the file path form
        // is checked on the same input.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << doc;
        EXPECT_FALSE(reader.Load(path)) << doc.substr(0, 120);
    }
    // Without a document type the same document loads: the refusals are the document type's.
    const std::string plain = Declaration + "<a>x</a>";
    EXPECT_TRUE(Load(plain));
    m_reader.Close();
    // Without the declaration the same attribute is an error of its own.
    EXPECT_FALSE(Load(Declaration + "<a b=\"&x;\"/>"));
}

// The engine writes no log, and a document libxml2 read only in part is not a document.
TEST_F(XmlReaderTest, LibxmlMessagesStayOffStandardErrorAndPartialReadsFail) {
    // More than libxml2 keeps in one text node (ten million bytes), in pieces it joins: it stops there and reports
    // on its own.
    std::string huge = Declaration + "<Vesk>";
    const std::string piece = "xxxxxxxxxx&amp;x";
    // Stops 32 bytes short of LargestDocument so the closing tag still fits and the size limit is
    // not what fails; each 16-byte piece adds 12 characters of text once &amp; is decoded.
    while (huge.size() < Vesk::XmlReader::LargestDocument - 2 * piece.size())
        huge += piece;
    huge += "</Vesk>";
    TempDir dir;
    // Every libxml2 message from here to GetCapturedStderr must stay off standard error.
    testing::internal::CaptureStderr();
    {
        Vesk::XmlReader reader;
        EXPECT_FALSE(reader.Load(huge.data(), huge.size()));
        EXPECT_EQ(nullptr, reader.GetRootElement());
    }
    // Ordinary parse errors and, below, a missing file must stay silent as well.
    for (const std::string& doc : {Declaration + "<a><b></a>", Declaration + "<a>&undefined;</a>",
                                   std::string("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n<a/>"),
                                   Declaration + "<a>\xff\xfe</a>"}) {
        Vesk::XmlReader reader;
        EXPECT_FALSE(reader.Load(doc.data(), doc.size())) << doc;
    }
    Vesk::XmlReader missing;
    EXPECT_FALSE(missing.Load(dir.file("missing.xml")));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// libxml2 keeps a copy of the last error or warning of each thread, its text quoting what it is about (a whole
// value). A read leaves none behind, whether the document loaded with a warning or was refused.
TEST_F(XmlReaderTest, ReadsLeaveNoLastErrorOnTheThread) {
    // xml:space takes only default or preserve, so this value draws a warning yet loads; its
    // 100000 bytes make any kept error text large.
    const std::string warned = Declaration + "<a xml:space=\"" + std::string(100000, 'x') + "\"/>";
    for (const std::string& doc : {warned, Declaration + "<a><b></a>"}) {
        Vesk::XmlReader reader;
        // Only the warned document loads; after both, the thread must hold no last error.
        EXPECT_EQ(doc == warned, reader.Load(doc.data(), doc.size()));
        EXPECT_EQ(nullptr, xmlGetLastError()) << doc.substr(0, 60);
    }
}

TEST_F(XmlReaderTest, CutAndDamagedDocumentsNeverCrash) {
    Vesk::XmlWriter writer;
    ASSERT_TRUE(writer.BeginDocument("utf-8"));
    ASSERT_TRUE(writer.BeginElement("Vesk"));
    ASSERT_TRUE(writer.BeginElement("Protocol"));
    ASSERT_TRUE(writer.WriteAttribute("Version", std::string("1")));
    ASSERT_TRUE(writer.BeginElement("Item"));
    ASSERT_TRUE(writer.WriteAttribute("Id", GuidOf(IdText), 1));
    ASSERT_TRUE(writer.WriteAttribute("Count", 4294967295u));
    ASSERT_TRUE(writer.WriteAttribute("Rate", 2.5));
    ASSERT_TRUE(writer.WriteAttribute(NonAsciiName, NonAsciiValue));
    ASSERT_TRUE(writer.WriteElementEntity("Name", NonAsciiValue));
    ASSERT_TRUE(writer.EndDocument());
    unsigned long len = 0;
    const char* bytes = writer.GetXmlBuffer(len);
    // A copy of the writer's bytes, so the cuts and damaged copies below work on their own string.
    const std::string original(bytes, len);

    // Every cut: only the whole document (and the whole minus its last line
    // break) load.
    for (size_t cut = 0; cut < original.size(); ++cut) {
        Vesk::XmlReader reader;
        const bool loaded = reader.Load(original.data(), cut);
        // The writer ends the document with a line break (see
        // SingleByteLocaleTextsConvertBothWays) and the loop stops before the full size, so only
        // the cut that drops that break loads.
        EXPECT_EQ(cut + 1 == original.size(), loaded) << cut;
        if (loaded)
            WalkAll(reader, reader.GetRootElement(), 0);
    }

    // Damaged bytes, from a fixed seed.
    uint32_t seed = 12345;
    // Linear congruential generator with a fixed seed, so every run damages the same bytes; the
    // shift drops the low bits, which repeat with short periods.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = original;
        // One to four bytes per round get random values; each copy that still loads is walked in
        // full.
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[next() % damaged.size()] = static_cast<char>(next() & 0xff);
        Vesk::XmlReader reader;
        if (reader.Load(damaged.data(), damaged.size()))
            WalkAll(reader, reader.GetRootElement(), 0);
    }
}

// Under the plain C locale non-ASCII names and texts cannot be converted: loading succeeds, but
// each getter that meets one fails.
TEST(XmlCharacterSets, TextsThatTheLocaleCannotHoldFailTheRead) {
    ScopedCLocale ascii("C");
    const std::string doc = Declaration + "<a plain=\"x\" wide=\"" + NonAsciiValue + "\"><" + NonAsciiName + "/><b>" +
                            NonAsciiValue + "</b></a>";
    Vesk::XmlReader reader;
    ASSERT_TRUE(reader.Load(doc.data(), doc.size()));
    Element* root = reader.GetRootElement();
    Attribute* a = reader.GetFirstAttribute(root);
    std::string name;
    std::string value;
    ASSERT_TRUE(reader.GetAttribute(a, name, value));
    EXPECT_EQ("x", value);
    a = reader.NextAttribute(a);
    // The failing getter leaves both outputs as they were, so name still holds "plain" from the
    // read before.
    EXPECT_FALSE(reader.GetAttribute(a, name, value));
    EXPECT_EQ("plain", name);
    EXPECT_EQ("x", value);
    unsigned int number = 5;
    EXPECT_FALSE(reader.GetAttribute(a, name, number));
    EXPECT_EQ(5u, number);
    // The walk stops at a child whose name cannot be converted.
    name = "kept";
    // With a name output, ChildElement returns null for a child whose name cannot convert, and
    // name stays unchanged.
    EXPECT_EQ(nullptr, reader.ChildElement(root, &name));
    EXPECT_EQ("kept", name);
    // Without a name output the same child is returned, and walking on from it reaches b, whose
    // name converts.
    Element* odd = reader.ChildElement(root, nullptr);
    ASSERT_NE(nullptr, odd);
    EXPECT_FALSE(reader.GetElement(odd, name));
    Element* b = reader.NextElement(odd, &name);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("b", name);
    // The text of b cannot convert, so GetEntity fails and value keeps "x".
    EXPECT_FALSE(reader.GetEntity(b, value));
    EXPECT_EQ("x", value);
}

// Wherever a name or text that the locale cannot hold stands, the getter that meets it marks the document, for the
// caller that finishes the read; the mark lasts until Close, and texts that convert, or that nobody reads, leave none.
TEST(XmlCharacterSets, AnUnconvertedTextMarksTheDocumentUntilClose) {
    // Each case puts one non-ASCII name or text inside a root that is otherwise ASCII.
    const struct {
        const char* label;
        std::string inside;
    } cases[] = {
        {"attribute value", "<b v=\"" + NonAsciiValue + "\"/>"},
        {"attribute name", "<b " + NonAsciiName + "=\"x\"/>"},
        {"element text", "<b>" + NonAsciiValue + "</b>"},
        {"element name", "<" + NonAsciiName + "/>"},
    };
    // The non-ASCII text here sits only in a comment, which no getter reads, so walking this
    // document must leave no mark.
    const std::string plain = Declaration + "<a v=\"x\"><!-- " + NonAsciiValue + " --><b>y</b></a>";
    for (const char* locale : {"C.UTF-8", "C"}) {
        ScopedCLocale scoped(locale);
        ASSERT_TRUE(scoped.ok()) << locale;
        // Under C.UTF-8 every text converts and no mark is expected; under C every case leaves
        // one.
        const bool held = std::string(locale) == "C.UTF-8";
        for (const auto& c : cases) {
            // The <c/> siblings surround the case so the walk meets it between readable elements.
            const std::string doc = Declaration + "<a><c/>" + c.inside + "<c/></a>";
            Vesk::XmlReader reader;
            ASSERT_TRUE(reader.Load(doc.data(), doc.size())) << c.label;
            // A fresh load is unmarked; only getters that meet the text set the mark.
            EXPECT_FALSE(reader.ConversionFailed()) << c.label;
            WalkAll(reader, reader.GetRootElement(), 0);
            EXPECT_NE(held, reader.ConversionFailed()) << locale << ", " << c.label;
            reader.Close();
            // Close clears the mark, and the next document is then read without one.
            EXPECT_FALSE(reader.ConversionFailed()) << c.label;
            ASSERT_TRUE(reader.Load(plain.data(), plain.size())) << c.label;
            WalkAll(reader, reader.GetRootElement(), 0);
            EXPECT_FALSE(reader.ConversionFailed()) << locale << ", " << c.label;
        }
    }
}

TEST(XmlCharacterSets, SingleByteLocaleTextsConvertBothWays) {
    // Builds a Latin-1 German locale and skips the test when the system cannot provide it.
    GeneratedLocale latin("de_DE", "ISO-8859-1", "de_DE.ISO-8859-1");
    if (!latin.ok())
        GTEST_SKIP() << latin.why();
    ScopedCLocale locale(latin.name().c_str());
    ASSERT_TRUE(locale.ok());
    // The single-byte form of NonAsciiName and three single-byte letters, as texts of the Latin-1
    // locale.
    const std::string latinName = "Gr\xf6\xdf"
                                  "e";
    const std::string latinValue = "\xe4\xf6\xfc";

    Vesk::XmlWriter writer;
    ASSERT_TRUE(writer.BeginDocument("utf-8"));
    ASSERT_TRUE(writer.BeginElement(latinName));
    ASSERT_TRUE(writer.WriteAttribute("Wert", latinValue));
    ASSERT_TRUE(writer.EndDocument());
    unsigned long len = 0;
    const char* bytes = writer.GetXmlBuffer(len);
    const std::string doc(bytes, len);
    // The writer converts locale text to UTF-8: each byte of latinValue becomes two bytes here,
    // and the document ends with a line break.
    EXPECT_EQ(Declaration + "<" + NonAsciiName + " Wert=\"\xc3\xa4\xc3\xb6\xc3\xbc\"/>\n", doc);

    Vesk::XmlReader reader;
    ASSERT_TRUE(reader.Load(doc.data(), doc.size()));
    std::string name;
    // The reader converts back, giving the same single-byte texts that were written.
    ASSERT_TRUE(reader.GetElement(reader.GetRootElement(), name));
    EXPECT_EQ(latinName, name);
    std::string value;
    ASSERT_TRUE(reader.GetAttribute(reader.GetFirstAttribute(reader.GetRootElement()), name, value));
    EXPECT_EQ(latinValue, value);

    // The euro sign has no place in Latin-1.
    const std::string euro = Declaration + "<a v=\"" + NonAsciiValue + "\"/>";
    Vesk::XmlReader second;
    ASSERT_TRUE(second.Load(euro.data(), euro.size()));
    value = "kept";
    // A text the locale cannot hold fails the read and leaves value as "kept".
    EXPECT_FALSE(second.GetAttribute(second.GetFirstAttribute(second.GetRootElement()), name, value));
    EXPECT_EQ("kept", value);
}
