/*
 * Puts udev rule files in place or removes them, then has udevadm apply the change. Both
 * installers end in write_rule, which reloads only after the file is written; the two removers
 * likewise delete first and reload afterwards. Programs are started through the runner passed in,
 * not directly. A failed write or removal returns FAILURE, with a sudo command added when
 * permission was the cause, while a failed reload is reported but leaves the result at 0.
 */
#include "udev_install.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ostream>
#include <vector>

#include "file_writing.hpp"
#include "output.hpp"
#include "udev_rule.hpp"

namespace vexil::cli {
namespace {

// Reload first, so the trigger's change events meet the new rules.
const std::array<std::vector<std::string>, 2> UDEVADM_STEPS{{
    {"udevadm", "control", "--reload-rules"},
    {"udevadm", "trigger", "--action=change", "--subsystem-match=hidraw"},
}};

// For display only: the words are joined unquoted, which suits the fixed udevadm steps. The runner
// gets the argument list itself.
std::string command_text(std::span<const std::string> argv) {
    return fmt::format("{}", fmt::join(argv, " "));
}

// The steps from `first` on, as one line to paste.
std::string remaining_commands(std::size_t first) {
    std::vector<std::string> commands;
    for (std::size_t i = first; i < UDEVADM_STEPS.size(); ++i) {
        commands.push_back(command_text(UDEVADM_STEPS[i]));
    }
    // Joined with && so that a pasted line also stops at the first step that fails.
    return fmt::format("{}", fmt::join(commands, " && "));
}

// The file is in place whatever happens here, so nothing below fails the command.
void reload_udev(const ProgramRunner& runner, std::ostream& out, std::ostream& err) {
    // The first step that does not succeed ends the loop, because a trigger is of use only after a
    // completed reload.
    for (std::size_t i = 0; i < UDEVADM_STEPS.size(); ++i) {
        const std::vector<std::string>& argv = UDEVADM_STEPS[i];
        const auto status = runner(argv);
        if (status && *status == 0) {
            fmt::print(out, "Ran: {}\n", command_text(argv));
            continue;
        }
        // No status means the program could not be run at all, and a missing udevadm gets its own
        // wording. Otherwise it ran and returned a status other than 0.
        const std::string problem =
            !status ? (status.error() == std::errc::no_such_file_or_directory
                           ? std::string{"udevadm not found on PATH"}
                           : fmt::format("cannot run udevadm: {}", status.error().message()))
                    : fmt::format("{} failed with exit status {}", command_text(argv), *status);
        // Starts at the failed step: if the reload fails, both commands are shown; if only the
        // trigger fails, just that one.
        fmt::print(err, "{}. Run as root by hand: {}\n", problem, remaining_commands(i));
        return;
    }
}

// Words a POSIX shell takes as they are; anything else is single-quoted.
std::string shell_quoted(std::string_view word) {
    // An empty word is not plain, as it would vanish from the command line; it comes out as ''.
    const bool plain = !word.empty() && std::ranges::all_of(word, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view{"_-./,:+@%="}.find(c) != std::string_view::npos;
    });
    if (plain) return std::string{word};
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added and the quoting opened again: it's becomes 'it'\''s'.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Writes one rule file into target.dir, then (unless told not to) reloads
// udev. 1 when the file could not be written.
int write_rule(const UdevTarget& target, std::string_view name, std::string_view rule_text,
               std::string_view root_command, const ProgramRunner& runner, std::ostream& out,
               std::ostream& err) {
    const std::filesystem::path path = target.dir / name;
    const auto written = write_file_atomically(target.dir, name, rule_text);
    // Returns before any reload, since no new rule is there to load.
    if (!written) {
        fmt::print(err, "Error: {}\n", file_error_message("write", path, written.error(), root_command));
        return FAILURE;
    }
    fmt::print(out, "Wrote {}\n", path.string());
    // The rule is in place; only its surviving a crash is in doubt.
    if (written->sync_error) {
        fmt::print(err, "Warning: cannot sync {}: {}. The rule is in place, but a crash may undo it.\n",
                   target.dir.string(), written->sync_error->message());
    }
    if (target.reload) {
        reload_udev(runner, out, err);
    }
    return 0;
}

}  // namespace

// Builds the command that repeats this action on the same target, for use in messages. Options at
// their defaults are left out: install with /run/udev/rules.d and no reload gives "vexil udev
// install --dir /run/udev/rules.d --no-reload".
std::string udev_command(std::string_view action, const UdevTarget& target) {
    std::string command = fmt::format("vexil udev {}", action);
    if (target.dir != DEFAULT_UDEV_RULES_DIR) command += " --dir " + shell_quoted(target.dir.string());
    if (!target.reload) command += " --no-reload";
    return command;
}

std::string file_error_message(std::string_view verb, const std::filesystem::path& path,
                               std::error_code error, std::string_view root_command) {
    std::string message = fmt::format("cannot {} {}: {}", verb, path.string(), error.message());
    // The sudo hint is limited to the two permission errors; for others, such as a full disk, root
    // would not help.
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        message += fmt::format(". Run: sudo {}", root_command);
    }
    return message;
}

