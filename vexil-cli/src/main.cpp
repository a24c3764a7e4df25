// vexil: the command line, then one subcommand, all of its output through
// one OutputFile over stdout.
#include <fmt/format.h>
#include <fmt/ostream.h>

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
#include "models_command.hpp"
#include "output.hpp"
#include "platform_commands.hpp"
#include "probe_command.hpp"
#include "set_command.hpp"

namespace {

using namespace vexil::cli;

using vexil::program::version_text;

int run(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
    return std::visit(
        [&](const auto& command) -> int {
            using C = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<C, ListCommand>) {
                return run_list(command, udev_rule_files(), out, err);
            } else if constexpr (std::is_same_v<C, InfoCommand>) {
                return run_info(command, out, err);
            } else if constexpr (std::is_same_v<C, SetCommand>) {
                return run_set(command, out, err);
            } else if constexpr (std::is_same_v<C, ProbeCommand>) {
                return run_probe(command, out, err);
            } else if constexpr (std::is_same_v<C, ForgetCommand>) {
                return run_forget(command, out, err);
            } else {
                return run_platform_command(command_line.command, out, err);
            }
        },
        command_line.command);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed stderr must not become the
    // rule file or a device node.
    vexil::program::protect_standard_streams();
    // A closed pipe (vexil info | head -1) shows as a write error, which
    // finish_output turns into a quiet end.
    vexil::program::ignore_broken_pipes();
    OutputFile out{stdout};
    std::vector<std::string> args = vexil::program::utf8_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    const auto command_line = parse_command_line(args, version_text(), out.stream(), std::cerr);
    int status = 0;
    if (!command_line) {
        status = command_line.error();
    } else {
        // The command logs under its own target; -vv also shows the session
        // layer's failed reads.
        vexil::program::set_up_logging({.program = LOG_TARGET,
                                        .library_filter_targets = vexil::session::LIBRARY_LOG_FILTER_TARGETS,
                                        .library_loggers = vexil::session::LIBRARY_LOGGERS},
                                       command_line->verbose);
        status = run(*command_line, out.stream(), std::cerr);
    }
    return finish_output(out, status, std::cerr);
}
