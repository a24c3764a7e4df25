#include "expected_texts.hpp"

namespace vexil::test {

std::string_view expected_permission_denied_message() {
    return "permission denied opening Razer HID device. Run `vexil udev install` to grant the local user "
           "access "
           "on Linux, or run with sudo";
}

}  // namespace vexil::test
