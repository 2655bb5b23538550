// What a document may cost the XML parser: the bounds the reader holds it to from inside the parse, the encodings
// it reads, and documents shaped to cost far more than their size.

#include "Bases/XmlReader.h"

#include "HostileXml.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Vesk::XmlReader;
using VeskTest::Utf8Document;

// Names libxml2's name table holds before any of a document's: xml, xmlns and the XML namespace.
constexpr std::size_t ParserOwnNames = 3;

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Loads(const std::string& doc) {
    XmlReader reader;
    return reader.Load(doc.data(), doc.size()) && reader.GetRootElement() != nullptr;
}

// Documents of exactly count nodes: the root and what follows, padded with empty elements.
std::string PaddedToNodes(std::string body, std::size_t bodyNodes, std::size_t count) {
    for (std::size_t nodes = 1 + bodyNodes; nodes < count; ++nodes)
        body += "<a/>";
    return Utf8Document(body);
}

// Eleven nodes of every kind: elements, attributes with their values (an empty one too), a text made of three
// pieces (it is one node), a comment, an instruction and a character section.
std::string EveryKindOfNode(std::size_t count) {
    const std::string unit = "<a b=\"v\" c=\"\">x&amp;y</a><!--c--><?p d?><![CDATA[z]]><e f=\"g\"/>";
    constexpr std::size_t UnitNodes = 12;
    const std::size_t units = (count - 1) / UnitNodes;
    return PaddedToNodes(VeskTest::RepeatedBody(unit, units), units * UnitNodes, count);
}

// count - ParserOwnNames names: the root's and distinct element names.
std::string ElementNames(std::size_t count) {
    return Utf8Document(VeskTest::DistinctElementNames(count - ParserOwnNames - 1));
}

// count - ParserOwnNames names: besides Vesk, e and v, short values, the last one in the last element.
std::string ShortValues(std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i + ParserOwnNames + 3 < count; ++i)
        body += "<e v=\"" + VeskTest::ShortText(i) + "\"/>";
    return Utf8Document(body);
}

// count - ParserOwnNames names of every kind the parser keeps: besides Vesk, e, x and v, in turn an attribute name, a
// short value, a short text, a run of white space and an instruction's target.
std::string NamesOfEveryKind(std::size_t count) {
    std::string body;
    const std::size_t own = ParserOwnNames + 4;
    for (std::size_t i = 0; i + own < count; ++i) {
        switch (i % 5) {
        case 0:
            body += "<e a_" + std::to_string(i) + "=\"x\"/>";
            break;
        case 1:
            body += "<e v=\"" + VeskTest::ShortText(i) + "\"/>";
            break;
        case 2:
            body += "<e>" + VeskTest::ShortText(i) + "</e>";
            break;
        case 3: {
            std::string run = "\n";
            for (std::size_t bits = i; bits > 0; bits /= 2)
                run += bits % 2 ? '\t' : ' ';
            body += "<e/>" + run;
            break;
        }
        default:
            body += "<?p_" + std::to_string(i) + " data?>";
            break;
        }
    }
    return Utf8Document(body);
}

// count levels of elements, the root's the first.
std::string Nested(std::size_t count) {
    return Utf8Document(VeskTest::RepeatedBody("<d>", count - 1) + VeskTest::RepeatedBody("</d>", count - 1));
}

} // namespace

// Each bound is met by the first document of a pair and passed by one more in the second, counted as the parser
// builds the document: an attribute is two nodes, a text is one however many pieces it comes in, and short values,
// short texts and runs of white space join the names.
TEST(XmlReaderBounds, DocumentsAtTheBoundsReadAndOneBeyondIsRefused) {
    const std::size_t nodes = XmlReader::MaxNodes;
    const std::size_t names = XmlReader::MaxNames;
    const struct {
        const char* what;
        std::function<std::string(std::size_t)> make;
        std::size_t bound;
    } cases[] = {
        {"nodes of every kind", EveryKindOfNode, nodes},
        {"element names", ElementNames, names},
        {"short values", ShortValues, names},
        {"names of every kind", NamesOfEveryKind, names},
        {"levels of elements", Nested, XmlReader::MaxDepth},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Loads(c.make(c.bound))) << c.what;
        EXPECT_FALSE(Loads(c.make(c.bound + 1))) << c.what;
    }

    // Longer values and texts are not names: as many different ones as the nodes allow read.
    std::string body;
    for (std::size_t i = 0; i < 3 * names; ++i)
        body += "<e v=\"" + std::to_string(100000 + i) + "\">" + std::to_string(100000 + i) + "</e>";
    EXPECT_TRUE(Loads(Utf8Document(body)));
}

