#pragma once

#include <cstddef>
#include <string>

namespace Vesk {

// Text conversions of message bodies. No state; any thread.
class ComMsgStringHelper {
public:
    // Converts the text to wide characters under the process-wide locale and copies it with its terminator into
    // out, which holds capacity characters; a longer text is cut to capacity - 1 characters. Throws
    // std::runtime_error when the text cannot be converted.
    static void ValueToWideString(const std::string& value, wchar_t* out, std::size_t capacity);

    // The same into a fixed array, such as a time-zone name.
    template <std::size_t N> static void ValueToWideString(const std::string& value, wchar_t (&out)[N]) {
        ValueToWideString(value, out, N);
    }
};

} // namespace Vesk
