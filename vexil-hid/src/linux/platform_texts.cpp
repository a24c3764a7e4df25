// The library's texts on Linux, where access comes from the udev rule.
#include "platform_texts.hpp"

#include <fmt/format.h>

#include "vexil/hid.hpp"

namespace vexil {

std::string_view permission_denied_text() noexcept {
    return "permission denied opening Razer HID device. Run `vexil udev install` to grant the local user "
           "access on Linux, or run with sudo";
}

// Opening a device no record holds needs root, as writing the models file does.
std::string add_model_command(std::uint16_t vendor_id, std::uint16_t product_id) {
    return fmt::format("sudo vexil probe {} --save", vid_pid_text(vendor_id, product_id));
}

}  // namespace vexil
