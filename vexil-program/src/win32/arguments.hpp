// The wide command line as UTF-8 arguments, apart for testing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::program::win32 {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string to_utf8(std::wstring_view text);

// The arguments of a command line split as Windows programs split them
// (CommandLineToArgvW), each as UTF-8; nullopt when it cannot be split.
[[nodiscard]] std::optional<std::vector<std::string>> split_command_line(const wchar_t* command_line);

}  // namespace vexil::program::win32
