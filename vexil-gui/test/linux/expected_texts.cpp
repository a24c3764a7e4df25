/*
 * Gives the texts expected on Linux: the permission hint, line by line, and the command that
 * probes and saves a mouse.
 */
#include "expected_texts.hpp"

namespace vexil::gui::test {

std::vector<std::string> expected_permission_hint() {
    return {"Permission denied opening the HID node.", "Install the bundled udev rule: `vexil udev install`",
            "(or launch this program with sudo)."};
}

std::string expected_add_command_00e0() { return "sudo vexil probe 1532:00e0 --save"; }

}  // namespace vexil::gui::test
