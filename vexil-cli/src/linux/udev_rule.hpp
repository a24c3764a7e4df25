// The udev rule that gives the local seat's user access to the catalogue's mice.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vexil/hid.hpp>

namespace vexil::cli {

// Sorts before 73-seat-late.rules, where the uaccess tag is acted on.
inline constexpr std::string_view UDEV_RULE_FILE_NAME = "70-vexil.rules";

// Where the distribution package installs the rule. A file of the same
// name in /etc/udev/rules.d, where `vexil udev install` writes, overrides it.
inline constexpr std::string_view PACKAGED_UDEV_RULE = "/usr/lib/udev/rules.d/70-vexil.rules";
static_assert(PACKAGED_UDEV_RULE.ends_with(UDEV_RULE_FILE_NAME));

// The whole rule file: a header comment naming `version` (the program's
// version text), then one hidraw line per catalogued vendor and product id.
// It never reads the models file, so a machine's added models cannot leak
// into a package built there.
[[nodiscard]] std::string udev_rule_text(std::string_view version);

// The added models' rule file, in the directory `vexil udev install` writes
// to; after 70-vexil.rules and still before 73-seat-late.rules.
inline constexpr std::string_view ADDED_UDEV_RULE_FILE_NAME = "71-vexil-added.rules";
// The environment variable that names another directory for it (tests).
inline constexpr const char* ADDED_UDEV_RULES_DIR_ENV = "VEXIL_UDEV_RULES_DIR";

// The added models' rule file: a header comment, then one hidraw line per
// record's ids. Only the ids, as numbers, reach it: no name or other text
// of the models file, so an edited file cannot add a udev key to a rule
// that root installs.
[[nodiscard]] std::string added_rule_text(std::span<const ModelRecord> records);

}  // namespace vexil::cli
