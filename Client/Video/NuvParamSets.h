#pragma once

#include <cstddef>

// The picture-size classes of the decoder wrapper and the sequence and picture parameter sets it puts in front of
// the first key frame of the recorder families whose streams carry none. Constant data: any thread.
class NuvParamSets {
public:
    static constexpr int kClassCount = 7;
    // The class for sizes outside the table; only host type 3 streams may use it.
    static constexpr int kOtherSizeClass = 6;
    // The family whose streams decode as they are, in any size.
    static constexpr int kUnlinkedHostType = 3;
    // The largest picture such a stream carries: the widest and the tallest of the recorders' resolutions
    // (3840 x 2160 and 3200 x 2400).
    static constexpr int kLargestWidth = 3840;
    static constexpr int kLargestHeight = 2400;

    struct Bytes {
        const unsigned char* data;
        size_t length;
    };
    struct Sets {
        Bytes sps;
        Bytes pps;
    };

    // The class 0-5 of a table size, or kOtherSizeClass.
    static int SizeClass(int width, int height);
    // Whether a stream of the host type may carry pictures of this size: a table size, or for the unlinked family
    // any size up to the largest.
    static bool SizeAllowed(int hostType, int width, int height);
    // The built-in sets of a table size class for host type 0 (set A), 2 (set B) or 4 (set C); false for other
    // host types and classes.
    static bool ForHost(int hostType, int sizeClass, Sets& sets);
};
