#pragma once

#include <cstdio>
#include <cstdlib>

namespace VeskFuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz invariant broken: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

} // namespace VeskFuzz

// An invariant of a parser's output; a break aborts, so that the fuzzer keeps the input and a test fails.
#define VESK_FUZZ_CHECK(condition) ((condition) ? (void)0 : ::VeskFuzz::Fail(#condition, __FILE__, __LINE__))
