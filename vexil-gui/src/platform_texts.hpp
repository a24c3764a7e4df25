// The window's texts that differ between platforms, one file per platform.
#pragma once

#include <span>
#include <string_view>

namespace vexil::gui {

// The permission screen's hint, one centred line per entry: what to do when
// the mouse could not be opened for lack of rights.
[[nodiscard]] std::span<const std::string_view> permission_hint();

}  // namespace vexil::gui
