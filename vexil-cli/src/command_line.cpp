// Builds the CLI11 definition of every subcommand and reads it back into a
// Command. Only parses: nothing here opens a device or touches a file.
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>
#include <utility>

namespace vexil::cli {
namespace {

constexpr unsigned MAX_VERBOSE = 255;

}  // namespace

std::expected<CommandLine, int> parse_command_line(const std::vector<std::string>& args,
                                                   std::string_view version, std::ostream& out,
                                                   std::ostream& err) {
    CLI::App app{"Razer mouse settings from the command line", "vexil"};
    // Options of the top level still count after a subcommand: `vexil info -vv`.
    app.fallthrough();
    app.require_subcommand(1);
    app.set_version_flag("-V,--version", "vexil " + std::string{version});

    std::size_t verbose = 0;
    // Counted occurrences only: "--verbose=5" is a usage error, not five.
    app.add_flag("-v,--verbose", verbose, "Increase log verbosity. -v info, -vv debug, -vvv trace")
        ->disable_flag_override();

    CLI::App* udev = app.add_subcommand("udev", "Give the local user access to supported mice");
    udev->require_subcommand(1);
    CLI::App* udev_rule = udev->add_subcommand("rule", "Print the udev rule");

    UdevInstallCommand install;
    CLI::App* udev_install =
        udev->add_subcommand("install", "Install the udev rule and apply it to plugged-in mice");
    udev_install->add_option("--dir", install.dir, "Rules directory")
        ->type_name("DIR")
        ->capture_default_str();
    bool install_no_reload = false;
    udev_install->add_flag("--no-reload", install_no_reload, "Do not run udevadm afterwards");

    UdevUninstallCommand uninstall;
    CLI::App* udev_uninstall = udev->add_subcommand("uninstall", "Remove the udev rule");
    udev_uninstall->add_option("--dir", uninstall.dir, "Rules directory")
        ->type_name("DIR")
        ->capture_default_str();
    bool uninstall_no_reload = false;
    udev_uninstall->add_flag("--no-reload", uninstall_no_reload, "Do not run udevadm afterwards");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return std::unexpected(status == static_cast<int>(CLI::ExitCodes::Success) ? 0 : USAGE_ERROR);
    }

    CommandLine command_line{.verbose = static_cast<unsigned>(std::min<std::size_t>(verbose, MAX_VERBOSE)),
                             .command = UdevRuleCommand{}};
    if (udev_install->parsed()) {
        install.reload = !install_no_reload;
        command_line.command = std::move(install);
    } else if (udev_uninstall->parsed()) {
        uninstall.reload = !uninstall_no_reload;
        command_line.command = std::move(uninstall);
    } else if (udev_rule->parsed()) {
        command_line.command = UdevRuleCommand{};
    }
    return command_line;
}

}  // namespace vexil::cli
