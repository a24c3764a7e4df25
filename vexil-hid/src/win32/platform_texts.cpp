// The library's texts on Windows, where another program holding the mouse
// is the usual reason it cannot be opened.
#include "platform_texts.hpp"

#include <fmt/format.h>

#include "vexil/hid.hpp"

namespace vexil {

std::string_view permission_denied_text() noexcept {
    return "permission denied opening Razer HID device. Close other programs that control the mouse, or "
           "run Vexil as administrator";
}

// The portable and installed programs need no elevation to open a mouse.
std::string add_model_command(std::uint16_t vendor_id, std::uint16_t product_id) {
    return fmt::format("vexil probe {} --save", vid_pid_text(vendor_id, product_id));
}

}  // namespace vexil
