#pragma once

namespace Vesk {

// The data a back end keeps with one client session; users derive their own kind and hold it by shared pointer.
class SessionContext {
public:
    virtual ~SessionContext() = default;
};

} // namespace Vesk
