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
#endif

}  // namespace plotvane
