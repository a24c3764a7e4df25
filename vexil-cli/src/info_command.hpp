// `vexil info`: the connect-time snapshot of one mouse, as text or JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vexil/hid.hpp>

#include "command_line.hpp"

namespace vexil::cli {

// "Label  value" lines, the values in one column; absent values are left out.
[[nodiscard]] std::string info_text(const DeviceSpec& spec, const session::DeviceState& state);
// One object with the keys documented in vexil(1); absent values have no key.
[[nodiscard]] std::string info_json(const DeviceSpec& spec, const session::DeviceState& state);

// Opens the mouse as the window does, reads the snapshot and prints it.
[[nodiscard]] int run_info(const InfoCommand& command, std::ostream& out, std::ostream& err);

}  // namespace vexil::cli
