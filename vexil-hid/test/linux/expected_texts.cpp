/*
 * Supplies the Linux wording of the permission error and of the command that saves the unknown
 * device 1532:00e0.
 */
#include "expected_texts.hpp"

namespace vexil::test {

std::string_view expected_permission_denied_message() {
    return "permission denied opening Razer HID device. Run `vexil udev install` to grant the local user "
           "access "
           "on Linux, or run with sudo";
}

std::string_view expected_add_command_00e0() { return "sudo vexil probe 1532:00e0 --save"; }

}  // namespace vexil::test
