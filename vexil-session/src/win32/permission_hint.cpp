// The permission hint on Windows, where another program holding the mouse
// is the usual reason it cannot be opened.
#include <array>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

constexpr std::array<std::string_view, 3> PERMISSION_HINT{
    "Permission denied opening the HID device.",
    "Close other programs that control the mouse,",
    "or run Vexil as administrator.",
};

}  // namespace

std::span<const std::string_view> permission_hint() { return PERMISSION_HINT; }

}  // namespace vexil::session
