#pragma once

#include <string>

namespace Vesk {

// The process-wide table of PTZ command codes and their names, filled on the first lookup. Any thread may call
// every operation: one recursive lock guards the table, its first fill included.
class PtzCmdConvertor {
public:
    PtzCmdConvertor() = delete;

    // Fills the table once.
    static void Init();
    // Enters the pair in both directions, replacing earlier entries of the same code or name.
    static void SetCodeName(int code, const std::string& name);
    // True and the name of a code in the table; false and name untouched otherwise.
    static bool CodeToName(int code, std::string& name);
    // True and the code of a name in the table (exact bytes); false and code untouched otherwise.
    static bool NameToCode(const std::string& name, int& code);
};

} // namespace Vesk
