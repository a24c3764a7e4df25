#include "expected_texts.hpp"

namespace vexil::gui::test {

std::vector<std::string> expected_permission_hint() {
    return {"Permission denied opening the HID node.", "Install the bundled udev rule: `vexil udev install`",
            "(or launch this program with sudo)."};
}

}  // namespace vexil::gui::test
