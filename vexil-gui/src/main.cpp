// vexil-gui: command line, logging, then the window with App inside.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vexil/hid.hpp>
#include <vexil/session.hpp>

#include "app.hpp"
#include "shell.hpp"

namespace {

using vexil::gui::App;
using vexil::gui::Clock;

// Usage errors of every kind leave with this status.
constexpr int USAGE_ERROR = 2;

struct Cli {
    std::uint8_t verbose = 0;
    std::optional<std::string> device;
};

// The window shell drives App through this.
class AppClient final : public vexil::gui::FrameClient {
public:
    AppClient(std::optional<vexil::DeviceSelector> selector, Clock::time_point now)
        : app_(std::move(selector), now) {}

    Clock::duration update(Clock::time_point now) override { return app_.update(now); }

private:
    App app_;
};

// Parses the arguments; an exit status when the program ends here (help,
// version, usage error), after CLI11 has printed what belongs to it.
std::expected<Cli, int> parse_command_line(int argc, char** argv) {
    CLI::App command{"Razer mouse configurator", "vexil-gui"};
    command.set_version_flag("-V,--version", fmt::format("vexil-gui {}", vexil::session::version_text()));

    std::size_t verbose = 0;
    // Counted occurrences only: "--verbose=5" is a usage error, not five.
    command.add_flag("-v,--verbose", verbose, "Increase log verbosity. -v info, -vv debug, -vvv trace")
        ->disable_flag_override();
    std::string device;
    CLI::Option* device_option =
        command
            .add_option("-d,--device", device,
                        "Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`)")
            ->type_name("VID:PID");

    try {
        command.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = command.exit(e);
        return std::unexpected(status == static_cast<int>(CLI::ExitCodes::Success) ? 0 : USAGE_ERROR);
    }

    Cli cli;
    cli.verbose = static_cast<std::uint8_t>(std::min<std::size_t>(verbose, 255));
    if (device_option->count() > 0) {
        cli.device = std::move(device);
    }
    return cli;
}

int run(int argc, char** argv) {
    // Before anything opens a file: with stderr closed, the X connection
    // could take descriptor 2 and the log lines would corrupt it.
    vexil::session::protect_standard_streams();
    // A log line to a closed pipe (vexil-gui -vvv | head) must fail
    // quietly, not end the window.
    std::signal(SIGPIPE, SIG_IGN);

    auto cli = parse_command_line(argc, argv);
    if (!cli) {
        return cli.error();
    }
    vexil::session::set_up_logging(cli->verbose);

    std::optional<vexil::DeviceSelector> selector;
    if (cli->device) {
        auto parsed = vexil::parse_vid_pid(*cli->device);
        if (!parsed) {
            fmt::print(stderr, "invalid --device: {}\n", parsed.error().message());
            return USAGE_ERROR;
        }
        selector = *parsed;
    }

    const vexil::gui::WindowOptions options{
        .title = "Vexil Configurator", .width = 720, .height = 520, .min_width = 520, .min_height = 380};
    const auto shell =
        vexil::gui::run_shell(options, [selector]() -> std::unique_ptr<vexil::gui::FrameClient> {
            return std::make_unique<AppClient>(selector, Clock::now());
        });
    if (!shell) {
        fmt::print(stderr, "Error: {}\n", shell.error());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
