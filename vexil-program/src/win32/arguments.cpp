// Windows hands main() its arguments in the ANSI code page, which loses
// characters outside it; the wide command line has them all.

// First: windows.h defines `interface`, a name the library's header uses.
#include "vexil/program.hpp"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <climits>
#include <memory>

#include "arguments.hpp"

namespace vexil::program {
namespace win32 {
namespace {

struct LocalRelease {
    void operator()(LPWSTR* arguments) const { LocalFree(arguments); }
};

}  // namespace

std::string to_utf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::optional<std::vector<std::string>> split_command_line(const wchar_t* command_line) {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalRelease> wide{CommandLineToArgvW(command_line, &count)};
    if (wide == nullptr || count < 0) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(to_utf8(wide.get()[i]));
    }
    return arguments;
}

}  // namespace win32

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    if (auto arguments = win32::split_command_line(GetCommandLineW())) {
        return *std::move(arguments);
    }
    return {argv, argv + (argc > 0 ? argc : 0)};
}

}  // namespace vexil::program
