/*
 * Checks the shared machinery that turns message bodies into XML and back. It covers the
 * ComMsgCatalogHelper conversions of text to numbers, booleans, identifiers and times, and a
 * catalogue message built from a probe body with its own read and write functions. It also covers
 * the owned-record containers and the identifier set and map helpers. The probe body reaches XML
 * through ComMsgXmlCatalog, which calls WriteBodyXml and ReadBodyXml, and the CatalogXml.h
 * fixtures (BodyOf, RoundTrip, Receive, WrittenInside, ReadInside) drive each case. In these
 * expectations Receive and ReadXml give 0 for success and 1 for failure, and reading adds to what
 * a body already holds.
 */
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"
#include "Frameworks/Common/EngineTime.h"
#include "Frameworks/Common/OwnedRecords.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace VeskTest {

// A catalogue body with a scalar, an owned record list and an identifier, read and written by the common shape.
struct CatalogItem {
    // Starts as GuidNone, and ToGuid leaves a field alone on empty or nil text, so an Item read
    // without an Id attribute keeps GuidNone.
    Vesk::Guid Id = Vesk::GuidNone;
    int Value = 0;
};

// Probe body with a scalar written as element text and a list of records written as attributed
// Item elements; the list owns the records it holds.
struct MsgBodyCatalogProbe {
    unsigned long Count = 0;
    Vesk::OwnedRecords<std::list<CatalogItem*>> Items;
};

// Visits the root's children in document order; unknown child names are ignored, and each Item
// becomes one new record appended to the body's list.
void ReadBodyXml(Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* root, MsgBodyCatalogProbe& body) {
    using Helper = Vesk::ComMsgCatalogHelper;
    Helper::ForEachChild(reader, root, [&](Vesk::XmlReader::Element* child, const std::string& name) {
        std::string text;
        // Count changes only when the element's text can be read; otherwise the field keeps its
        // earlier value.
        if (name == "Count" && reader.GetEntity(child, text)) {
            body.Count = Helper::ToULong(text);
        } else if (name == "Item") {
            // Held in a unique_ptr until appended, so if ToGuid throws on a malformed Id the
            // half-built record is freed and the exception ends the whole read.
            auto item = std::make_unique<CatalogItem>();
            Helper::ForEachAttribute(reader, child,
                                     [&](Vesk::XmlReader::Attribute*, const std::string& attr, const std::string& v) {
                                         if (attr == "Id")
                                             Helper::ToGuid(v, item->Id);
                                         else if (attr == "Value")
                                             item->Value = Helper::ToInt(v);
                                     });
            // Ownership passes to the list here; records appended before a failing Item stay in
            // the body.
            body.Items.Append(std::move(item));
        }
    });
}

// Writes Count first, then one Item per record in list order with Id before Value, which gives the
// exact text the round-trip test expects.
void WriteBodyXml(Vesk::VeskXmlWriter& writer, const MsgBodyCatalogProbe& body) {
    writer.WriteElementEntity("Count", body.Count);
    for (const CatalogItem* item : body.Items) {
        // The scope object ends the Item element when it is destroyed at the end of each
        // iteration.
        Vesk::XmlElementScope element(writer, "Item");
        writer.WriteAttribute("Id", item->Id, Vesk::ComMsgCatalogHelper::GuidForm);
        writer.WriteAttribute("Value", item->Value);
    }
}

// Root element name passed to the catalogue template; a reply whose root differs is refused.
inline constexpr char RootCatalogProbe[] = "CatalogProbe";
using ComMsgCatalogProbe = Vesk::ComMsgXmlCatalog<0x10FF0020, MsgBodyCatalogProbe, RootCatalogProbe>;

struct MsgBodyCatalogHeaderProbe {};
using ComMsgCatalogHeaderProbe = Vesk::ComMsgHdrCatalog<0x20FF0021, MsgBodyCatalogHeaderProbe>;

} // namespace VeskTest

