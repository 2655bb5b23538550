#pragma once

namespace Vesk {

// Base of privacy zones in picture analysis; nothing is defined on it yet.
class PrivacyZone {
public:
    virtual ~PrivacyZone() = default;
};

} // namespace Vesk
