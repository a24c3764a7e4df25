// vexil-tray: command line, logging, then the platform's tray around the
// battery watch; or, with --autostart, the autostart entry alone.
#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <vexil/hid.hpp>
#include <vexil/program.hpp>
#include <vexil/session.hpp>

#include "platform.hpp"
#include "tray_host.hpp"
#include "tray_options.hpp"

namespace {

int run(int argc, char** argv) {
    // A GUI-subsystem program on Windows: help and errors go to the console
    // it was started from, if any.
    vexil::program::attach_parent_console();
    vexil::program::protect_standard_streams();
    vexil::program::ignore_broken_pipes();

    const auto options =
        vexil::tray::parse_tray_options(vexil::program::utf8_arguments(argc, argv), std::cout, std::cerr);
    if (!options) return options.error();
    vexil::program::set_up_logging({.program = vexil::tray::TRAY_LOG_TARGET,
                                    .library_filter_targets = vexil::session::LIBRARY_LOG_FILTER_TARGETS,
                                    .library_loggers = vexil::session::LIBRARY_LOGGERS},
                                   options->verbose);

    if (options->autostart) {
        if (const auto failed = vexil::tray::set_autostart(*options->autostart, options->carried)) {
            fmt::print(stderr, "vexil-tray: {}\n", *failed);
            return 1;
        }
        fmt::print("vexil-tray: {}\n", *options->autostart ? "starts with the session from now on"
                                                           : "no longer starts with the session");
        return 0;
    }

    auto hid = vexil::HidContext::create();
    if (!hid) {
        fmt::print(stderr, "vexil-tray: {}\n", hid.error().message());
        return 1;
    }
    return vexil::tray::run_tray(vexil::session::BatteryWatch(*hid, options->selector, options->thresholds,
                                                              vexil::session::models_file_path()));
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
