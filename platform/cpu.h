#pragma once
// What the processor offers beyond the build's baseline, for the few loops that have a wider way.

namespace plotvane {

#if defined(__x86_64__)
// Whether AVX2 runs here, looked up once, whenever first asked (a static initialiser too).
inline bool Avx2Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

// Whether AVX-512 runs here with the 64-bit lanes' extras (VL, DQ, BW), looked up once.
inline bool Avx512Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    }();
    return available;
}
#endif

}  // namespace plotvane
