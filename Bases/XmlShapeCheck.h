#pragma once

#include <cstddef>

namespace Vesk {

// Looks over a document's bytes before the XML parser does, so that the parser's work stays in proportion to the
// input. It refuses a document type declaration (its entities expand far beyond the input), a namespace declaration
// (the parser looks each prefix up through every declaration in scope) and a start tag with more attributes than any
// engine document holds (the parser compares each attribute with every other one). Engine documents have none of
// these. It also refuses what it cannot follow: a document without an ASCII XML declaration at its start, or one
// declared in an encoding where a byte below 0x80 is not always that ASCII character.
//
// The look-over agrees with the parser on well-formed text; the parser is stopped at its first fatal error, so
// nothing it reads after text the two might see differently. Stateless: any thread.
class XmlShapeCheck {
public:
    static constexpr std::size_t MaxAttributes = 256;

    static bool Admit(const char* bytes, std::size_t length);
};

} // namespace Vesk
