/*
 * Copies converted wide text into a caller's fixed buffer, cutting it to leave room for the
 * terminator.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgStringHelper.h"

#include "Bases/String.h"

#include <algorithm>
#include <cwchar>
#include <locale>

namespace Vesk {

void ComMsgStringHelper::ValueToWideString(const std::string& value, wchar_t* out, std::size_t capacity) {
    if (!out || capacity == 0)
        return;
    const std::wstring wide = tcs_to_wcs(value, std::locale());
    // With capacity 4, "abcdef" copies "abc" plus the terminator.
    const std::size_t length = std::min(wide.size(), capacity - 1);
    std::wmemcpy(out, wide.data(), length);
    out[length] = L'\0';
}

} // namespace Vesk
