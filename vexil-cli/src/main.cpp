// vexil: the command line, then one subcommand.
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>
#include <vexil/program.hpp>
#include <vexil/session.hpp>

#include "command_line.hpp"
#include "info_command.hpp"
#include "list_command.hpp"
#include "run_program.hpp"
#include "set_command.hpp"
#include "udev_install.hpp"
#include "udev_rule.hpp"

namespace {

using namespace vexil::cli;

using vexil::program::version_text;

// The command logs under its own target; -vv also shows the session
// layer's failed reads.
constexpr std::string_view CLI_LOG_TARGET = "vexil_cli";
constexpr std::array<std::string_view, 3> LOG_FILTER_TARGETS{CLI_LOG_TARGET,
                                                             vexil::session::SESSION_LOG_TARGET, "vexil_hid"};
constexpr std::array<std::string_view, 3> LOGGERS{CLI_LOG_TARGET, vexil::session::SESSION_LOG_TARGET,
                                                  vexil::TRANSPORT_LOG_TARGET};

int run(const CommandLine& command_line) {
    return std::visit(
        [](const auto& command) -> int {
            using C = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<C, ListCommand>) {
                return run_list(command, std::cout, std::cerr);
            } else if constexpr (std::is_same_v<C, InfoCommand>) {
                return run_info(command, std::cout, std::cerr);
            } else if constexpr (std::is_same_v<C, SetCommand>) {
                return run_set(command, std::cout, std::cerr);
            } else if constexpr (std::is_same_v<C, UdevRuleCommand>) {
                fmt::print("{}", udev_rule_text(version_text()));
                return 0;
            } else if constexpr (std::is_same_v<C, UdevInstallCommand>) {
                return install_udev_rule(command.target, udev_rule_text(version_text()), run_program,
                                         std::cout, std::cerr);
            } else if constexpr (std::is_same_v<C, UdevUninstallCommand>) {
                return uninstall_udev_rule(command.target, run_program, std::cout, std::cerr);
            }
        },
        command_line.command);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed stderr must not become the
    // rule file or a device node.
    vexil::program::protect_standard_streams();
    // Output to a closed pipe (vexil info | head -1) must fail quietly.
    vexil::program::ignore_broken_pipes();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto command_line = parse_command_line(args, version_text(), std::cout, std::cerr);
    if (!command_line) {
        return command_line.error();
    }
    vexil::program::set_up_logging({.default_filter = LOG_FILTER_TARGETS, .loggers = LOGGERS},
                                   command_line->verbose);
    return run(*command_line);
}
