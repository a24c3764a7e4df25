// The library's texts on Linux, where access comes from the udev rule.
#include "platform_texts.hpp"

namespace vexil {

std::string_view permission_denied_text() noexcept {
    return "permission denied opening Razer HID device. Run `vexil udev install` to grant the local user "
           "access on Linux, or run with sudo";
}

}  // namespace vexil
