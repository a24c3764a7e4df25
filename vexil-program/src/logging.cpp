// The programs' logging start-up from the -v count and the environment.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "vexil/program.hpp"

namespace vexil::program {

void set_up_logging(const LogSetup& setup, unsigned verbose) {
    const char* env_filter = std::getenv(LOG_FILTER_ENV);
    const char* env_style = std::getenv(LOG_STYLE_ENV);
    // The program's own target first, then what its libraries export.
    std::vector<std::string_view> filter_targets{setup.program};
    filter_targets.insert(filter_targets.end(), setup.library_filter_targets.begin(),
                          setup.library_filter_targets.end());
    std::vector<std::string_view> loggers{setup.program};
    loggers.insert(loggers.end(), setup.library_loggers.begin(), setup.library_loggers.end());
    const LogFilter filter =
        parse_log_filter(env_filter != nullptr ? env_filter : default_log_filter(filter_targets, verbose));
    install_loggers(
        loggers, filter,
        parse_log_style(env_style != nullptr ? std::optional<std::string_view>{env_style} : std::nullopt));
    // Straight to stderr, so a filter that silences everything still shows them.
    for (const std::string& warning : filter.warnings) {
        fmt::print(stderr, "warning: {}\n", warning);
    }
}

}  // namespace vexil::program
