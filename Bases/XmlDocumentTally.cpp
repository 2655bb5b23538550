#include "Bases/XmlDocumentTally.h"

#include "Bases/XmlReader.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vesk {

namespace {

// libxml2's name table holds three names before any of a document's: xml, xmlns and the XML namespace. Of these only
// xml can also come as one of a document's names judged here (xmlns and prefixed names are read back).
constexpr const char* OwnNameAlsoWritten = "xml";
constexpr std::size_t OwnNamesNeverWritten = 2;

// The writer escapes the characters < > & and " with references to named entities, whose names the parser keeps:
// these come on top of what is counted, so a count this near the name bound is read back.
constexpr std::size_t EscapeNames = 4;

// The parser keeps a text or an attribute value it gets in one piece as a name when it has at most three bytes, and
// a text of white space when it has fewer than sixty.
constexpr std::size_t ShortText = 3;
constexpr std::size_t WhiteRun = 60;

// Well below where libxml2 stops by itself (names of 50,000 bytes; texts, values and the input it holds at once of
// ten million bytes, which escaping reaches from a sixth of that; ten million bytes in its name table): beyond these
// the document is read back.
constexpr std::size_t LongName = 1000;
constexpr std::size_t LargeItem = 1000000;
constexpr std::size_t NameTableBytes = 1000000;

// The C0 controls that XML carries.
bool IsCarriedControl(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// Whether none of the eight bytes at at is below 0x20 or beyond ASCII.
bool PrintableAscii(const unsigned char* at) {
    constexpr std::uint64_t Spaces = 0x2020202020202020ULL;
    constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
    std::uint64_t eight = 0;
    std::memcpy(&eight, at, sizeof eight);
    return ((eight | (eight - Spaces)) & HighBits) == 0;
}

// Names recur in a document: the last ones kept are found by a hash of their length and ends before the table.
std::size_t RecentSlot(const std::string& name) {
    if (name.empty())
        return 0;
    return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 + static_cast<unsigned char>(name.back())) %
           XmlDocumentTally::RecentSlots;
}

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// A character the parser's quick scan of a text or value takes without a reference; the writer escapes the others.
bool IsPlain(unsigned char c, bool inValue) {
    if (c == '\t' || c == '\n')
        return !inValue;
    return c >= 0x20 && c < 0x80 && c != '<' && c != '>' && c != '&' && c != '"';
}

} // namespace

bool XmlDocumentTally::Carries(const char* text, std::size_t length) {
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = at + length;
    while (at < end) {
        if (end - at >= 8 && PrintableAscii(at)) {
            at += 8;
            continue;
        }
        const unsigned int lead = *at;
        if (lead < 0x80) {
            if (lead < 0x20 && !IsCarriedControl(static_cast<unsigned char>(lead)))
                return false;
            ++at;
            continue;
        }
        std::size_t more = 0;
        unsigned int code = 0;
        unsigned int least = 0;
        if ((lead & 0xe0) == 0xc0) {
            more = 1;
            code = lead & 0x1f;
            least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            more = 2;
            code = lead & 0x0f;
            least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            more = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - at) <= more)
            return false;
        for (std::size_t i = 1; i <= more; ++i) {
            if ((at[i] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (at[i] & 0x3f);
        }
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe || code == 0xffff)
            return false;
        at += more + 1;
    }
    return true;
}

void XmlDocumentTally::Begin(const std::string& encoding) {
    m_names.clear();
    m_nameBytes = 0;
    m_recentNames.fill(nullptr);
    m_recentValues.fill(nullptr);
    Keep(OwnNameAlsoWritten);
    m_nodes = m_depth = m_deepest = m_roots = m_mostAttributes = 0;
    m_tagNames.clear();
    m_tagBytes = 0;
    m_inText = false;
    m_lost = m_invalid = false;
    // The reader reads UTF-8 (and US-ASCII, part of it) only.
    m_readToKnow = strcasecmp(encoding.c_str(), "utf-8") != 0;
}

void XmlDocumentTally::StartElement(const std::string& name) {
    EndText(true);
    // A second root: the parser stops there.
    if (m_depth == 0 && m_roots++ > 0)
        m_readToKnow = true;
    ++m_nodes;
    m_deepest = std::max(m_deepest, ++m_depth);
    m_tagNames.clear();
    m_tagBytes = name.size();
    KeepName(name);
}

