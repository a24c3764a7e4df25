// `vexil set`: one change, sent as the one library command the window's
// matching Apply button sends.
#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <vexil/hid.hpp>

#include "command_line.hpp"

namespace vexil::cli {

// The change the request makes on a mouse with this record: the named zone
// looked up (any case; the first zone when none is named). An unknown zone
// is refused with the valid names. A record without lighting gets an empty
// zone, which the library refuses as not supported before sending anything.
[[nodiscard]] std::expected<session::Change, std::string> resolve_change(const SetRequest& request,
                                                                         const DeviceSpec& spec);

// Opens the mouse, then sends the change; nothing is read or written besides.
[[nodiscard]] int run_set(const SetCommand& command, std::ostream& out, std::ostream& err);

}  // namespace vexil::cli
