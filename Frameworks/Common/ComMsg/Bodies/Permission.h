#pragma once

#include <map>
#include <string>

namespace Vesk {

// A user's rights as the login replies and the user-account records carry them. A plain value; one thread at a
// time.
struct Permission {
    // The values are defined by the back end that grants them; carried as their integer value.
    enum Right : int {};

    // The right that applies to all functions.
    int AllFuncRight = 0;
    // Function name -> right.
    std::map<std::string, Right> FuncRights;
};

} // namespace Vesk
