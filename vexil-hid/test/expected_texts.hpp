// The library's texts each platform must show, written out in full so a
// change to the shipped text fails a test. One file per platform.
#pragma once

#include <string_view>

namespace vexil::test {

[[nodiscard]] std::string_view expected_permission_denied_message();

}  // namespace vexil::test
