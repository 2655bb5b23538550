#pragma once

namespace Vesk {

// Base of object watching in picture analysis; nothing is defined on it yet.
class ObjectWatcher {
public:
    virtual ~ObjectWatcher() = default;
};

} // namespace Vesk