void XmlDocumentTally::Attribute(const std::string& name, const std::string& value) {
    m_nodes += 2;
    const std::string* kept = KeepName(name);
    if (kept && std::find(m_tagNames.begin(), m_tagNames.end(), kept) != m_tagNames.end())
        m_invalid = true;
    m_tagNames.push_back(kept);
    m_mostAttributes = std::max(m_mostAttributes, m_tagNames.size());
    m_tagBytes += name.size() + value.size();
    if (m_tagBytes >= LargeItem)
        m_readToKnow = true;
    if (value.size() <= ShortText &&
        std::all_of(value.begin(), value.end(), [](char c) { return IsPlain(static_cast<unsigned char>(c), true); }))
        KeepValue(value);
}

void XmlDocumentTally::Text(const std::string& text) {
    if (text.empty())
        return;
    if (m_depth == 0)
        m_readToKnow = true;
    if (!m_inText) {
        m_inText = true;
        ++m_nodes;
        m_textWhole = true;
        m_textBytes = 0;
        m_textHead.clear();
    }
    m_textBytes += text.size();
    if (m_textBytes >= LargeItem)
        m_readToKnow = true;
    // Only a text shorter than a run of white space the parser keeps is looked at.
    m_textWhole = m_textWhole && m_textBytes < WhiteRun && std::all_of(text.begin(), text.end(), [](char c) {
                      return IsPlain(static_cast<unsigned char>(c), false);
                  });
    if (m_textWhole)
        m_textHead += text;
}

void XmlDocumentTally::Comment() {
    EndText(false);
    ++m_nodes;
    // The parser refuses a comment with two dashes together or one at its end, which is not looked at here.
    m_readToKnow = true;
}

void XmlDocumentTally::EndElement() {
    EndText(true);
    if (m_depth > 0)
        --m_depth;
}

void XmlDocumentTally::End() {
    EndText(true);
    m_depth = 0;
}

void XmlDocumentTally::Lost() {
    m_lost = true;
}

void XmlDocumentTally::Unknown() {
    m_readToKnow = true;
}

XmlDocumentTally::Verdict XmlDocumentTally::Judge(unsigned long size) const {
    // What is counted is what the parser certainly meets: beyond a bound, the document is refused whatever else it
    // holds.
    const std::size_t names = OwnNamesNeverWritten + m_names.size();
    if (m_lost || m_invalid || m_roots == 0 || size > XmlReader::LargestDocument || m_nodes > XmlReader::MaxNodes ||
        names > XmlReader::MaxNames || m_deepest > XmlReader::MaxDepth ||
        m_mostAttributes > XmlReader::MaxAttributesPerElement)
        return Verdict::Refused;
    return m_readToKnow || names + EscapeNames > XmlReader::MaxNames ? Verdict::ReadToKnow : Verdict::Loads;
}

const std::string* XmlDocumentTally::Keep(const std::string& name) {
    // Beyond the bound the document is refused whatever comes: the table grows no further.
    if (m_names.size() > XmlReader::MaxNames)
        return nullptr;
    const auto kept = m_names.insert(name);
    if (kept.second) {
        m_nameBytes += name.size();
        if (m_nameBytes > NameTableBytes)
            m_readToKnow = true;
    }
    return &*kept.first;
}

void XmlDocumentTally::KeepValue(const std::string& value) {
    const std::string*& recent = m_recentValues[RecentSlot(value)];
    if (!recent || *recent != value)
        recent = Keep(value);
}

// An ASCII name without a prefix is judged here: a letter or '_', then letters, digits, '.', '-' and '_'.
const std::string* XmlDocumentTally::KeepName(const std::string& name) {
    const std::string*& recent = m_recentNames[RecentSlot(name)];
    if (recent && *recent == name)
        return recent;
    if (name.empty()) {
        m_invalid = true;
        return nullptr;
    }
    if (name.size() > LongName || name == "xmlns") {
        m_readToKnow = true;
        return nullptr;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80 || c == ':') {
            m_readToKnow = true;
            return nullptr;
        }
        const bool first = IsAsciiLetter(c) || c == '_';
        if (!first && (i == 0 || !((c >= '0' && c <= '9') || c == '.' || c == '-'))) {
            m_invalid = true;
            return nullptr;
        }
    }
    recent = Keep(name);
    return recent;
}

void XmlDocumentTally::EndText(bool beforeTag) {
    if (!m_inText)
        return;
    m_inText = false;
    if (!beforeTag || !m_textWhole)
        return;
    if (m_textBytes <= ShortText ||
        (IsWhite(m_textHead[0]) && std::all_of(m_textHead.begin(), m_textHead.end(), IsWhite)))
        KeepValue(m_textHead);
}

} // namespace Vesk
