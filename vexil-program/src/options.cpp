// The options both programs share, on CLI11.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vexil/program.hpp"

namespace vexil::program {
namespace {

constexpr std::size_t MAX_VERBOSE = 255;

// Keeps "Usage: <name> ..." as the help's usage line on every CLI11: from
// 2.5 it prints the name alone there.
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, name);
        const std::string label = get_label("Usage") + ":";
        // The label goes in only where CLI11 left it out: "test [OPTIONS]" becomes "Usage: test
        // [OPTIONS]", and a line that has it stays as it is. An empty name is excluded because
        // find would match it at position 0.
        if (const std::size_t at = usage.find(name);
            !name.empty() && at != std::string::npos && usage.find(label) == std::string::npos) {
            usage.insert(at, label + " ");
        }
        return usage;
    }
};

void use_formatter(CLI::App& command, const std::shared_ptr<CLI::Formatter>& formatter) {
    command.formatter(formatter);
    // The filter accepts everything because get_subcommands() without one returns just the
    // subcommands already parsed, and here parsing has not begun.
    for (CLI::App* subcommand : command.get_subcommands([](CLI::App*) { return true; })) {
        use_formatter(*subcommand, formatter);
    }
}

}  // namespace

void use_help_formatter(CLI::App& command) { use_formatter(command, std::make_shared<UsageFormatter>()); }

void parse_arguments(CLI::App& command, const std::vector<std::string>& arguments) {
    use_help_formatter(command);
    // CLI11 takes a vector in reverse and without the program's name.
    std::vector<std::string> reversed;
    // The name comes last in reverse, so stopping one short drops it: {"test", "-d", "7"} becomes
    // {"7", "-d"}. An empty vector has no element to step back over.
    if (!arguments.empty()) {
        reversed.assign(arguments.rbegin(), arguments.rend() - 1);
    }
    command.parse(reversed);
}

void SharedOptions::add_verbose(CLI::App& command) {
    // Counted occurrences only: "--verbose=5" is a usage error, not five.
    command.add_flag("-v,--verbose", verbose_, "Increase log verbosity. -v info, -vv debug, -vvv trace")
        ->disable_flag_override();
}

void SharedOptions::add_device(CLI::App& command) {
    // The commands share one device_text_; the option pointers are kept so device() can tell
    // whether one of them was used.
    device_options_.push_back(
        command
            .add_option("-d,--device", device_text_,
                        "Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`)")
            ->type_name("VID:PID"));
}

unsigned SharedOptions::verbose() const noexcept {
    return static_cast<unsigned>(std::min(verbose_, MAX_VERBOSE));
}

std::optional<std::string> SharedOptions::device() const {
    // The count decides, not the text, so --device "" comes back as an empty string for the
    // caller's parser to judge, not as an absent option.
    const bool given =
        std::ranges::any_of(device_options_, [](const CLI::Option* o) { return o->count() > 0; });
    if (!given) return std::nullopt;
    return device_text_;
}

int report_invalid_option(std::ostream& err, std::string_view option, std::string_view message) {
    fmt::print(err, "invalid {}: {}\n", option, message);
    return USAGE_ERROR;
}

int finish_parse(const CLI::App& command, const CLI::ParseError& error, std::ostream& out,
                 std::ostream& err) {
    // exit() prints the help or the error and returns CLI11's own code, which is folded into 0 or
    // USAGE_ERROR.
    const int status = command.exit(error, out, err);
    return status == static_cast<int>(CLI::ExitCodes::Success) ? 0 : USAGE_ERROR;
}

}  // namespace vexil::program
