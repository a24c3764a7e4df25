// The `udev` subcommand: rules that give the local user access to the
// mice. udev exists only on Linux; elsewhere `vexil udev` is a hidden
// command that says so. CMake picks udev_commands_linux.cpp or
// udev_commands_win32.cpp.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>

#include "command_line.hpp"
#include "list_command.hpp"

namespace vexil::cli {

// Adds `udev` and its actions to `app`; their callbacks record what was
// asked in `chosen`. Where there is no udev, `udev` says so on `err` and
// the parse ends with a usage error.
void add_udev_commands(CLI::App& app, Command& chosen, std::ostream& err);

// Runs a udev command parsed by add_udev_commands; the exit status.
[[nodiscard]] int run_udev_command(const Command& command, std::ostream& out, std::ostream& err);

// The rule files `list` checks for shadowing; none where there is no udev.
[[nodiscard]] std::optional<RuleFiles> udev_rule_files();

}  // namespace vexil::cli
