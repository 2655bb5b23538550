#pragma once

namespace Vesk {

// Base of motion detection in picture analysis; nothing is defined on it yet.
class MotionDetector {
public:
    virtual ~MotionDetector() = default;
};

} // namespace Vesk
