#include "Bases/XmlShapeCheck.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Vesk {

namespace {

constexpr char Utf8Mark[] = "\xef\xbb\xbf";
constexpr std::size_t Utf8MarkLength = 3;
constexpr char DeclarationStart[] = "<?xml";
constexpr std::size_t DeclarationStartLength = 5;
constexpr unsigned char FirstNonAscii = 0x80;

class Bytes {
public:
    Bytes(const char* bytes, std::size_t length) : begin(bytes), end(bytes + length) {}

    bool StartsWith(const char* at, const char* text) const {
        const std::size_t n = std::strlen(text);
        return static_cast<std::size_t>(end - at) >= n && std::memcmp(at, text, n) == 0;
    }

    // Just past the first text from at on; null when there is none.
    const char* After(const char* at, const char* text) const {
        const std::size_t n = std::strlen(text);
        const void* found = memmem(at, static_cast<std::size_t>(end - at), text, n);
        return found ? static_cast<const char*>(found) + n : nullptr;
    }

    const char* const begin;
    const char* const end;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the declaration's encoding attribute; false when it has none.
bool DeclaredEncoding(const char* declaration, const char* declarationEnd, std::string& encoding) {
    const std::string text(declaration, declarationEnd);
    for (std::size_t at = text.find("encoding"); at != std::string::npos; at = text.find("encoding", at + 1)) {
        if (at == 0 || !IsSpace(text[at - 1]))
            continue;
        std::size_t i = at + std::strlen("encoding");
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return false;
        const std::size_t close = text.find(text[i], i + 1);
        if (close == std::string::npos)
            return false;
        encoding = text.substr(i + 1, close - i - 1);
        return true;
    }
    return false;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Characters of several scripts, in UTF-8: é € Ж א あ 中 가.
constexpr const char* ProbeCharacters[] = {"\xc3\xa9",     "\xe2\x82\xac", "\xd0\x96",    "\xd7\x90",
                                           "\xe3\x81\x82", "\xe4\xb8\xad", "\xea\xb0\x80"};

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (Open())
            iconv_close(cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool Open() const { return cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the bytes from the initial state and returns to it; false on any error, with the error in errno.
    bool Convert(const char* bytes, std::size_t length, std::string& out) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        char* in = const_cast<char*>(bytes);
        std::size_t inLeft = length;
        char* to = buffer;
        std::size_t outLeft = sizeof buffer;
        const bool converted = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) &&
                               iconv(cd, nullptr, nullptr, &to, &outLeft) != static_cast<std::size_t>(-1);
        out.assign(buffer, to);
        return converted;
    }

private:
    iconv_t cd;
};

// UTF-8, or an encoding in which every byte below 0x80 is the ASCII character, wherever it stands: no shift into
// other characters made of such bytes (ISO-2022, UTF-7), no byte that only starts a character (multi-byte sets
// whose second bytes may be ASCII), no other meaning for an ASCII byte (UTF-16, EBCDIC).
bool AsciiTransparent(const std::string& encoding) {
    if (SameIgnoringCase(encoding, "UTF-8") || SameIgnoringCase(encoding, "UTF8"))
        return true;
    Iconv decoder("UTF-8", encoding.c_str());
    Iconv encoder(encoding.c_str(), "UTF-8");
    if (!decoder.Open() || !encoder.Open())
        return false;
    char ascii[FirstNonAscii - 1];
    for (std::size_t i = 0; i < sizeof ascii; ++i)
        ascii[i] = static_cast<char>(i + 1);
    std::string out;
    if (!decoder.Convert(ascii, sizeof ascii, out) || out != std::string(ascii, sizeof ascii))
        return false;
    for (unsigned int b = FirstNonAscii; b <= 0xff; ++b) {
        const char one = static_cast<char>(b);
        if (!decoder.Convert(&one, 1, out) && errno == EINVAL)
            return false;
    }
    for (const char* character : ProbeCharacters) {
        if (!encoder.Convert(character, std::strlen(character), out))
            continue;
        for (const char byte : out)
            if (static_cast<unsigned char>(byte) < FirstNonAscii)
                return false;
    }
    return true;
}

// The attribute name at at (just after white space) declares a namespace.
bool DeclaresNamespace(const Bytes& bytes, const char* at) {
    if (!bytes.StartsWith(at, "xmlns"))
        return false;
    const char* next = at + std::strlen("xmlns");
    return next == bytes.end || *next == ':' || *next == '=' || IsSpace(*next);
}

bool EndsName(char c) {
    return IsSpace(c) || c == '=' || c == '"' || c == '\'' || c == '/' || c == '>' || c == '<';
}

// The parser keeps one copy of each name in a table, and with them the texts short enough to be shared: values and
// texts of up to three bytes and runs of white space shorter than sixty. A value whose references the parser replaces
// may come out that short from a longer text.
constexpr std::size_t SharedTextLength = 3;
constexpr std::size_t SharedReplacedLength = 32;
constexpr std::size_t SharedSpaceLength = 59;

bool SharedValue(const char* value, std::size_t length) {
    return length <= SharedTextLength || (length <= SharedReplacedLength && std::memchr(value, '&', length));
}

bool SharedText(const char* text, std::size_t length) {
    if (length <= SharedTextLength)
        return true;
    if (length > SharedSpaceLength)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (!IsSpace(text[i]))
            return false;
    return true;
}

// What the document holds so far, against the bounds.
class Tally {
public:
    bool AddNode() { return ++nodes <= XmlShapeCheck::MaxElements; }

