#pragma once

#include <string>

namespace Vesk {

// The process-wide table of picture adjustment codes and their names, filled on the first lookup. Any thread may call
// every operation: one recursive lock guards the table, its first fill included.
class VideoAdjCmdConvertor {
public:
    VideoAdjCmdConvertor() = delete;

    static void Init();
    // Enters the pair in both directions, replacing earlier entries of the same code or name.
    static void SetCodeName(unsigned short code, const std::string& name);
    // True and the name of a code in the table; false and name untouched otherwise.
    static bool CodeToName(unsigned short code, std::string& name);
    // True and the code of a name in the table (exact bytes); false and code untouched otherwise.
    static bool NameToCode(const std::string& name, unsigned short& code);
};

} // namespace Vesk
