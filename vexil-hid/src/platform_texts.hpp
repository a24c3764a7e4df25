// The library's texts that differ between platforms, one file per platform.
#pragma once

#include <string_view>

namespace vexil {

// The fixed message of ErrorKind::PermissionDenied: what was refused and
// how to get access on this platform.
[[nodiscard]] std::string_view permission_denied_text() noexcept;

}  // namespace vexil
