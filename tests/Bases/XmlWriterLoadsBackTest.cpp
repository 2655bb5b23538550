// Whether a written document loads back whole, judged while it is written: it must agree with the reader at every
// bound, for every text the writer refuses and for the shapes the judgement leaves to a read.

#include "Bases/XmlReader.h"
#include "Bases/XmlWriter.h"

#include "HostileXml.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

using Vesk::XmlReader;
using Vesk::XmlWriter;

struct Written {
    bool loadsBack = false;
    std::string bytes;
};

// A document with the root Vesk, whose content body writes.
Written Write(const std::function<void(XmlWriter&)>& body) {
    XmlWriter writer;
    EXPECT_TRUE(writer.BeginDocument("utf-8"));
    EXPECT_TRUE(writer.BeginElement("Vesk"));
    body(writer);
    EXPECT_TRUE(writer.EndDocument());
    unsigned long size = 0;
    const char* bytes = writer.GetXmlBuffer(size);
    return {writer.LoadsBack(), std::string(bytes, size)};
}

bool ReaderLoads(const std::string& bytes) {
    XmlReader reader;
    return reader.Load(bytes.data(), bytes.size());
}

// count nodes, the root's among them, in units of every kind the writer makes: an element with two attributes, a
// text written in three pieces with an escaped character (one node), an element with its text; then empty elements.
void WriteNodes(XmlWriter& writer, std::size_t count) {
    constexpr std::size_t UnitNodes = 8;
    const std::size_t units = (count - 1) / UnitNodes;
    for (std::size_t i = 0; i < units; ++i) {
        writer.BeginElement("e");
        writer.WriteAttribute("a", std::string("x"));
        writer.WriteAttribute("b", std::string());
        writer.EndElement();
        writer.WriteEntity(std::string("y"));
        writer.WriteEntity(std::string(" & "));
        writer.WriteEntity(std::string("z"));
        writer.WriteElement("f", "text");
    }
    for (std::size_t nodes = 1 + units * UnitNodes; nodes < count; ++nodes) {
        writer.BeginElement("g");
        writer.EndElement();
    }
}

// count names of the parser's table: libxml2's three, Vesk and element names.
void WriteElementNames(XmlWriter& writer, std::size_t count) {
    for (std::size_t i = 4; i < count; ++i) {
        writer.BeginElement("n_" + std::to_string(i));
        writer.EndElement();
    }
}

// count names of the parser's table, of every kind the writer brings: besides libxml2's three, Vesk, e, v, t and
// the entities lt, gt, amp and quot of the writer's escapes, in turn an element name, an attribute name, a short value,
// a short text and a run of white space.
void WriteNames(XmlWriter& writer, std::size_t count) {
    constexpr std::size_t Fixed = 3 + 4 + 4;
    writer.WriteElementEntity("t", std::string("<>&\" and more"));
    for (std::size_t i = 0; i + Fixed < count; ++i) {
        switch (i % 5) {
        case 0:
            writer.BeginElement("n_" + std::to_string(i));
            writer.EndElement();
            break;
        case 1:
            writer.BeginElement("e");
            writer.WriteAttribute("a_" + std::to_string(i), std::string("long"));
            writer.EndElement();
            break;
        case 2:
            writer.BeginElement("e");
            writer.WriteAttribute("v", VeskTest::ShortText(i));
            writer.EndElement();
            break;
        case 3:
            writer.WriteElementEntity("t", VeskTest::ShortText(i));
            break;
        default: {
            std::string run = "\n";
            for (std::size_t bits = i; bits > 0; bits /= 2)
                run += bits % 2 ? '\t' : ' ';
            writer.WriteEntity(run);
            break;
        }
        }
    }
}

void WriteAttributes(XmlWriter& writer, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        writer.WriteAttribute("a" + std::to_string(i), std::string());
}

// count levels of elements, the root's the first.
void WriteLevels(XmlWriter& writer, std::size_t count) {
    for (std::size_t level = 1; level < count; ++level)
        writer.BeginElement("d");
}

// A document of exactly count bytes: elements with a text of 999 bytes, the last one's text shorter.
void WriteBytes(XmlWriter& writer, std::size_t count) {
    // The declaration, the root's tags and the line break after it.
    static const std::size_t around = Write([](XmlWriter& w) { w.WriteEntity(std::string("x")); }).bytes.size() - 1;
    const std::string full(999, 'x');
    const std::size_t unit = full.size() + 7;
    std::size_t left = count - around;
    for (; left >= 2 * unit; left -= unit)
        writer.WriteElementEntity("t", full);
    writer.WriteElementEntity("t", std::string(left - 7, 'x'));
}

class XmlWriterLoadsBack : public testing::Test {
protected:
    ScopedCLocale m_locale{"C.UTF-8"};
};

} // namespace

