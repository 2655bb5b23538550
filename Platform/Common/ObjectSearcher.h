#pragma once

namespace Vesk {

// Base of object search in picture analysis; nothing is defined on it yet.
class ObjectSearcher {
public:
    virtual ~ObjectSearcher() = default;
};

} // namespace Vesk
