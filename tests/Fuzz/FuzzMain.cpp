// The libFuzzer program of one target; VESK_FUZZ_ENTRY names its entry point.

#include "tests/Fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return VESK_FUZZ_ENTRY(data, size);
}