// A document at each bound loads, one more of what is bounded does not: the writer's judgement and the reader agree.
TEST_F(XmlWriterLoadsBack, AgreesWithTheReaderAtEveryBound) {
    const struct {
        const char* what;
        std::function<void(XmlWriter&, std::size_t)> write;
        std::size_t bound;
        bool bytes;
    } cases[] = {
        {"nodes of every kind", WriteNodes, XmlReader::MaxNodes, false},
        {"element names", WriteElementNames, XmlReader::MaxNames, false},
        {"names of every kind", WriteNames, XmlReader::MaxNames, false},
        {"attributes of one tag", WriteAttributes, XmlReader::MaxAttributesPerElement, false},
        {"levels of elements", WriteLevels, XmlReader::MaxDepth, false},
        {"bytes", WriteBytes, XmlReader::LargestDocument, true},
    };
    for (const auto& c : cases) {
        for (const std::size_t count : {c.bound, c.bound + 1}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(count));
            const Written written = Write([&](XmlWriter& writer) { c.write(writer, count); });
            if (c.bytes) {
                ASSERT_EQ(count, written.bytes.size());
            }
            EXPECT_EQ(count == c.bound, written.loadsBack);
            EXPECT_EQ(count == c.bound, ReaderLoads(written.bytes));
        }
    }
}

// The names of the parser's table that texts and values bring depend on how they are written (in pieces, with
// escaped characters, white space, characters beyond ASCII): for documents of random such content, made up to the name
// bound with element names, the judgement turns where the reader's does.
TEST_F(XmlWriterLoadsBack, AgreesWithTheReaderOnTheNamesOfAnyContent) {
    static const char* const pieces[] = {"a", "b", "1",  " ", "\t", "\n",   "\r",       "<",
                                         ">", "&", "\"", "'", "]",  "\x7f", "\xc3\xa9", "xy"};
    auto content = [](unsigned int seed) {
        return [seed](XmlWriter& writer) {
            std::mt19937 random(seed);
            auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
            auto text = [&](std::size_t longest) {
                std::string t;
                const bool white = below(3) == 0;
                for (std::size_t i = below(longest + 1); i > 0; --i)
                    t += white ? std::string(1, " \t\n"[below(3)]) : std::string(pieces[below(16)]);
                return t;
            };
            for (int item = 0; item < 3000; ++item) {
                switch (below(4)) {
                case 0:
                    writer.BeginElement("e" + std::to_string(below(40)));
                    for (std::size_t a = below(4); a > 0; --a)
                        writer.WriteAttribute("a" + std::to_string(a), text(below(2) ? 3 : 6));
                    writer.EndElement();
                    break;
                case 1:
                    for (std::size_t part = 1 + below(3); part > 0; --part)
                        writer.WriteEntity(text(below(2) ? 4 : 70));
                    break;
                case 2:
                    writer.WriteElement("w", text(below(2) ? 3 : 8));
                    break;
                default:
                    writer.WriteElementEntity("t", text(5));
                    break;
                }
            }
        };
    };
    auto padded = [](const std::function<void(XmlWriter&)>& body, std::size_t names) {
        return Write([&](XmlWriter& writer) {
            body(writer);
            for (std::size_t i = 0; i < names; ++i) {
                writer.BeginElement("p_" + std::to_string(i));
                writer.EndElement();
            }
        });
    };
    for (unsigned int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const auto body = content(seed);
        // The most element names the reader takes after the content.
        std::size_t taken = 0;
        std::size_t refused = XmlReader::MaxNames;
        ASSERT_TRUE(ReaderLoads(padded(body, taken).bytes));
        ASSERT_FALSE(ReaderLoads(padded(body, refused).bytes));
        while (refused - taken > 1) {
            const std::size_t middle = (taken + refused) / 2;
            (ReaderLoads(padded(body, middle).bytes) ? taken : refused) = middle;
        }
        EXPECT_TRUE(padded(body, taken).loadsBack);
        EXPECT_FALSE(padded(body, refused).loadsBack);
    }
}

