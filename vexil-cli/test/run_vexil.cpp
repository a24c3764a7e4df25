#include "run_vexil.hpp"

#include <cstdlib>

namespace vexil::cli::test {

EnvChanges with_hidsim(const std::string& mice, EnvChanges env) {
    env["LD_PRELOAD"] = HIDSIM_LIBRARY;
    // In a sanitizer build the preloaded library comes before ASan's runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] =
        std::string{"verify_asan_link_order=0"} + (asan != nullptr ? std::string{":"} + asan : "");
    env["HIDSIM_MICE"] = mice;
    return env;
}

}  // namespace vexil::cli::test
