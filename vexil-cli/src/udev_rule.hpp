// The udev rule that gives the local seat's user access to the catalogue's mice.
#pragma once

#include <string>
#include <string_view>

namespace vexil::cli {

// Sorts before 73-seat-late.rules, where the uaccess tag is acted on.
inline constexpr std::string_view UDEV_RULE_FILE_NAME = "70-vexil.rules";

// The whole rule file: a header comment naming `version` (the program's
// version text), then one hidraw line per catalogued vendor and product id.
[[nodiscard]] std::string udev_rule_text(std::string_view version);

}  // namespace vexil::cli
