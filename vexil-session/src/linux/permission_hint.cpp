// The permission hint on Linux, where access comes from the udev rule.
#include <array>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

constexpr std::array<std::string_view, 3> PERMISSION_HINT{
    "Permission denied opening the HID node.",
    "Install the bundled udev rule: `vexil udev install`",
    "(or launch this program with sudo).",
};

}  // namespace

std::span<const std::string_view> permission_hint() { return PERMISSION_HINT; }

}  // namespace vexil::session
