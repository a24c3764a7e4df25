// Running another program directly, with an argument vector and no shell.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <system_error>

namespace vexil::cli {

// Runs argv[0], found on PATH, with the process's environment and standard
// streams, and waits for it. Its exit status, 128 + the signal number when a
// signal ended it, or the error of starting it (ENOENT: not on PATH).
[[nodiscard]] std::expected<int, std::error_code> run_program(std::span<const std::string> argv);

}  // namespace vexil::cli