// A text is written only when XML carries every character of it, after its conversion from the locale: else the write
// fails, the document goes on without it, and it does not load back whole. What is written reads back the same.
TEST_F(XmlWriterLoadsBack, TextsXmlCannotCarryAreNotWritten) {
    ASSERT_TRUE(m_locale.ok());
    const struct {
        const char* what;
        std::string text;
        bool carried;
    } cases[] = {
        {"plain", "Cam 1", true},
        {"tab, line feed and carriage return", "a\tb\nc\rd", true},
        {"delete", "\x7f", true},
        {"beyond ASCII", "caf\xc3\xa9", true},
        {"U+E000, after the surrogates", "\xee\x80\x80", true},
        {"U+FFFD", "\xef\xbf\xbd", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"a C0 control", "Cam\x01", false},
        {"the last C0 control", "\x1f", false},
        {"a NUL inside", std::string("a\0b", 3), false},
        {"U+FFFE", "x\xef\xbf\xbe", false},
        {"U+FFFF", "\xef\xbf\xbf", false},
        {"a lone surrogate", "\xed\xa0\x80", false},
        {"a cut sequence", "\xc3", false},
        {"an overlong form", "\xc0\xaf", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
    };
    enum Place { InText, InValue, AsName };
    for (const auto& c : cases) {
        for (const Place place : {InText, InValue, AsName}) {
            if (place == AsName && c.carried)
                continue;
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(place));
            bool wrote = false;
            const Written written = Write([&](XmlWriter& writer) {
                wrote = place == InText    ? writer.WriteElementEntity("t", c.text)
                        : place == InValue ? writer.WriteAttribute("v", c.text)
                                           : writer.BeginElement(c.text);
                EXPECT_TRUE(writer.WriteElementEntity("after", std::string("x")));
            });
            EXPECT_EQ(c.carried, wrote);
            EXPECT_EQ(c.carried, written.loadsBack);
            // What was refused is not in the document, which loads without it.
            XmlReader reader;
            ASSERT_TRUE(reader.Load(written.bytes.data(), written.bytes.size())) << written.bytes;
            if (!c.carried)
                continue;
            std::string name;
            std::string read;
            if (place == InText) {
                EXPECT_TRUE(reader.GetEntity(reader.ChildElement(reader.GetRootElement(), nullptr), read));
            } else {
                EXPECT_TRUE(reader.GetAttribute(reader.GetFirstAttribute(reader.GetRootElement()), name, read));
            }
            EXPECT_EQ(c.text, read);
        }
    }
}

// What the engine does not write is not judged while it is written: such a document is read back, so the answer is
// still the reader's.
TEST_F(XmlWriterLoadsBack, OtherShapesAreReadBack) {
    ASSERT_TRUE(m_locale.ok());
    const struct {
        const char* what;
        std::function<void(XmlWriter&)> write;
        bool loads;
    } cases[] = {
        {"an attribute of the prefix xml", [](XmlWriter& w) { w.WriteAttribute("xml:lang", std::string("en")); }, true},
        {"a prefix none declares", [](XmlWriter& w) { w.WriteAttribute("p:a", std::string("1")); }, false},
        {"a namespace declaration", [](XmlWriter& w) { w.WriteAttribute("xmlns", std::string("urn:a")); }, false},
        {"a name beyond ASCII", [](XmlWriter& w) { w.WriteElement("caf\xc3\xa9", "x"); }, true},
        {"a name of 2,000 bytes", [](XmlWriter& w) { w.WriteElement(std::string(2000, 'n'), "x"); }, true},
        {"a text of two megabytes", [](XmlWriter& w) { w.WriteEntity(std::string(2000000, 'x')); }, true},
        {"a comment", [](XmlWriter& w) { w.WriteComment(" a note "); }, true},
        {"a comment with two dashes together", [](XmlWriter& w) { w.WriteComment("a--b"); }, false},
        {"a second root",
         [](XmlWriter& w) {
             w.EndElement();
             w.WriteElement("Other", "x");
         },
         false},
        // Judged without a read, as the engine's documents are.
        {"an attribute named twice",
         [](XmlWriter& w) {
             w.WriteAttribute("a", std::string("1"));
             w.WriteAttribute("a", std::string("2"));
         },
         false},
        {"a name that starts with a digit", [](XmlWriter& w) { w.WriteElement("1a", "x"); }, false},
        {"a name with a space", [](XmlWriter& w) { w.WriteElement("a b", "x"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Written written = Write(c.write);
        EXPECT_EQ(c.loads, written.loadsBack);
        EXPECT_EQ(c.loads, ReaderLoads(written.bytes));
    }

    // An encoding the reader does not read.
    XmlWriter latin;
    ASSERT_TRUE(latin.BeginDocument("ISO-8859-1"));
    ASSERT_TRUE(latin.WriteElementEntity("a", std::string("x")));
    ASSERT_TRUE(latin.EndDocument());
    EXPECT_FALSE(latin.LoadsBack());

    // No document, or one not ended, does not load.
    XmlWriter writer;
    EXPECT_FALSE(writer.LoadsBack());
    ASSERT_TRUE(writer.BeginDocument("utf-8"));
    ASSERT_TRUE(writer.WriteElementEntity("a", std::string("x")));
    EXPECT_FALSE(writer.LoadsBack());
    ASSERT_TRUE(writer.EndDocument());
    EXPECT_TRUE(writer.LoadsBack());
}
