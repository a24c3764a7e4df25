/*
 * Parses the arguments and hands the resulting command to its run function, with two string
 * streams in place of stdout and stderr. If parsing yields no command, its error value becomes the
 * status and nothing runs.
 */
#include "sim_fixture.hpp"

#include "command_line.hpp"
#include "info_command.hpp"
#include "list_command.hpp"
#include "probe_command.hpp"
#include "set_command.hpp"

namespace vexil::cli::test {

CommandRun run_command(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    const auto parsed = parse_command_line(args, "test", out, err);
    if (!parsed) {
        run.status = parsed.error();
    } else if (const auto* set = std::get_if<SetCommand>(&parsed->command)) {
        run.status = run_set(*set, out, err);
    } else if (const auto* info = std::get_if<InfoCommand>(&parsed->command)) {
        run.status = run_info(*info, out, err);
    } else if (const auto* probe = std::get_if<ProbeCommand>(&parsed->command)) {
        run.status = run_probe(*probe, out, err);
    } else if (const auto* list = std::get_if<ListCommand>(&parsed->command)) {
        // No rule files: no shadowing warning.
        run.status = run_list(*list, std::nullopt, out, err);
    } else {
        // ADD_FAILURE records the failure without leaving the function, so the caller still gets
        // its captured text, with status at its initial -1.
        ADD_FAILURE() << "not a device command";
    }
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace vexil::cli::test