namespace {

using Helper = Vesk::ComMsgCatalogHelper;
using VeskTest::GuidOf;

// Raw pointers into the shared identifier strings so they can be spliced into expected XML and
// passed to ToGuid.
const char* const IdA = VeskTest::IdA.c_str();
const char* const IdB = VeskTest::IdB.c_str();
const char* const IdC = VeskTest::IdC.c_str();

// One numeric text and what ToInt and ToULong are each expected to make of it.
struct IntCase {
    const char* text;
    int asInt;
    unsigned long asULong;
};

TEST(CatalogNumbers, DecimalTextsReadAsTheCLibraryReadsThem) {
    const IntCase cases[] = {
        {"12", 12, 12},
        {"  -7", -7, static_cast<unsigned long>(-7L)},
        {"42abc", 42, 42},
        {"abc", 0, 0},
        {"", 0, 0},
        {"2147483647", INT_MAX, 2147483647UL},
        // Above 32 bits only the low 32 bits count, sign-extended for unsigned long fields.
        {"3000000000", -1294967296, 0xFFFFFFFFB2D05E00UL},
        {"4294967297", 1, 1},
        // Beyond 64 bits the conversion saturates and the low 32 bits of the saturated value remain.
        {"99999999999999999999", -1, ULONG_MAX},
    };
    // Each text goes through both conversions, so the int and unsigned long columns must agree on
    // the same 32-bit pattern, e.g. 3000000000 - 4294967296 = -1294967296 in both.
    for (const IntCase& c : cases) {
        EXPECT_EQ(Helper::ToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(Helper::ToULong(c.text), c.asULong) << c.text;
    }
    // Unlike the 32-bit readers, ToLongLong keeps the full 64-bit value and saturates at
    // LLONG_MAX.
    EXPECT_EQ(Helper::ToLongLong("-9000000000000"), -9000000000000LL);
    EXPECT_EQ(Helper::ToLongLong("99999999999999999999"), LLONG_MAX);
}

// Case, digits and trailing spaces all count as false; only the four letters "true" exactly give
// true.
TEST(CatalogNumbers, OnlyTheExactTrueIsTrue) {
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"True", false}, {"TRUE", false},
                                                  {"1", false},   {"", false},     {"true ", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Helper::ToBool(text), expected) << text;
}

// An identifier field is overwritten only by a well-formed, non-nil text; empty and all-zero texts
// are ignored, and malformed text throws std::runtime_error.
TEST(CatalogIdentifiers, EmptyAndNilTextsKeepTheFieldAndMalformedTextThrows) {
    Vesk::Guid id = GuidOf(IdA);
    Helper::ToGuid("", id);
    EXPECT_EQ(id, GuidOf(IdA));
    Helper::ToGuid("00000000-0000-0000-0000-000000000000", id);
    EXPECT_EQ(id, GuidOf(IdA));
    Helper::ToGuid(IdB, id);
    EXPECT_EQ(id, GuidOf(IdB));
    EXPECT_THROW(Helper::ToGuid("not-an-identifier", id), std::runtime_error);
}

TEST(CatalogShape, BodyRoundTripsAndWrongRootsFailWithoutTouchingIt) {
    VeskTest::ComMsgCatalogProbe sent;
    sent.Count = 3;
    sent.Items.push_back(new VeskTest::CatalogItem{GuidOf(IdA), -5});
    const std::string body = VeskTest::BodyOf(sent);
    EXPECT_EQ(body,
              std::string("<CatalogProbe><Count>3</Count><Item Id=\"") + IdA + "\" Value=\"-5\"/></CatalogProbe>");

    auto got = VeskTest::RoundTrip(sent);
    EXPECT_EQ(got->Count, 3u);
    ASSERT_EQ(got->Items.size(), 1u);
    EXPECT_EQ(got->Items.front()->Id, GuidOf(IdA));
    EXPECT_EQ(got->Items.front()->Value, -5);

    // Reading appends to what the body holds.
    EXPECT_EQ(VeskTest::Receive(*got, body), 0u);
    // The same body read into the already filled message appends a second record instead of
    // replacing the first.
    EXPECT_EQ(got->Items.size(), 2u);

    VeskTest::ComMsgCatalogProbe other;
    other.Count = 9;
    // A wrong root fails with 1 and leaves Count at 9, so a rejected body is not partly applied.
    EXPECT_EQ(VeskTest::Receive(other, "<CatalogProbeX><Count>3</Count></CatalogProbeX>"), 1u);
    EXPECT_EQ(other.Count, 9u);
    Vesk::ComMsgXmlReader reader;
    // A null root element also reports failure.
    EXPECT_EQ(other.ReadXml(reader, nullptr), 1);
}

TEST(CatalogShape, MalformedIdentifierFailsTheReadAndFreesTheRecordBegun) {
    VeskTest::ComMsgCatalogProbe got;
    const std::string body = std::string("<CatalogProbe><Item Id=\"") + IdA +
                             "\" Value=\"1\"/><Item Value=\"2\" Id=\"zz-not-a-guid\"/><Count>4</Count></CatalogProbe>";
    EXPECT_EQ(VeskTest::Receive(got, body), 1u);
    // The first record was complete and stays owned by the body; the second is freed (the sanitizer checks that).
    EXPECT_EQ(got.Items.size(), 1u);
    // The read stopped at the throwing Item, so the Count element after it was never reached and
    // the field keeps its default 0.
    EXPECT_EQ(got.Count, 0u);
}

// A writer that was never given a document produces no output, yet WriteXml still reports 0.
TEST(CatalogShape, WriterWithoutADocumentWritesNothing) {
    VeskTest::ComMsgCatalogProbe sent;
    Vesk::ComMsgXmlWriter idle;
    EXPECT_EQ(sent.WriteXml(idle), 0);
    EXPECT_EQ(WrittenXml(idle), "");
}

// A header-only catalogue class marshals with a binary body format and no body, so the output is
// just the 24-byte header.
TEST(CatalogShape, HeaderOnlyClassCarriesItsIdentifierAndResult) {
    VeskTest::ComMsgCatalogHeaderProbe sent;
    EXPECT_EQ(sent.MsgId, 0x20FF0021u);
    EXPECT_EQ(sent.BodyFormat, Vesk::BodyFormatBinary);
    unsigned char* data = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(sent.Marshal(data, length), 0u);
    // Marshal hands back a buffer the caller must free with delete[].
    const std::unique_ptr<unsigned char[]> owned(data);
    EXPECT_EQ(length, 24u);
}

// Replace on an existing key frees the old record before storing the new one, and Free releases
// every record and empties the container.
TEST(OwnedRecords, ReplaceFreesTheRecordItReplacesAndFreeEmpties) {
    Vesk::OwnedRecords<std::map<int, std::string*>> map;
    map.Replace(1, std::make_unique<std::string>("first"));
    map.Replace(1, std::make_unique<std::string>("second"));
    map.Replace(2, std::make_unique<std::string>("other"));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(*map[1], "second");
    map.Free();
    EXPECT_TRUE(map.empty());
}

// Identifier sets.

TEST(XmlSet, EmptySetWritesNothingAndMembersGoInSetOrder) {
    // An empty set writes no List element at all, so the wrapper stays a self-closing Test
    // element.
    EXPECT_EQ(VeskTest::WrittenInside([](Vesk::VeskXmlWriter& writer) {
                  Vesk::WriteXmlSet(writer, std::set<Vesk::Guid>{}, "List", "Item", "Id");
              }),
              "<Test/>");
    // Inserted B first, but written in std::set order, so the expected text puts IdA before IdB.
    const std::set<Vesk::Guid> set = {GuidOf(IdB), GuidOf(IdA)};
    EXPECT_EQ(VeskTest::WrittenInside(
                  [&](Vesk::VeskXmlWriter& writer) { Vesk::WriteXmlSet(writer, set, "List", "Item", "Id"); }),
              std::string("<Test><List><Item Id=\"") + IdA + "\"/><Item Id=\"" + IdB + "\"/></List></Test>");
}

struct SetReadCase {
    const char* name;
    std::string items;
    std::set<Vesk::Guid> expected;
};

// Only elements with the item name count, and only when the identifier is their first attribute; a
// leading attribute of any other name drops the item.
TEST(XmlSet, ReadsOnlyItemsWhoseFirstAttributeIsTheIdentifier) {
    const Vesk::Guid nil = Vesk::GuidNone;
    const std::string a = IdA, b = IdB;
    const SetReadCase cases[] = {
        {"two items", "<Item Id=\"" + a + "\"/><Item Id=\"" + b + "\"/>", {GuidOf(IdA), GuidOf(IdB)}},
        {"identifier as second attribute", "<Item X=\"1\" Id=\"" + a + "\"/>", {}},
        {"other item names skipped", "<Other Id=\"" + a + "\"/><Item Id=\"" + b + "\"/>", {GuidOf(IdB)}},
        {"empty text adds nil, not the previous one", "<Item Id=\"" + a + "\"/><Item Id=\"\"/>", {GuidOf(IdA), nil}},
        {"item without attributes", "<Item/>", {}},
        {"duplicates inserted once", "<Item Id=\"" + a + "\"/><Item Id=\"" + a + "\"/>", {GuidOf(IdA)}},
    };
    for (const SetReadCase& c : cases) {
        std::set<Vesk::Guid> set;
        ASSERT_TRUE(VeskTest::ReadInside("<List>" + c.items + "</List>", [&](Vesk::VeskXmlReader& reader, auto* list) {
            Vesk::ReadXmlSet(reader, list, set, "Item", "Id");
        })) << c.name;
        EXPECT_EQ(set, c.expected) << c.name;
    }
}

// Reading only inserts: IdC put in beforehand survives, and a null list element leaves the set
// untouched.
TEST(XmlSet, ReadingAddsToTheSetAndNullListAddsNothing) {
    std::set<Vesk::Guid> set = {GuidOf(IdC)};
    Vesk::ComMsgXmlReader idle;
    Vesk::ReadXmlSet(idle, nullptr, set, "Item", "Id");
    EXPECT_EQ(set.size(), 1u);
    ASSERT_TRUE(VeskTest::ReadInside(
        std::string("<List><Item Id=\"") + IdA + "\"/></List>",
        [&](Vesk::VeskXmlReader& reader, auto* list) { Vesk::ReadXmlSet(reader, list, set, "Item", "Id"); }));
    EXPECT_EQ(set, (std::set<Vesk::Guid>{GuidOf(IdA), GuidOf(IdC)}));
}

// Identifier maps.

TEST(XmlMap, EmptyMapWritesNothingAndValuesUseTheLow32BitsSigned) {
    EXPECT_EQ(VeskTest::WrittenInside([](Vesk::VeskXmlWriter& writer) {
                  Vesk::WriteXmlMap(writer, std::map<Vesk::Guid, unsigned long>{}, "List", "Item", "Id", "Value");
              }),
              "<Test/>");
    // 3000000000 is written through its low 32 bits as a signed int, giving -1294967296, as ToInt
    // reads the same text.
    const std::map<Vesk::Guid, unsigned long> map = {{GuidOf(IdA), 7}, {GuidOf(IdB), 3000000000UL}};
    EXPECT_EQ(VeskTest::WrittenInside(
                  [&](Vesk::VeskXmlWriter& writer) { Vesk::WriteXmlMap(writer, map, "List", "Item", "Id", "Value"); }),
              std::string("<Test><List><Item Id=\"") + IdA + "\" Value=\"7\"/><Item Id=\"" + IdB +
                  "\" Value=\"-1294967296\"/></List></Test>");
}

struct MapReadCase {
    const char* name;
    std::string items;
    std::map<Vesk::Guid, unsigned long> expected;
};

// Every item begins with a nil key and a zero value, so a missing Value gives 0, a missing Id
// inserts nothing, and a repeated key keeps the later value.
TEST(XmlMap, EachItemStartsFromNilKeyAndZeroValue) {
    const std::string a = IdA, b = IdB;
    const MapReadCase cases[] = {
        {"key and value in any order", "<Item Value=\"5\" Id=\"" + a + "\"/>", {{GuidOf(IdA), 5}}},
        {"no value after an item with one",
         "<Item Id=\"" + a + "\" Value=\"5\"/><Item Id=\"" + b + "\"/>",
         {{GuidOf(IdA), 5}, {GuidOf(IdB), 0}}},
        {"no key adds nothing", "<Item Value=\"5\"/>", {}},
        {"later item replaces",
         "<Item Id=\"" + a + "\" Value=\"5\"/><Item Id=\"" + a + "\" Value=\"6\"/>",
         {{GuidOf(IdA), 6}}},
        {"negative text sign-extended",
         "<Item Id=\"" + a + "\" Value=\"-1294967296\"/>",
         {{GuidOf(IdA), 0xFFFFFFFFB2D05E00UL}}},
        {"other names skipped", "<Entry Id=\"" + a + "\" Value=\"5\"/>", {}},
    };
    for (const MapReadCase& c : cases) {
        std::map<Vesk::Guid, unsigned long> map;
        ASSERT_TRUE(VeskTest::ReadInside("<List>" + c.items + "</List>", [&](Vesk::VeskXmlReader& reader, auto* list) {
            Vesk::ReadXmlMap(reader, list, map, "Item", "Id", "Value");
        })) << c.name;
        EXPECT_EQ(map, c.expected) << c.name;
    }
}

} // namespace

