#pragma once
// What the processor offers beyond the build's baseline, for the few loops that have a wider way.
// PLOTVANE_CPU=avx2 in the environment leaves AVX-512 unused, PLOTVANE_CPU=baseline both, so
// that the narrower ways can be run (and tested) on a machine that has the wider ones.
#include <cstdlib>
#include <cstring>

namespace plotvane {

#if defined(__x86_64__)
// The widest the environment allows: 0 baseline, 1 AVX2, 2 AVX-512.
inline int WidestAllowed() {
    static const int widest = [] {
        const char* cap = std::getenv("PLOTVANE_CPU");
        return !cap ? 2 : std::strcmp(cap, "baseline") == 0 ? 0 : std::strcmp(cap, "avx2") == 0 ? 1 : 2;
    }();
    return widest;
}

// Whether AVX2 runs here, looked up once, whenever first asked (a static initialiser too).
inline bool Avx2Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return WidestAllowed() >= 1 && __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

// Whether AVX-512 runs here with the 64-bit lanes' extras (VL, DQ, BW), looked up once.
inline bool Avx512Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return WidestAllowed() >= 2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    }();
    return available;
}
#endif

}  // namespace plotvane
