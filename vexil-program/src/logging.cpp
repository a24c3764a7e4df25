// The programs' logging start-up from the -v count and the environment.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "vexil/program.hpp"

namespace vexil::program {

void set_up_logging(const LogSetup& setup, unsigned verbose) {
    const char* env_filter = std::getenv(LOG_FILTER_ENV);
    const char* env_style = std::getenv(LOG_STYLE_ENV);
    const LogFilter filter =
        parse_log_filter(env_filter != nullptr ? env_filter : default_log_filter(setup.default_filter, verbose));
    install_loggers(setup.loggers, filter, parse_log_style(env_style != nullptr ? std::optional<std::string_view>{env_style}
                                                                 : std::nullopt));
    // Straight to stderr, so a filter that silences everything still shows them.
    for (const std::string& warning : filter.warnings) {
        fmt::print(stderr, "warning: {}\n", warning);
    }
}

}  // namespace vexil::program