    bool AddAttribute() { return ++attributes <= XmlShapeCheck::MaxDocumentAttributes; }

    bool AddName(const char* name, std::size_t length) {
        if (names.size() < XmlShapeCheck::MaxDistinctNames) {
            names.emplace(name, length);
            return true;
        }
        return names.count(std::string_view(name, length)) != 0;
    }

private:
    std::size_t nodes = 0;
    std::size_t attributes = 0;
    std::unordered_set<std::string_view> names;
};

// What the walks below give for a document that is refused; null stands for an unterminated comment or section.
const char RefusedMark = 0;
const char* const Refused = &RefusedMark;

// Walks a start tag from just after its '<'; the position after its '>' (or the end), Refused when it is refused. Every
// word outside the quotes is a name: the element's first, then each attribute's (anything else stops the parser).
const char* StartTag(const Bytes& bytes, const char* at, Tally& tally) {
    std::size_t attributes = 0;
    char quote = 0;
    const char* value = nullptr;
    bool afterSpace = false;
    for (; at < bytes.end; ++at) {
        const char c = *at;
        if (quote) {
            if (c == quote) {
                quote = 0;
                const std::size_t length = static_cast<std::size_t>(at - value);
                if (SharedValue(value, length) && !tally.AddName(value, length))
                    return Refused;
            }
            continue;
        }
        if (c == '>')
            return at + 1;
        if (c == '"' || c == '\'') {
            quote = c;
            value = at + 1;
        } else if (c == '=') {
            if (++attributes > XmlShapeCheck::MaxAttributes || !tally.AddAttribute())
                return Refused;
        } else if (IsSpace(c)) {
            afterSpace = true;
            continue;
        } else if (afterSpace && DeclaresNamespace(bytes, at)) {
            return Refused;
        } else if (c != '/' && EndsName(at[-1])) {
            const char* name = at;
            while (at + 1 < bytes.end && !EndsName(at[1]))
                ++at;
            if (!tally.AddName(name, static_cast<std::size_t>(at + 1 - name)))
                return Refused;
        }
        afterSpace = false;
    }
    return at;
}

// Walks an instruction from just after its "<?": its target is a name as well. As After, or Refused.
const char* Instruction(const Bytes& bytes, const char* at, Tally& tally) {
    const char* name = at;
    while (at < bytes.end && !EndsName(*at) && *at != '?')
        ++at;
    if (at > name && !tally.AddName(name, static_cast<std::size_t>(at - name)))
        return Refused;
    return bytes.After(at, "?>");
}

} // namespace

bool XmlShapeCheck::Admit(const char* data, std::size_t length) {
    if (!data)
        return false;
    const Bytes bytes(data, length);
    const char* at = bytes.begin;
    if (bytes.StartsWith(at, Utf8Mark))
        at += Utf8MarkLength;
    if (!bytes.StartsWith(at, DeclarationStart) || at + DeclarationStartLength >= bytes.end ||
        !IsSpace(at[DeclarationStartLength]))
        return false;
    const char* declarationEnd = bytes.After(at, "?>");
    std::string encoding;
    if (!declarationEnd || !DeclaredEncoding(at, declarationEnd, encoding) || !AsciiTransparent(encoding))
        return false;

    at = declarationEnd;
    Tally tally;
    while (at && at < bytes.end) {
        const void* open = std::memchr(at, '<', static_cast<std::size_t>(bytes.end - at));
        if (!open)
            break;
        const char* text = at;
        at = static_cast<const char*>(open);
        const std::size_t textLength = static_cast<std::size_t>(at - text);
        if (textLength > 0 && SharedText(text, textLength) && !tally.AddName(text, textLength))
            return false;
        const bool endTag = bytes.StartsWith(at, "</");
        if (!endTag && !tally.AddNode())
            return false;
        // An unterminated comment, section or instruction ends the document for the parser as well.
        if (bytes.StartsWith(at, "<!--"))
            at = bytes.After(at + 4, "-->");
        else if (bytes.StartsWith(at, "<![CDATA["))
            at = bytes.After(at + 9, "]]>");
        else if (bytes.StartsWith(at, "<?"))
            at = Instruction(bytes, at + 2, tally);
        else if (bytes.StartsWith(at, "<!"))
            return false; // a document type or other declaration
        else if (endTag)
            at = bytes.After(at + 2, ">");
        else
            at = StartTag(bytes, at + 1, tally);
        if (at == Refused)
            return false;
    }
    return true;
}

} // namespace Vesk
