// This program's own executable, for the window beside it and the Run value.
#pragma once

#include <filesystem>

namespace vexil::tray::win32 {

// The full path of the running executable; empty if Windows cannot say.
[[nodiscard]] std::filesystem::path executable_path();

}  // namespace vexil::tray::win32
