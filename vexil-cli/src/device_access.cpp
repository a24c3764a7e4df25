// Whether the current user may open one enumerated HID interface.
#include "device_access.hpp"

#include <utility>

namespace vexil::cli {

Result<void> check_access(const HidDeviceEntry& entry) {
    // The transport closes the node again as it goes out of scope.
    Result<Transport> opened = Transport::open_entry(entry);
    if (!opened) return std::unexpected(std::move(opened.error()));
    return {};
}

}  // namespace vexil::cli
