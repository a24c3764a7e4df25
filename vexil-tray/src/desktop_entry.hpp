// The XDG autostart entry's text (a desktop entry file).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vexil::tray {

inline constexpr std::string_view AUTOSTART_FILE_NAME = "vexil-tray.desktop";

// One Exec argument quoted as the desktop entry format asks: plain when it
// holds no reserved character, else in double quotes with the quote, the
// backtick, the dollar and the backslash escaped; then, for the file's
// string syntax, backslashes and control characters escaped and % doubled.
[[nodiscard]] std::string desktop_exec_argument(std::string_view argument);

// The whole entry: starts `program` with `options` at log-in.
[[nodiscard]] std::string autostart_entry(std::string_view program, std::span<const std::string> options);

}  // namespace vexil::tray
