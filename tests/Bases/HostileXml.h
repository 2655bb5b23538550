#pragma once

// Documents an attacker would send in an engine message or a configuration file, shaped to cost the XML parser far
// more than their size, for the reader's tests and bench_XmlReader. Each body goes inside an engine root element.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VeskTest {

inline std::string DeclaredDocument(const std::string& encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><Vesk>" + body + "</Vesk>";
}

inline std::string Utf8Document(const std::string& body) {
    return DeclaredDocument("utf-8", body);
}

// unit times over, made by doubling: quick also in a build without optimisation.
inline std::string RepeatedBody(const std::string& unit, std::size_t times) {
    std::string body;
    body.reserve(unit.size() * times);
    std::string part = unit;
    for (std::size_t left = times; left > 0; left /= 2) {
        if (left % 2)
            body += part;
        if (left > 1)
            part += part;
    }
    return body;
}

// A short text of three letters or digits, different for each number below 62 * 62 * 62: a name of libxml2's name
// table when it is a whole value or text.
inline std::string ShortText(std::size_t i) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {digits[i % 62], digits[i / 62 % 62], digits[i / (62 * 62) % 62]};
}

// One start tag with count attributes of distinct names.
inline std::string AttributesOnOneTag(std::size_t count) {
    std::string body = "<e";
    for (std::size_t i = 0; i < count; ++i)
        body += " a" + std::to_string(i) + "=\"\"";
    return body + "/>";
}

// One start tag of prefixes x names attributes, each prefix with each name: as many attributes as the product, from
// as few names as the sum. No namespace declares the prefixes.
inline std::string PrefixedAttributesOnOneTag(std::size_t prefixes, std::size_t names) {
    std::string body = "<e";
    for (std::size_t p = 0; p < prefixes; ++p)
        for (std::size_t n = 0; n < names; ++n)
            body += " p" + std::to_string(p) + ":a" + std::to_string(n) + "=\"\"";
    return body + "/>";
}

// One start tag declaring count namespaces, which the parser compares with one another.
inline std::string NamespacesOnOneTag(std::size_t count) {
    std::string body = "<e";
    for (std::size_t i = 0; i < count; ++i)
        body += " xmlns:p" + std::to_string(i) + "=\"u\"";
    return body + "/>";
}

// count elements of distinct names.
inline std::string DistinctElementNames(std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i)
        body += "<n" + std::to_string(i) + "/>";
    return body;
}

// count elements with an identifier of their own each.
inline std::string XmlIds(std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i)
        body += "<e xml:id=\"i" + std::to_string(i) + "\"/>";
    return body;
}

// Elements of names nameLength long whose attributes have prefixes no namespace declares, to about bytes: each
// attribute would make the parser format a message with the element's whole name.
inline std::string UndefinedPrefixes(std::size_t nameLength, std::size_t bytes) {
    const std::string name(nameLength, 'n');
    std::string element = "<p:" + name;
    for (int i = 0; i < 100; ++i)
        element += " q:a" + std::to_string(i) + "=\"\"";
    element += "/>";
    return RepeatedBody(element, bytes / element.size() + 1);
}

// An ASCII body in ISIRI-3342, with < = > / and space written as the bytes of 0x80 and above that this encoding
// also reads as them: a reader that takes only the bytes below 0x80 for markup sees none.
inline std::string InIsiri3342(const std::string& body) {
    std::string bytes = body;
    for (char& c : bytes) {
        switch (c) {
        case '<':
            c = '\xbc';
            break;
        case '=':
            c = '\xbd';
            break;
        case '>':
            c = '\xbe';
            break;
        case '/':
            c = '\xaf';
            break;
        case ' ':
            c = '\xa0';
            break;
        default:
            break;
        }
    }
    return DeclaredDocument("ISIRI-3342", bytes);
}

// A comment that ARMSCII-8 ends with its own two dashes (0xAC), then body: where a reader of ASCII bytes still sees
// the comment, the parser sees markup.
inline std::string AfterArmsciiComment(const std::string& body) {
    return DeclaredDocument("ARMSCII-8", "<!-- \xac\xac>" + body + "<!-- -->");
}

// count names of 16 letters and digits with one value of std::hash<std::string_view> (the C++ library's fixed-seed
// hash of strings): a table that keeps names by that hash finds them all in one place. The 64-bit hash is a
// multiplication and shift chain that can be run backwards: for each first half, the second half that reaches the
// common value is computed, and kept when it is made of name characters.
inline std::vector<std::string> CollidingNames(std::size_t count) {
    constexpr std::uint64_t Mul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    constexpr std::uint64_t Seed = 0xc70f6907;
    auto inverse = [](std::uint64_t a) {
        std::uint64_t x = a;
        for (int i = 0; i < 6; ++i)
            x *= 2 - a * x;
        return x;
    };
    auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
    const std::uint64_t inv = inverse(Mul);
    static const char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
    bool nameChar[256] = {};
    for (const char* c = Chars; *c; ++c)
        nameChar[static_cast<unsigned char>(*c)] = true;
    const std::uint64_t start = Seed ^ (16 * Mul);
    const std::uint64_t common = 0x0123456789abcdefULL;
    std::vector<std::string> names;
    for (std::uint64_t attempt = 1; names.size() < count; ++attempt) {
        char first[8] = {'n'};
        for (int i = 1; i < 8; ++i)
            first[i] = Chars[(attempt >> (6 * (i - 1))) & 63];
        std::uint64_t firstBlock = 0;
        std::memcpy(&firstBlock, first, 8);
        const std::uint64_t afterFirst = (start ^ (shiftMix(firstBlock * Mul) * Mul)) * Mul;
        const std::uint64_t secondBlock = shiftMix(((common * inv) ^ afterFirst) * inv) * inv;
        char second[8];
        std::memcpy(second, &secondBlock, 8);
        bool name = true;
        for (char c : second)
            name = name && nameChar[static_cast<unsigned char>(c)];
        if (name)
            names.push_back(std::string(first, 8) + std::string(second, 8));
    }
    return names;
}

// tags start tags of perTag attributes (at most one a name) named in turn from names.
inline std::string NamesInTags(const std::vector<std::string>& names, std::size_t perTag, std::size_t tags) {
    std::string body;
    std::size_t next = 0;
    for (std::size_t tag = 0; tag < tags; ++tag) {
        body += "<e";
        for (std::size_t i = 0; i < perTag && i < names.size(); ++i, ++next)
            body += " " + names[next % names.size()] + "=\"\"";
        body += "/>";
    }
    return body;
}

} // namespace VeskTest
