// Runs the built `vexil` as a child process and collects what it printed.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexil::cli::test {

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
    // which the logger's variables and HIDSIM_* are always removed.
    EnvChanges env;
    // Run as this user and group instead (needs the test to run as root).
    std::optional<unsigned> uid;
    StdoutTo stdout_to = StdoutTo::Capture;
    // The child's working directory, when not the test's.
    std::optional<std::filesystem::path> cwd;
};

// `env` plus what runs the binary over the simulated mice `mice` (as
// HIDSIM_MICE takes them): libhidsim preloaded in place of hidapi.
[[nodiscard]] EnvChanges with_hidsim(const std::string& mice, EnvChanges env = {});

// Runs VEXIL_BINARY with `args`; standard input is /dev/null.
[[nodiscard]] Outcome run_vexil(const std::vector<std::string>& args, const RunOptions& options = {});

// "vexil 'arg' 'arg'", for failure messages.
[[nodiscard]] std::string describe(const std::vector<std::string>& args);

// The user id nobody has, for running without root's rights.
inline constexpr unsigned NOBODY = 65534;

}  // namespace vexil::cli::test
