// The window's texts each platform must show, written out in full so a
// change to the shipped text fails a test. One file per platform.
#pragma once

#include <string>
#include <vector>

namespace vexil::gui::test {

// The permission screen's hint lines, in order.
[[nodiscard]] std::vector<std::string> expected_permission_hint();

// The command the no-device screen offers for a Razer device 1532:00e0.
[[nodiscard]] std::string expected_add_command_00e0();

}  // namespace vexil::gui::test
