// Runs the built `vexil` as a child process, through the harness the tests
// of both built programs share, and over the simulated mice when asked.
#pragma once

#include <string>
#include <vector>

#include "child_process.hpp"

namespace vexil::cli::test {

using ::vexil::test::EnvChanges;
using ::vexil::test::NOBODY;
using ::vexil::test::Outcome;
using ::vexil::test::RunOptions;
using ::vexil::test::StdoutTo;

// `env` plus what runs the binary over the simulated mice `mice` (as
// HIDSIM_MICE takes them): libhidsim preloaded in place of hidapi.
[[nodiscard]] EnvChanges with_hidsim(const std::string& mice, EnvChanges env = {});

// Runs VEXIL_BINARY with `args`; standard input is /dev/null.
[[nodiscard]] inline Outcome run_vexil(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return ::vexil::test::run_program(VEXIL_BINARY, args, options);
}

// "vexil 'arg' 'arg'", for failure messages.
[[nodiscard]] inline std::string describe(const std::vector<std::string>& args) {
    return ::vexil::test::describe("vexil", args);
}

}  // namespace vexil::cli::test
