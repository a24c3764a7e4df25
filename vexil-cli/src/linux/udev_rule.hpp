// The udev rule that gives the local seat's user access to the catalogue's mice.
#pragma once

#include <string>
#include <string_view>

namespace vexil::cli {

// Sorts before 73-seat-late.rules, where the uaccess tag is acted on.
inline constexpr std::string_view UDEV_RULE_FILE_NAME = "70-vexil.rules";

// Where the distribution package installs the rule. A file of the same
// name in /etc/udev/rules.d, where `vexil udev install` writes, overrides it.
inline constexpr std::string_view PACKAGED_UDEV_RULE = "/usr/lib/udev/rules.d/70-vexil.rules";
static_assert(PACKAGED_UDEV_RULE.ends_with(UDEV_RULE_FILE_NAME));

// The whole rule file: a header comment naming `version` (the program's
// version text), then one hidraw line per catalogued vendor and product id.
[[nodiscard]] std::string udev_rule_text(std::string_view version);

}  // namespace vexil::cli
