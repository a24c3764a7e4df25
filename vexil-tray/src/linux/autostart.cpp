// Starting with the session on Linux: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/vexil-tray.desktop (~/.config when unset).
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "desktop_entry.hpp"
#include "platform.hpp"

namespace vexil::tray {
namespace {

// The autostart folder, or empty when neither variable gives an absolute
// path (a relative XDG_CONFIG_HOME is ignored, as the base directory rules
// say).
std::filesystem::path autostart_folder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
        const std::filesystem::path folder(config);
        if (folder.is_absolute()) return folder / "autostart";
    }
    if (const char* home = std::getenv("HOME")) {
        const std::filesystem::path folder(home);
        if (folder.is_absolute()) return folder / ".config" / "autostart";
    }
    return {};
}

}  // namespace

std::optional<std::string> set_autostart(bool on, std::span<const std::string> options) {
    const std::filesystem::path folder = autostart_folder();
    if (folder.empty()) return "neither XDG_CONFIG_HOME nor HOME names a folder for the autostart entry";
    const std::filesystem::path entry = folder / AUTOSTART_FILE_NAME;
    std::error_code error;
    if (!on) {
        std::filesystem::remove(entry, error);
        if (error) return fmt::format("cannot remove {}: {}", entry.string(), error.message());
        return std::nullopt;
    }

    const std::filesystem::path program = executable_path();
    if (program.empty()) return "cannot find this program's own executable";
    std::filesystem::create_directories(folder, error);
    if (error) return fmt::format("cannot create {}: {}", folder.string(), error.message());
    // Written beside and renamed, so a session starting meanwhile never
    // reads half an entry.
    const std::filesystem::path partial = folder / (std::string(AUTOSTART_FILE_NAME) + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << autostart_entry(program.string(), options);
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return fmt::format("cannot write {}", partial.string());
        }
    }
    std::filesystem::rename(partial, entry, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return fmt::format("cannot write {}: {}", entry.string(), error.message());
    }
    return std::nullopt;
}

}  // namespace vexil::tray
