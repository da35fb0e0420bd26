#pragma once

// Stops the fuzzer at a broken invariant, so it records the input.
inline void require(bool condition) {
    if (!condition)
        __builtin_trap();
}
