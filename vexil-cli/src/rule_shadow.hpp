// Whether a rule file is there, and the warning when a local rule shadows
// the packaged one: what `list` and `udev` both check. Plain file checks,
// so this builds wherever the command does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::cli {

// True when something is at `path`; an error checking counts as absent.
[[nodiscard]] bool file_exists(const std::filesystem::path& path);

// The warning line, when both the local rule and the packaged one exist:
// the local copy shadows the packaged rule, and `remove_command` removes it.
[[nodiscard]] std::optional<std::string> shadow_warning(const std::filesystem::path& local_rule,
                                                        const std::filesystem::path& packaged_rule,
                                                        std::string_view remove_command);

}  // namespace vexil::cli
