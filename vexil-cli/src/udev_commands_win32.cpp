#include <fmt/format.h>
#include <fmt/ostream.h>

#include <ostream>

#include "udev_commands.hpp"

namespace vexil::cli {

void add_udev_commands(CLI::App& app, Command& /*chosen*/, std::ostream& err) {
    // Hidden from --help, and taking whatever follows it (actions, options,
    // --help), so every `vexil udev ...` gets the same answer. CLI11's exit
    // returns a RuntimeError's status without printing anything of its own.
    CLI::App* udev = app.add_subcommand("udev", "");
    udev->group("");
    udev->set_help_flag();
    // The top level falls through to let options follow subcommands; here
    // that would hand the words after `udev` back to it as errors.
    udev->fallthrough(false);
    udev->allow_extras();
    udev->prefix_command();
    udev->callback([&err] {
        fmt::print(err, "vexil: udev rules exist only on Linux\n");
        throw CLI::RuntimeError(USAGE_ERROR);
    });
}

// add_udev_commands records no udev command here.
int run_udev_command(const Command& /*command*/, std::ostream& /*out*/, std::ostream& err) {
    fmt::print(err, "vexil: udev rules exist only on Linux\n");
    return USAGE_ERROR;
}

std::optional<RuleFiles> udev_rule_files() { return std::nullopt; }

}  // namespace vexil::cli