int install_udev_rule(const UdevTarget& target, std::string_view rule_text,
                      const std::filesystem::path& packaged_rule, const ProgramRunner& runner,
                      std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = target.dir / UDEV_RULE_FILE_NAME;
    // A packaged rule makes a local copy needless, so this returns success without writing or
    // reloading. A local file from earlier may still be there, hence the check for a shadowing
    // one, whose warning names the uninstall command.
    if (file_exists(packaged_rule)) {
        fmt::print(out, "The package already provides access: {} is installed. Nothing written.\n",
                   packaged_rule.string());
        if (auto warning = shadow_warning(path, packaged_rule, udev_command("uninstall", target))) {
            fmt::print(err, "{}\n", *warning);
        }
        return 0;
    }
    return write_rule(target, UDEV_RULE_FILE_NAME, rule_text, udev_command("install", target), runner, out,
                      err);
}

// Unlike install_udev_rule, this does not look for a packaged rule. The caller supplies the root
// command because the retry is not a `vexil udev` call.
int install_added_rule(const UdevTarget& target, std::string_view rule_text, std::string_view root_command,
                       const ProgramRunner& runner, std::ostream& out, std::ostream& err) {
    return write_rule(target, ADDED_UDEV_RULE_FILE_NAME, rule_text, root_command, runner, out, err);
}

int remove_added_rule(const UdevTarget& target, std::string_view root_command, const ProgramRunner& runner,
                      std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = target.dir / ADDED_UDEV_RULE_FILE_NAME;
    const auto removed = remove_file(path);
    if (!removed) {
        fmt::print(err, "Error: {}\n", file_error_message("remove", path, removed.error(), root_command));
        return FAILURE;
    }
    // If there was no file, nothing is printed and udev is not reloaded, since its rules have not
    // changed.
    if (*removed) {
        fmt::print(out, "Removed {}\n", path.string());
        if (target.reload) reload_udev(runner, out, err);
    }
    return 0;
}

int uninstall_udev_rule(const UdevTarget& target, const std::filesystem::path& packaged_rule,
                        const ProgramRunner& runner, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = target.dir / UDEV_RULE_FILE_NAME;
    const auto removed = remove_file(path);
    if (!removed) {
        // Still there: say what it hides before saying why it stayed.
        if (auto warning = shadow_warning(path, packaged_rule, udev_command("uninstall", target))) {
            fmt::print(err, "{}\n", *warning);
        }
        fmt::print(err, "Error: {}\n",
                   file_error_message("remove", path, removed.error(), udev_command("uninstall", target)));
        return FAILURE;
    }
    // A missing file counts as success, so uninstall can be repeated.
    if (*removed) {
        fmt::print(out, "Removed {}\n", path.string());
    } else {
        fmt::print(out, "Nothing to remove: {} does not exist\n", path.string());
    }
    // Reloads even when nothing was removed, unlike remove_added_rule, so a repeated uninstall can
    // make up for a reload that failed before.
    if (target.reload) {
        reload_udev(runner, out, err);
    }
    return 0;
}

}  // namespace vexil::cli
