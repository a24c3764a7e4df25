// Windows has no udev: its one platform subcommand is a hidden `udev`
// that says so, whatever follows it.
#include "platform_commands.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <ostream>

namespace vexil::cli {

void add_platform_commands(CLI::App& app, Command& /*chosen*/, std::ostream& err) {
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

// add_platform_commands records no command here.
int run_platform_command(const Command& /*command*/, std::ostream& /*out*/, std::ostream& err) {
    fmt::print(err, "vexil: udev rules exist only on Linux\n");
    return USAGE_ERROR;
}

std::optional<RuleFiles> udev_rule_files() { return std::nullopt; }

// Windows opens any HID device for its user: nothing to grant.
int grant_added_models_access(std::span<const ModelRecord> /*records*/, std::string_view /*root_command*/,
                              std::ostream& /*out*/, std::ostream& /*err*/) {
    return 0;
}

}  // namespace vexil::cli
