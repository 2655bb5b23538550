#pragma once

namespace Vesk {

// One rectangle of a motion zone made of windows.
struct MotionWindow {
    unsigned long Left = 0;
    unsigned long Top = 0;
    unsigned long Right = 0;
    unsigned long Bottom = 0;

    bool operator==(const MotionWindow& other) const {
        return Left == other.Left && Top == other.Top && Right == other.Right && Bottom == other.Bottom;
    }
    bool operator!=(const MotionWindow& other) const { return !(*this == other); }
};

} // namespace Vesk
