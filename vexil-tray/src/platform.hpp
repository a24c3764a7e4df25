// What the tray needs from its platform besides the tray itself, one file
// per concern per platform.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vexil/session.hpp>

namespace vexil::tray {

// The local wall-clock time now (local_time.cpp).
[[nodiscard]] session::ClockTime local_clock_time();

// This program's executable file, absolute (executable_path.cpp).
[[nodiscard]] std::filesystem::path executable_path();

// Starts `program` with `arguments`, detached, without waiting for it and
// without a shell; false when it could not be started (launch.cpp).
bool launch(const std::filesystem::path& program, std::span<const std::string> arguments);

// The window program to start for "Open Vexil": the one beside this
// executable (with the same extension) first, else the name alone for a
// search of PATH (window_program.cpp).
[[nodiscard]] std::filesystem::path window_program();

// Turns starting with the session on (with these options) or off: an XDG
// autostart entry on Linux, a Run value on Windows (autostart.cpp).
// Returns the error text on failure.
[[nodiscard]] std::optional<std::string> set_autostart(bool on, std::span<const std::string> options);

}  // namespace vexil::tray
