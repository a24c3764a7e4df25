// Whether the current user may open one enumerated HID interface.
#pragma once

#include <vexil/hid.hpp>

namespace vexil::cli {

// Opens the entry's node (by path, or by ids and serial when it has none,
// as the transport does) and closes it again at once; nothing is sent.
// The failure is the library's classified error.
[[nodiscard]] Result<void> check_access(const HidDeviceEntry& entry);

}  // namespace vexil::cli
