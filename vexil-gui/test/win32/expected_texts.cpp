/*
 * Holds the Windows wording of the permission hint, one string per line, and of the probe command,
 * without sudo.
 */
#include "expected_texts.hpp"

namespace vexil::gui::test {

std::vector<std::string> expected_permission_hint() {
    return {"Permission denied opening the HID device.", "Close other programs that control the mouse,",
            "or run Vexil as administrator."};
}

std::string expected_add_command_00e0() { return "vexil probe 1532:00e0 --save"; }

}  // namespace vexil::gui::test
