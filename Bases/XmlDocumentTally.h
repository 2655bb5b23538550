#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace Vesk {

// What a document will cost XmlReader, counted while XmlWriter writes it, as the reader's parse counts it: nodes,
// the names libxml2 keeps in its name table, attributes of one tag, levels of elements and the size. So a writer
// knows whether the reader takes its document without reading it back. Shapes the engine does not write (a prefixed,
// non-ASCII or very long name, a comment, content outside the root, a text or tag of a megabyte, another encoding)
// are not judged here: the document is read back to know; so is one whose names come within four of the bound, where
// the entities of the writer's escapes decide. Belongs to its writer's thread.
class XmlDocumentTally {
public:
    enum class Verdict { Loads, Refused, ReadToKnow };
    static constexpr std::size_t RecentSlots = 64;

    // Whether text, in UTF-8, is made of characters XML 1.0 carries: well-formed UTF-8 without C0 controls other
    // than tab, line feed and carriage return, without surrogates and without U+FFFE and U+FFFF.
    static bool Carries(const char* text, std::size_t length);

    // Each once the writer has written it; names and texts in UTF-8, as they were before the writer escaped them.
    void Begin(const std::string& encoding);
    void StartElement(const std::string& name);
    void Attribute(const std::string& name, const std::string& value);
    void Text(const std::string& text);
    void Comment();
    void EndElement();
    // The document was ended: every open element closed.
    void End();
    // A name or text was not written (it could not be converted or XML cannot carry it): the document lacks it.
    void Lost();
    // A write failed part way: what the document holds is known only by reading it.
    void Unknown();

    // The verdict on the finished document of size bytes.
    Verdict Judge(unsigned long size) const;

private:
    // Keeps a name of the parser's table; the kept copy, null once there are more than the bound.
    const std::string* Keep(const std::string& name);
    // A short value or text the parser keeps.
    void KeepValue(const std::string& value);
    // An element's or attribute's name; the kept copy, or null for a name that is not judged here.
    const std::string* KeepName(const std::string& name);
    // The text being written ends, followed by a tag (or not: a comment).
    void EndText(bool beforeTag);

    std::unordered_set<std::string> m_names;
    // The names and the short values and texts kept last, in slots by RecentSlot.
    std::array<const std::string*, RecentSlots> m_recentNames{};
    std::array<const std::string*, RecentSlots> m_recentValues{};
    std::size_t m_nameBytes = 0;
    std::size_t m_nodes = 0;
    std::size_t m_depth = 0;
    std::size_t m_deepest = 0;
    std::size_t m_roots = 0;
    std::size_t m_mostAttributes = 0;
    // The start tag being written: its attributes' names, and its bytes.
    std::vector<const std::string*> m_tagNames;
    std::size_t m_tagBytes = 0;
    // The text being written, made of every text written since the last tag. The parser keeps it as a name when it
    // gets it in one piece (no reference the writer escaped it with, only characters its quick scan takes) and it is
    // short or white space.
    bool m_inText = false;
    bool m_textWhole = false;
    std::size_t m_textBytes = 0;
    std::string m_textHead;
    bool m_lost = false;
    bool m_invalid = false;
    bool m_readToKnow = false;
};

} // namespace Vesk
