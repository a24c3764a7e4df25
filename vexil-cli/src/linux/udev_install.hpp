// `vexil udev install` and `vexil udev uninstall`: the rule file, then udevadm.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "command_line.hpp"
#include "rule_shadow.hpp"

namespace vexil::cli {

// Runs one program from its argument vector: run_program, or a test's stand-in.
using ProgramRunner = std::function<std::expected<int, std::error_code>(std::span<const std::string>)>;

// "vexil udev <action>" with the target's --dir (when it is not the
// default; quoted for a POSIX shell where needed) and --no-reload.
[[nodiscard]] std::string udev_command(std::string_view action, const UdevTarget& target);

// "cannot <verb> <path>: <system text>", plus how to run it as root when
// the system said no for lack of rights.
[[nodiscard]] std::string file_error_message(std::string_view verb, const std::filesystem::path& path,
                                             std::error_code error, std::string_view root_command);

// When the packaged rule exists, says that the package already provides
// access and writes nothing. Otherwise writes the rule file into
// target.dir, then (unless told not to) reloads udev and re-triggers hidraw
// devices. One line per step on `out`; a missing or failing udevadm, or a
// directory that would not sync after the rule was put in place, is
// reported on `err` and does not fail the command. Returns the exit
// status: 1 when the file could not be written.
[[nodiscard]] int install_udev_rule(const UdevTarget& target, std::string_view rule_text,
                                    const std::filesystem::path& packaged_rule, const ProgramRunner& runner,
                                    std::ostream& out, std::ostream& err);

// Writes the added models' rule file (ADDED_UDEV_RULE_FILE_NAME) into
// target.dir, then reloads as install does; `root_command` is what to run
// with sudo when the system said no. Returns 1 when it could not be written.
[[nodiscard]] int install_added_rule(const UdevTarget& target, std::string_view rule_text,
                                     std::string_view root_command, const ProgramRunner& runner,
                                     std::ostream& out, std::ostream& err);

// Removes the added models' rule file, and reloads when it was there.
[[nodiscard]] int remove_added_rule(const UdevTarget& target, std::string_view root_command,
                                    const ProgramRunner& runner, std::ostream& out, std::ostream& err);

// Removes the local rule file if it is there, then reloads as install
// does; the packaged rule is left alone.
[[nodiscard]] int uninstall_udev_rule(const UdevTarget& target, const std::filesystem::path& packaged_rule,
                                      const ProgramRunner& runner, std::ostream& out, std::ostream& err);

}  // namespace vexil::cli
