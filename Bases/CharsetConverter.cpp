#include "Bases/CharsetConverter.h"

#include <langinfo.h>

#include <cerrno>
#include <cstring>

namespace Vesk {

namespace {

const iconv_t ClosedDescriptor = reinterpret_cast<iconv_t>(-1);
constexpr size_t Headroom = 16;

} // namespace

CharsetConverter::~CharsetConverter() {
    Close();
}

const char* CharsetConverter::LocaleCodeset() {
    return nl_langinfo(CODESET);
}

bool CharsetConverter::Open(const char* toCode, const char* fromCode) {
    Close();
    m_cd = iconv_open(toCode, fromCode);
    return IsOpen();
}

void CharsetConverter::Close() {
    if (IsOpen())
        iconv_close(m_cd);
    m_cd = ClosedDescriptor;
}

bool CharsetConverter::IsOpen() const {
    return m_cd != ClosedDescriptor;
}

void CharsetConverter::Reserve(size_t size) {
    if (m_buffer.size() < size)
        m_buffer.resize(size);
}

void CharsetConverter::ClearBuffer() {
    m_buffer.clear();
}

bool CharsetConverter::Convert(const char* text, std::string& out) {
    return text && Convert(text, std::strlen(text), out);
}

bool CharsetConverter::Convert(const char* text, size_t length, std::string& out) {
    if (!IsOpen() || !text)
        return false;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    size_t inLeft = length;
    char* in = const_cast<char*>(text);
    Reserve(inLeft + Headroom);
    size_t used = 0;
    bool flushing = false;
    for (;;) {
        char* outPtr = m_buffer.data() + used;
        size_t outLeft = m_buffer.size() - used;
        // The last call writes the shift sequence that returns a stateful
        // target to its initial state.
        const size_t r =
            flushing ? iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) : iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
        used = static_cast<size_t>(outPtr - m_buffer.data());
        if (r != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        if (errno != E2BIG)
            return false;
        m_buffer.resize(m_buffer.size() * 2);
    }
    out.assign(m_buffer.data(), used);
    return true;
}

} // namespace Vesk
