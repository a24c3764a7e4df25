/*
 * Checks whether a local rule file hides a packaged one, and words the warning that tells the user
 * how to remove it.
 */
#include "rule_shadow.hpp"

#include <fmt/format.h>

#include <system_error>

namespace vexil::cli {

bool file_exists(const std::filesystem::path& path) {
    std::error_code ignored;
    // The overload with an error code does not throw, so an unreadable directory gives false.
    // Symlinks are followed, so a dangling one counts as absent.
    return std::filesystem::exists(path, ignored);
}

std::optional<std::string> shadow_warning(const std::filesystem::path& local_rule,
                                          const std::filesystem::path& packaged_rule,
                                          std::string_view remove_command) {
    if (!file_exists(local_rule) || !file_exists(packaged_rule)) return std::nullopt;
    return fmt::format(
        "Warning: {} shadows the packaged rule {}, so package upgrades do not reach it. Remove it with: "
        "sudo {}",
        local_rule.string(), packaged_rule.string(), remove_command);
}

}  // namespace vexil::cli