// The parser compares a start tag's attributes with each other before it hands the element over: a tag is held to
// the bound while it is read, not only once it is whole, so a tag far beyond it costs no more than one at it.
TEST(XmlReaderBounds, AttributesOfOneTag) {
    const std::size_t bound = XmlReader::MaxAttributesPerElement;
    EXPECT_TRUE(Loads(Utf8Document(VeskTest::AttributesOnOneTag(bound))));
    EXPECT_FALSE(Loads(Utf8Document(VeskTest::AttributesOnOneTag(bound + 1))));
    EXPECT_FALSE(Loads(Utf8Document(VeskTest::AttributesOnOneTag(2 * bound + 100))));

    // '=', quotes and '>' inside values, comments, sections and instructions are not attributes.
    const std::string many = VeskTest::AttributesOnOneTag(2 * bound);
    EXPECT_TRUE(Loads(Utf8Document("<e a=\"" + std::string(1000, '=') + "\" b='\"=>=' c=\"'\"/>")));
    EXPECT_TRUE(Loads(Utf8Document("<!-- " + many + " -->")));
    EXPECT_TRUE(Loads(Utf8Document("<![CDATA[" + many + "]]>")));
    EXPECT_TRUE(Loads(Utf8Document("<?pi " + many + "?>")));
}

