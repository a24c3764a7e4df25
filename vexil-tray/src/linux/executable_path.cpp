// This program's executable on Linux: the kernel's link for the process.
#include <system_error>

#include "platform.hpp"

namespace vexil::tray {

std::filesystem::path executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return path;
}

}  // namespace vexil::tray
