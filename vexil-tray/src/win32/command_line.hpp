// A command line for CreateProcessW and the Run value, built so the started
// program's CommandLineToArgvW (and its C run-time) splits it back into
// exactly the arguments given.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vexil::tray::win32 {

// One argument, quoted only when it must be: empty, or holding white space
// or a double quote. Backslashes double only before a quote.
[[nodiscard]] std::wstring quote_argument(std::wstring_view argument);

// The program in double quotes (its path cannot hold one, and the first
// argument knows no backslash escapes), then each UTF-8 argument quoted.
[[nodiscard]] std::wstring command_line(const std::filesystem::path& program,
                                        std::span<const std::string> arguments);

}  // namespace vexil::tray::win32
