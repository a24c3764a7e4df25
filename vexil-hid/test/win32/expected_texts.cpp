/*
 * Supplies fixed texts as views of string literals, so callers free nothing and the views stay
 * valid throughout.
 */
#include "expected_texts.hpp"

namespace vexil::test {

std::string_view expected_permission_denied_message() {
    return "permission denied opening Razer HID device. Close other programs that control the mouse, or run "
           "Vexil as administrator";
}

std::string_view expected_add_command_00e0() { return "vexil probe 1532:00e0 --save"; }

}  // namespace vexil::test
