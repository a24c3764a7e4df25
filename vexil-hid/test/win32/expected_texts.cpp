#include "expected_texts.hpp"

namespace vexil::test {

std::string_view expected_permission_denied_message() {
    return "permission denied opening Razer HID device. Close other programs that control the mouse, or run "
           "Vexil as administrator";
}

}  // namespace vexil::test
