// Runs a built program as a child process, as a user or a script would,
// and collects what it printed: the tests of the built `vexil` and
// `vexil-gui` share it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::test {

struct Outcome {
    int status = -1;  // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

using EnvChanges = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

// Where the child's standard output goes.
enum class StdoutTo {
    Capture,     // a file, read back into Outcome::out
    DevFull,     // /dev/full: every write fails with ENOSPC
    ClosedPipe,  // a pipe whose reading end is already closed: EPIPE
};

struct RunOptions {
    // Variables to set or unset on top of the test's own environment, from
    // which CLEARED_VARIABLES are always removed.
    EnvChanges env;
    // Run as this user and group instead (needs the test to run as root).
    std::optional<unsigned> uid;
    StdoutTo stdout_to = StdoutTo::Capture;
    // The child's working directory, when not the test's.
    std::optional<std::filesystem::path> cwd;
};

// What the test's own environment may hold that would change a run: the
// display (a run must not open a window by accident), the logger's
// variables, the simulated mice and a preloaded library.
inline constexpr std::string_view CLEARED_VARIABLES[] = {
    "DISPLAY",    "WAYLAND_DISPLAY",   "VEXIL_LOG",         "VEXIL_LOG_STYLE", "HIDSIM_MICE",
    "HIDSIM_LOG", "HIDSIM_INIT_FAILS", "HIDSIM_DEVICE_DIR", "LD_PRELOAD",
};

// Runs `program` with `args`; standard input is /dev/null.
[[nodiscard]] Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                                  const RunOptions& options = {});

// "name 'arg' 'arg'", for failure messages.
[[nodiscard]] std::string describe(std::string_view name, const std::vector<std::string>& args);

// The user id nobody has, for running without root's rights.
inline constexpr unsigned NOBODY = 65534;

}  // namespace vexil::test
