// vexil: the command line, then one subcommand.
#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "info_command.hpp"
#include "list_command.hpp"
#include "run_program.hpp"
#include "set_command.hpp"
#include "udev_install.hpp"
#include "udev_rule.hpp"

namespace {

using namespace vexil::cli;

using vexil::session::version_text;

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
    vexil::session::protect_standard_streams();
    // Output to a closed pipe (vexil info | head -1) must fail quietly.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto command_line = parse_command_line(args, version_text(), std::cout, std::cerr);
    if (!command_line) {
        return command_line.error();
    }
    vexil::session::set_up_logging(command_line->verbose);
    return run(*command_line);
}
