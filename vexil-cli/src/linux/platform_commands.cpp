// Linux's own subcommands: `udev rule`, `udev install` and `udev uninstall`.
#include "platform_commands.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vexil/program.hpp>

#include "linux/udev_install.hpp"
#include "linux/udev_rule.hpp"
#include "posix/run_program.hpp"

namespace vexil::cli {
namespace {

// The options install and uninstall share, as CLI11 fills them in.
struct UdevTargetOptions {
    std::filesystem::path dir{DEFAULT_UDEV_RULES_DIR};
    // Kept in the negative because a CLI11 flag sets its bool to true when given; target() turns
    // it round.
    bool no_reload = false;

    [[nodiscard]] UdevTarget target() const { return {.dir = dir, .reload = !no_reload}; }
};

// CLI11 writes into the fields of `options` while parsing, so the object must outlive both this
// call and the parse.
CLI::App* add_udev_target(CLI::App& udev, const std::string& name, const std::string& description,
                          UdevTargetOptions& options) {
    CLI::App* command = udev.add_subcommand(name, description);
    // An existing directory, so a mistyped or empty one writes nothing.
    command->add_option("--dir", options.dir, "Rules directory")
        ->type_name("DIR")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    command->add_flag("--no-reload", options.no_reload, "Do not run udevadm afterwards");
    return command;
}

}  // namespace

void add_platform_commands(CLI::App& app, Command& chosen, std::ostream& /*err*/) {
    CLI::App* udev = app.add_subcommand("udev", "Give the local user access to supported mice");
    // A bare `vexil udev` is a usage error, since one subcommand must follow.
    udev->require_subcommand(1);
    // The callbacks store their result through a reference, so `chosen` has to live until parsing
    // is over.
    udev->add_subcommand("rule", "Print the udev rule")->callback([&chosen] { chosen = UdevRuleCommand{}; });
    // Owned by the callbacks, so they live as long as the app that fills them in.
    auto install = std::make_shared<UdevTargetOptions>();
    // target() is called inside the callback, which runs once the options have been parsed; called
    // out here, it would always yield the defaults.
    add_udev_target(*udev, "install", "Install the udev rule and apply it to plugged-in mice", *install)
        ->callback([&chosen, install] { chosen = UdevInstallCommand{install->target()}; });
    // A second set of options, so that install and uninstall do not write to the same fields.
    auto uninstall = std::make_shared<UdevTargetOptions>();
    add_udev_target(*udev, "uninstall", "Remove the udev rule", *uninstall)->callback([&chosen, uninstall] {
        chosen = UdevUninstallCommand{uninstall->target()};
    });
}

int run_platform_command(const Command& command, std::ostream& out, std::ostream& err) {
    const std::string version{program::version_text()};
    return std::visit(
        [&](const auto& c) -> int {
            using C = std::decay_t<decltype(c)>;
            // The lambda is compiled for every alternative of Command, so the branch is chosen by
            // type, and the last one has to take the commands that do not belong to udev.
            if constexpr (std::is_same_v<C, UdevRuleCommand>) {
                fmt::print(out, "{}", udev_rule_text(version));
                return 0;
            } else if constexpr (std::is_same_v<C, UdevInstallCommand>) {
                return install_udev_rule(c.target, udev_rule_text(version), PACKAGED_UDEV_RULE, run_program,
                                         out, err);
            } else if constexpr (std::is_same_v<C, UdevUninstallCommand>) {
                return uninstall_udev_rule(c.target, PACKAGED_UDEV_RULE, run_program, out, err);
            } else {
                fmt::print(err, "vexil: not a udev command\n");
                return 1;
            }
        },
        command);
}

// Names the default directory, whatever --dir an earlier install was given. The optional is always
// filled here.
std::optional<RuleFiles> udev_rule_files() {
    return RuleFiles{.local = std::filesystem::path{DEFAULT_UDEV_RULES_DIR} / UDEV_RULE_FILE_NAME,
                     .packaged = PACKAGED_UDEV_RULE};
}

int grant_added_models_access(std::span<const ModelRecord> records, std::string_view root_command,
                              std::ostream& out, std::ostream& err) {
    // A variable that is set but empty counts as unset and falls back to the default directory;
    // taken literally, it would give an empty path.
    const char* named = std::getenv(ADDED_UDEV_RULES_DIR_ENV);
    const UdevTarget target{.dir = named != nullptr && *named != '\0'
                                       ? std::filesystem::path{named}
                                       : std::filesystem::path{DEFAULT_UDEV_RULES_DIR},
                            .reload = true};
    // No rules folder, no udev: nothing would read a rule there.
    if (!records.empty() && !std::filesystem::is_directory(target.dir)) {
        fmt::print(out, "No added rule written: {} does not exist (no udev here)\n", target.dir.string());
        return 0;
    }
    // An empty list deletes the added rule instead of writing one without models. The folder check
    // above does not apply then, and a rule that does not exist is no failure.
    return records.empty()
               ? remove_added_rule(target, root_command, run_program, out, err)
               : install_added_rule(target, added_rule_text(records), root_command, run_program, out, err);
}

}  // namespace vexil::cli
