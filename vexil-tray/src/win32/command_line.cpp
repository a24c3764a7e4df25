// Windows hands a program one string; the program splits it. These are
// the splitting rules of CommandLineToArgvW run backwards.
#include "command_line.hpp"

#include "wide_text.hpp"

namespace vexil::tray::win32 {

std::wstring quote_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote escape it and each other; elsewhere
        // they are literal.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted.push_back(c);
        backslashes = 0;
    }
    // Before the closing quote they would escape it: double them.
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring command_line(const std::filesystem::path& program, std::span<const std::string> arguments) {
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const std::string& argument : arguments) {
        line += L' ';
        line += quote_argument(to_wide(argument));
    }
    return line;
}

}  // namespace vexil::tray::win32
