// What a fuzz target asserts about a reader beyond "does not crash": a broken promise stops the run
// with the message, and libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, message)                                                 \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", message, #condition); \
            std::abort();                                                              \
        }                                                                              \
    } while (0)
