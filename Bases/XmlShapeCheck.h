#pragma once

#include <cstddef>

namespace Vesk {

// Looks over a document's bytes before the XML parser does, so that the parser's work stays in proportion to the
// input. It refuses a document type declaration (its entities expand far beyond the input), a namespace declaration
// (the parser looks each prefix up through every declaration in scope) and a start tag with more attributes than any
// engine document holds (the parser compares each attribute with every other one). Engine documents have none of
// these. It bounds what the parser's time and memory grow with: the distinct names (its name table costs more with
// each new name than the one before), the nodes (elements, comments, instructions and character sections; the text
// between them adds one node at most per gap) and the attributes of the whole document. The bounds sit far above the
// fullest documents the engine writes, and keep any one parse to a fraction of a second and tens of megabytes. It
// also refuses what it cannot follow: a document without an ASCII XML declaration at its start, or one
// declared in an encoding where a byte below 0x80 is not always that ASCII character.
//
// The look-over agrees with the parser on well-formed text; the parser is stopped at its first fatal error, so
// nothing it reads after text the two might see differently. Stateless: any thread.
class XmlShapeCheck {
public:
    static constexpr std::size_t MaxAttributes = 256;
    // Element and attribute names counted together, as the parser keeps them in one table.
    static constexpr std::size_t MaxDistinctNames = 4096;
    // Elements, comments, instructions and character sections: each is a node of the parser's tree.
    static constexpr std::size_t MaxElements = 100000;
    static constexpr std::size_t MaxDocumentAttributes = 200000;

    static bool Admit(const char* bytes, std::size_t length);
};

} // namespace Vesk
