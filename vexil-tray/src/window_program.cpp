// Which window program "Open Vexil" starts.
#include <system_error>

#include "platform.hpp"

namespace vexil::tray {

// The tray's own extension is added, so a .exe tray looks for vexil-gui.exe. An empty self path
// would make beside relative to the working directory, hence the bare name.
std::filesystem::path window_program() {
    const std::filesystem::path self = executable_path();
    std::filesystem::path beside = self.parent_path() / "vexil-gui";
    beside += self.extension();
    std::error_code error;
    if (!self.empty() && std::filesystem::is_regular_file(beside, error)) return beside;
    return std::filesystem::path("vexil-gui") += self.extension();
}

}  // namespace vexil::tray
