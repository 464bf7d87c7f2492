/*
 * Builds a one-line description of the target instruction set. It uses the architecture name
 * macro, or "unknown" when none is defined, and lists each extension macro the compiler defined.
 */
#include "frame/build_target.h"

#ifndef VOSTREL_ARCH_NAME
#define VOSTREL_ARCH_NAME "unknown"
#endif

namespace vostrel {

std::string buildTargetLine() {
    std::string extensions;
    // Unused when the build targets none of the extensions below.
    [[maybe_unused]] auto add = [&](const char* name) {
        // Names are joined by single spaces, so a build with all four reads "popcnt bmi2 avx2
        // avx512f".
        extensions += extensions.empty() ? name : std::string(" ") + name;
    };
#ifdef __POPCNT__
    add("popcnt");
#endif
#ifdef __BMI2__
    add("bmi2");
#endif
#ifdef __AVX2__
    add("avx2");
#endif
#ifdef __AVX512F__
    add("avx512f");
#endif
    std::string line = "instruction set: " VOSTREL_ARCH_NAME;
    if (!extensions.empty()) line += " (" + extensions + ")";
    return line;
}

}  // namespace vostrel
