// vexil-gui: command line, logging, then the window with App inside.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vexil/hid.hpp>
#include <vexil/program.hpp>
#include <vexil/session.hpp>

#include "app.hpp"
#include "shell.hpp"

namespace {

using vexil::gui::App;
using vexil::gui::Clock;

// The window shell drives App through this.
class AppClient final : public vexil::gui::FrameClient {
public:
    AppClient(std::optional<vexil::DeviceSelector> selector, Clock::time_point now)
        : app_(std::move(selector), now, vexil::session::models_file_path()) {}

    Clock::duration update(Clock::time_point now) override { return app_.update(now); }

private:
    App app_;
};

// The command line's definition: -V, -v and --device.
void define_command_line(CLI::App& command, vexil::program::SharedOptions& shared) {
    command.set_version_flag("-V,--version", fmt::format("vexil-gui {}", vexil::program::version_text()));
    shared.add_verbose(command);
    shared.add_device(command);
}

int run(int argc, char** argv) {
    // Started from a console on Windows, print there; only then are the
    // streams that are still missing filled.
    vexil::program::attach_parent_console();
    // Before anything opens a file: with stderr closed, the X connection
    // could take descriptor 2 and the log lines would corrupt it.
    vexil::program::protect_standard_streams();
    // A log line to a closed pipe (vexil-gui -vvv | head) must fail
    // quietly, not end the window.
    vexil::program::ignore_broken_pipes();

    CLI::App command{"Razer mouse configurator", "vexil-gui"};
    vexil::program::SharedOptions shared;
    define_command_line(command, shared);
    try {
        vexil::program::parse_arguments(command, vexil::program::utf8_arguments(argc, argv));
    } catch (const CLI::ParseError& e) {
        // Help, version or a usage error, printed by CLI11.
        return vexil::program::finish_parse(command, e, std::cout, std::cerr);
    }
    // Logging first, so a malformed VEXIL_LOG is reported even when the
    // selector is refused.
    // The window logs under its own target; the session layer's and the
    // library's lines follow -v too.
    vexil::program::set_up_logging({.program = vexil::gui::GUI_LOG_TARGET,
                                    .library_filter_targets = vexil::session::LIBRARY_LOG_FILTER_TARGETS,
                                    .library_loggers = vexil::session::LIBRARY_LOGGERS},
                                   shared.verbose());
    const auto device =
        vexil::program::parse_option("--device", shared.device(), vexil::parse_vid_pid, std::cerr);
    if (!device) {
        return device.error();
    }
    const std::optional<vexil::DeviceSelector> selector = *device;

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