// Engine documents declare no namespace: a declaration is refused, and so is a prefix that none declares (the parser
// would report each and read on), except xml. Names that only start like a declaration are names.
TEST(XmlReaderBounds, NamespacesAreRefused) {
    const struct {
        std::string body;
        bool loads;
    } cases[] = {
        {"<e xmlnsx=\"1\" xmlns_=\"2\"/>", true},
        {"<e xml:lang=\"en\" xml:space=\"preserve\"/>", true},
        {"<e xmlns=\"urn:a\"/>", false},
        {"<e xmlns:p=\"urn:a\"><p:a/></e>", false},
        {"<e>\n<a\txmlns:p = 'urn:a'/></e>", false},
        {"<p:e/>", false},
        {"<e p:a=\"\"/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.loads, Loads(Utf8Document(c.body))) << c.body;
}

// Engine documents are UTF-8, which US-ASCII is part of; the parser reads them without a converter. A document that
// declares no encoding, or any other, is refused once its declaration is read.
TEST(XmlReaderBounds, OnlyUtf8AndAsciiDocumentsRead) {
    auto declared = [](const std::string& encoding, const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
    };
    const struct {
        std::string doc;
        bool loads;
    } cases[] = {
        {declared("utf-8", "<a b=\"\xc3\xa9\"/>"), true},
        {declared("UTF8", "<a/>"), true},
        {"\xef\xbb\xbf" + declared("UTF-8", "<a/>"), true},
        {declared("US-ASCII", "<a/>"), true},
        {declared("ascii", "<a/>"), true},
        {declared("US-ASCII", "<a b=\"\xc3\xa9\"/>"), false},
        {declared("ISO-8859-1", "<a b=\"\xe9\"/>"), false},
        {declared("windows-1252", "<a b=\"\x80\"/>"), false},
        {declared("ISIRI-3342", "<a/>"), false},
        {declared("ARMSCII-8", "<a/>"), false},
        {declared("UTF-16", "<a/>"), false},
        {declared("UTF-32LE", std::string("<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 16)), false},
        {declared("UTF-7", "<a/>"), false},
        {declared("ISO-2022-JP", "<a/>"), false},
        {declared("SHIFT_JIS", "<a/>"), false},
        {declared("EBCDIC-US", "<a/>"), false},
        {std::string("\xff\xfe<\0?\0x\0m\0l\0 \0", 14) + "v", false},
        {"<a/>", false},
        {" " + declared("utf-8", "<a/>"), false},
        {"<?xml version=\"1.0\"?><a/>", false},
        {"\xef\xbb\xbf<?xml version=\"1.0\"?><a/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.loads, Loads(c.doc)) << c.doc.substr(0, 60);

    // The encodings the engine does not read still write: the writer takes any encoding the converter knows.
    std::string utf16 = "\xff\xfe";
    for (const char c : declared("UTF-16", "<a/>")) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_FALSE(Loads(utf16));
}

// Documents shaped to cost far more than their size, each at a size that costs seconds of CPU without the bounds,
// from memory and from a file: refused or read within them. The CPU limit is generous, for a loaded machine and a
// sanitizer build; it only tells a bounded parse from an unbounded one.
TEST(XmlReaderBounds, HostileDocumentsAreRefusedOrReadWithinTheBounds) {
    using namespace VeskTest;
    const std::string collidingTag = NamesInTags(CollidingNames(64), 64, 1);
    const std::size_t bound = XmlReader::MaxNodes;
    const struct {
        const char* what;
        std::function<std::string()> make;
        bool loads;
    } cases[] = {
        {"100,000 attributes on one tag", [] { return Utf8Document(AttributesOnOneTag(100000)); }, false},
        {"250,000 prefixed attributes of 1,000 names on one tag",
         [] { return Utf8Document(PrefixedAttributesOnOneTag(500, 500)); }, false},
        {"300,000 namespaces declared on one tag", [] { return Utf8Document(NamespacesOnOneTag(300000)); }, false},
        {"the same in ISIRI-3342", [] { return InIsiri3342(AttributesOnOneTag(100000)); }, false},
        {"2,000,000 elements in ISIRI-3342", [] { return InIsiri3342(RepeatedBody("<a/>", 2000000)); }, false},
        {"the same after an ARMSCII-8 comment", [] { return AfterArmsciiComment(RepeatedBody("<a/>", 2000000)); },
         false},
        {"300,000 distinct names", [] { return Utf8Document(DistinctElementNames(300000)); }, false},
        {"undefined prefixes, names of 49,000 bytes", [] { return Utf8Document(UndefinedPrefixes(49000, 9000000)); },
         false},
        // 129 nodes and 1284 bytes a tag
        {"colliding names in start tags, 8 MB", [&] { return Utf8Document(RepeatedBody(collidingTag, 6200)); }, false},
        {"colliding names in start tags, at the node bound",
         [&] { return Utf8Document(RepeatedBody(collidingTag, (bound - 1) / 129)); }, true},
        {"xml:id values at the node bound", [&] { return Utf8Document(XmlIds((bound - 1) / 3)); }, true},
        {"xml:id values, 4 MB", [] { return Utf8Document(XmlIds(200000)); }, false},
        {"elements with two attributes and text at the node bound",
         [&] { return Utf8Document(RepeatedBody("<e a=\"xxxx\" b=\"xxxx\">yyyy</e>zzzz", (bound - 1) / 7)); }, true},
    };
    TempDir dir;
    const std::string path = dir.file("hostile.xml");
    for (const auto& c : cases) {
        const std::string doc = c.make();
        ASSERT_LE(doc.size(), XmlReader::LargestDocument) << c.what;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << doc;
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fromFile ? ", from a file" : ", from memory"));
            const double start = ThreadCpuSeconds();
            XmlReader reader;
            const bool loaded = fromFile ? reader.Load(path) : reader.Load(doc.data(), doc.size());
            EXPECT_EQ(c.loads, loaded);
            EXPECT_LT(ThreadCpuSeconds() - start, 5.0);
            if (loaded) {
                // No table of identifiers is kept.
                const xmlNode* root = reinterpret_cast<const xmlNode*>(reader.GetRootElement());
                ASSERT_NE(nullptr, root);
                EXPECT_EQ(nullptr, root->doc->ids);
            }
        }
    }
}

// A file is read only when it is a regular file no larger than the largest document; its size is looked at before
// any byte is read, so a device or pipe that never ends is refused at once. The same limit holds in memory.
TEST(XmlReaderBounds, DocumentsAreBoundedInSizeBeforeTheyAreRead) {
    TempDir dir;
    // A document of exactly LargestDocument bytes: elements with a long value each, the last one longer.
    const std::string element = "<e v=\"" + std::string(200, 'x') + "\"/>";
    const std::string tail = "</Vesk>";
    std::string doc = Utf8Document("");
    doc.resize(doc.size() - tail.size());
    while (doc.size() + 2 * element.size() + tail.size() < XmlReader::LargestDocument)
        doc += element;
    doc += "<e v=\"" + std::string(XmlReader::LargestDocument - doc.size() - tail.size() - 9, 'x') + "\"/>" + tail;
    ASSERT_EQ(XmlReader::LargestDocument, doc.size());
    const std::string path = dir.file("largest.xml");
    std::ofstream(path, std::ios::binary) << doc;
    {
        XmlReader reader;
        EXPECT_TRUE(reader.Load(path));
        reader.Close();
        EXPECT_TRUE(reader.Load(doc.data(), doc.size()));
    }
    doc.insert(doc.size() - tail.size() - 3, "x");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << doc;
    {
        XmlReader reader;
        EXPECT_FALSE(reader.Load(path));
        EXPECT_EQ(nullptr, reader.GetRootElement());
        EXPECT_FALSE(reader.Load(doc.data(), doc.size()));
    }

    const std::string pipe = dir.file("pipe.xml");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    for (const std::string& other : {pipe, dir.path(), std::string("/dev/zero"), dir.file("missing.xml")}) {
        XmlReader reader;
        EXPECT_FALSE(reader.Load(other)) << other;
    }
}
