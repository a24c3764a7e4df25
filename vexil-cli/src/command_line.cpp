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

// The options install and uninstall share, as CLI11 fills them in.
struct UdevTargetOptions {
    std::filesystem::path dir{DEFAULT_UDEV_RULES_DIR};
    bool no_reload = false;

    [[nodiscard]] UdevTarget target() const { return {.dir = dir, .reload = !no_reload}; }
};

CLI::App* add_udev_target(CLI::App& udev, const std::string& name, const std::string& description,
                          UdevTargetOptions& options) {
    CLI::App* command = udev.add_subcommand(name, description);
    command->add_option("--dir", options.dir, "Rules directory")->type_name("DIR")->capture_default_str();
    command->add_flag("--no-reload", options.no_reload, "Do not run udevadm afterwards");
    return command;
}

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

    // Each subcommand's callback records what it was asked to do.
    Command chosen = UdevRuleCommand{};

    CLI::App* list =
        app.add_subcommand("list", "List the supported mice present and whether you may open them");
    bool list_json = false;
    list->add_flag("--json", list_json, "Print JSON instead of aligned columns");
    list->callback([&] { chosen = ListCommand{.json = list_json}; });

    CLI::App* udev = app.add_subcommand("udev", "Give the local user access to supported mice");
    udev->require_subcommand(1);
    udev->add_subcommand("rule", "Print the udev rule")->callback([&] { chosen = UdevRuleCommand{}; });
    UdevTargetOptions install;
    add_udev_target(*udev, "install", "Install the udev rule and apply it to plugged-in mice", install)
        ->callback([&] { chosen = UdevInstallCommand{install.target()}; });
    UdevTargetOptions uninstall;
    add_udev_target(*udev, "uninstall", "Remove the udev rule", uninstall)->callback([&] {
        chosen = UdevUninstallCommand{uninstall.target()};
    });

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return std::unexpected(status == static_cast<int>(CLI::ExitCodes::Success) ? 0 : USAGE_ERROR);
    }

    return CommandLine{.verbose = static_cast<unsigned>(std::min<std::size_t>(verbose, MAX_VERBOSE)),
                       .command = std::move(chosen)};
}

}  // namespace vexil::cli
