// The subcommands only some platforms have, one file per platform
// (src/<platform>/platform_commands.cpp, picked by CMake). On Linux they are
// `udev rule|install|uninstall`, rules that give the local user access to
// the mice; on Windows, which has no udev, a hidden `udev` that says so.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>
#include <span>
#include <vexil/hid.hpp>

#include "command_line.hpp"
#include "list_command.hpp"

namespace vexil::cli {

// Adds the platform's subcommands to `app`; their callbacks record what was
// asked in `chosen`. A subcommand that exists only to say it does not exist
// here says so on `err` and ends the parse with a usage error.
void add_platform_commands(CLI::App& app, Command& chosen, std::ostream& err);

// Runs a command parsed by add_platform_commands; the exit status.
[[nodiscard]] int run_platform_command(const Command& command, std::ostream& out, std::ostream& err);

// The rule files `list` checks for shadowing; none where there is no udev.
[[nodiscard]] std::optional<RuleFiles> udev_rule_files();

// After the models file changed: gives the local user access to the added
// models' devices, where the platform needs that (Linux: the added udev
// rule written, or removed when no model is left, then udev reloaded), with
// one line per step on `out`. A failure is reported on `err`, with
// `root_command` to run as root where rights were missing; returns 1 then,
// else 0.
[[nodiscard]] int grant_added_models_access(std::span<const ModelRecord> records,
                                            std::string_view root_command, std::ostream& out,
                                            std::ostream& err);

}  // namespace vexil::cli
