#pragma once

namespace Vesk {

// One row of a disk's self-monitoring (S.M.A.R.T.) attribute table. A plain value.
struct HddSmartAttr {
    unsigned char AttrId = 0;
    // Raw value of the attribute.
    unsigned int AttrValue = 0;
    // Current and worst normalised values.
    unsigned char Value = 0;
    unsigned char Worst = 0;
    unsigned int Threshold = 0;
    unsigned short Status = 0;

    bool operator==(const HddSmartAttr& other) const {
        return AttrId == other.AttrId && AttrValue == other.AttrValue && Value == other.Value && Worst == other.Worst &&
               Threshold == other.Threshold && Status == other.Status;
    }
};

} // namespace Vesk
