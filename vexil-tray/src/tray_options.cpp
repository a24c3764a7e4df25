// The tray's command line on CLI11, with vexil-program's shared options.
#include "tray_options.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <CLI/CLI.hpp>
#include <ostream>
#include <vexil/program.hpp>

namespace vexil::tray {
// Parsing runs in two stages: CLI11 fills local variables, then the thresholds and the device are
// checked, and the first failure ends it with an exit status. Options that were given are finally
// spelled out again from the checked values, ready for an autostart entry. Writing or removing
// that entry is left to the caller.
std::expected<TrayOptions, int> parse_tray_options(const std::vector<std::string>& arguments,
                                                   std::ostream& out, std::ostream& err) {
    const session::WarningThresholds defaults;
    // These must hold the defaults before the options are added, because capture_default_str
    // copies the current value into the help text.
    int warn = defaults.warn;
    int critical = defaults.critical;
    std::string autostart;

    CLI::App command{"The wireless Razer mouse's battery in the system tray", "vexil-tray"};
    command.set_version_flag("-V,--version", fmt::format("vexil-tray {}", program::version_text()));
    program::SharedOptions shared;
    shared.add_verbose(command);
    shared.add_device(command);
    const CLI::Option* warn_option =
        command.add_option("--warn", warn, "Notify once when the battery falls below N % (1 to 100)")
            ->type_name("N")
            ->capture_default_str();
    const CLI::Option* critical_option =
        command.add_option("--critical", critical, "Notify again below N % (0 turns it off; below --warn)")
            ->type_name("N")
            ->capture_default_str();
    command
        .add_option("--autostart", autostart,
                    "Start with the session (on) or not (off), carrying the options given with it, and exit")
        ->type_name("on|off")
        ->check(CLI::IsMember({"on", "off"}));

    try {
        program::parse_arguments(command, arguments);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for help and version as well, so the status returned here can be 0.
        return std::unexpected(program::finish_parse(command, e, out, err));
    }

    TrayOptions options;
    options.verbose = shared.verbose();
    // Checked as a pair after parsing, since critical is judged against warn, which may stand
    // later on the command line or keep its default.
    const auto thresholds = session::check_thresholds(warn, critical);
    if (!thresholds) {
        fmt::print(err, "{}\n", thresholds.error());
        return std::unexpected(program::USAGE_ERROR);
    }
    options.thresholds = *thresholds;
    const auto device = program::parse_option("--device", shared.device(), parse_vid_pid, err);
    if (!device) return std::unexpected(device.error());
    options.selector = *device;
    // Empty can only mean not given, as the check admits just on and off; autostart then stays
    // unset.
    if (!autostart.empty()) options.autostart = autostart == "on";

    // The count decides, not the value: --warn 30 is carried as the single argument --warn=30,
    // even if 30 were the default, while an omitted option is left to the default at the later
    // start. The autostart option itself is not carried, or the started tray would exit at once.
    if (warn_option->count() > 0) options.carried.push_back(fmt::format("--warn={}", warn));
    if (critical_option->count() > 0) options.carried.push_back(fmt::format("--critical={}", critical));
    if (options.selector) {
        options.carried.push_back("--device=" +
                                  vid_pid_text(options.selector->vendor_id, options.selector->product_id));
    }
    return options;
}

}  // namespace vexil::tray
