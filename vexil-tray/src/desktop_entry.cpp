// The XDG autostart entry's text and the Exec key's quoting (a desktop
// entry file; only Linux writes one).
#include "desktop_entry.hpp"

#include <fmt/format.h>

namespace vexil::tray {
namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view RESERVED = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

std::string desktop_exec_argument(std::string_view argument) {
    std::string quoted;
    const bool needs_quotes = argument.empty() || argument.find_first_of(RESERVED) != std::string_view::npos;
    if (needs_quotes) quoted += '"';
    for (const char c : argument) {
        if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
    }
    if (needs_quotes) quoted += '"';

    // The value is a string: a backslash is written as two, control
    // characters as escapes, and a literal % in Exec as %%.
    std::string escaped;
    for (const char c : quoted) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '%':
                escaped += "%%";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string autostart_entry(std::string_view program, std::span<const std::string> options) {
    std::string exec = desktop_exec_argument(program);
    for (const std::string& option : options) exec += ' ' + desktop_exec_argument(option);
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Vexil battery tray\n"
        "Comment=The wireless mouse's battery in the system tray\n"
        "Exec={}\n"
        "Icon=io.github.vexil.Vexil\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n",
        exec);
}

}  // namespace vexil::tray
