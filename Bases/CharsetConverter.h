#pragma once

#include <iconv.h>

#include <cstddef>

#include <string>
#include <vector>

namespace Vesk {

// One iconv conversion direction with its own growing work area. Belongs to
// one thread at a time.
class CharsetConverter {
public:
    CharsetConverter() = default;
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // The character set of the C library's current locale (the engine text's).
    static const char* LocaleCodeset();

    bool Open(const char* toCode, const char* fromCode);
    void Close();
    bool IsOpen() const;
    // Converts text up to its first NUL; false on an invalid or incomplete
    // sequence or a character the target cannot hold, out then unchanged.
    bool Convert(const char* text, std::string& out);
    // The same for length bytes, NULs among them.
    bool Convert(const char* text, size_t length, std::string& out);
    // Grows the work area to at least size bytes.
    void Reserve(size_t size);
    // Empties the work area, keeping its storage.
    void ClearBuffer();

private:
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
    std::vector<char> m_buffer;
};

} // namespace Vesk
