// The build's version text: "<rev7> (<rev12>, built <RFC 3339 UTC time>)".
#pragma once

#include <string_view>

namespace vexil::gui {

// Fixed at build time; 55 characters.
[[nodiscard]] std::string_view version_text() noexcept;

}  // namespace vexil::gui