namespace {

using Unit = Vesk::ComMsgCatalogHelper::TimeUnit;

// One instant in a given unit and the calendar text it must write and be read back from.
struct TimeCase {
    const char* name;
    long long time;
    Unit unit;
    const char* text;
};

TEST(CatalogTimes, EachUnitWritesTheUtcCalendarTimeOfItsInstant) {
    // The sample instant converted from seconds to milliseconds since 1970.
    const long long ms = VeskTest::SampleSeconds * 1000;
    const TimeCase cases[] = {
        {"12 ms since 1970", ms + 12, Unit::MsSince1970, "2014-3-5T7:8:9.12Z"},
        {"120 ms since 1970", ms + 120, Unit::MsSince1970, "2014-3-5T7:8:9.120Z"},
        {"engine time", ms + 12 + Vesk::Ms1601To1970, Unit::MsSince1601, "2014-3-5T7:8:9.12Z"},
        {"seconds since 1970", VeskTest::SampleSeconds, Unit::SecondsSince1970, "2014-3-5T7:8:9.0Z"},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(Helper::TimeText(c.time, c.unit), c.text) << c.name;
        // Each text must read back to exactly the instant that produced it, in the same unit.
        EXPECT_EQ(Helper::TextTime(c.text, c.unit), c.time) << c.name;
    }
}

TEST(CatalogTimes, TextWithoutZOrOutOfRangeGivesZero) {
    for (Unit unit : {Unit::MsSince1970, Unit::MsSince1601, Unit::SecondsSince1970}) {
        // Text without the trailing Z, empty text, and unparsable text all read as 0 in every
        // unit.
        EXPECT_EQ(Helper::TextTime("2014-3-5T7:8:9.12", unit), 0);
        EXPECT_EQ(Helper::TextTime("", unit), 0);
        EXPECT_EQ(Helper::TextTime("garbageZ", unit), 0);
    }
    // Milliseconds behind a whole second are dropped by fields that count seconds.
    EXPECT_EQ(Helper::TextTime("2014-3-5T7:8:9.999Z", Unit::SecondsSince1970), VeskTest::SampleSeconds);
    // Instants that the text cannot carry write an empty text instead of overflowing.
    EXPECT_EQ(Helper::TimeText(LLONG_MAX, Unit::SecondsSince1970), "");
    EXPECT_EQ(Helper::TimeText(LLONG_MIN, Unit::MsSince1601), "");
}

} // namespace
