// The library's texts each platform must show, written out in full so a
// change to the shipped text fails a test. One file per platform.
#pragma once

#include <string_view>

namespace vexil::test {

[[nodiscard]] std::string_view expected_permission_denied_message();
// The command that adds the model of the unknown device 1532:00e0.
[[nodiscard]] std::string_view expected_add_command_00e0();

}  // namespace vexil::test
