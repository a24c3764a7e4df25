// The window's texts each platform must show, written out in full so a
// change to the shipped text fails a test. One file per platform.
#pragma once

#include <string>
#include <vector>

namespace vexil::gui::test {

// The permission screen's hint lines, in order.
[[nodiscard]] std::vector<std::string> expected_permission_hint();

}  // namespace vexil::gui::test
