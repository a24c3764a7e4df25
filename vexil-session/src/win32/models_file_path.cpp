// The models file on Windows: the user's roaming application data, since a
// portable copy writes nothing beside itself that another copy would miss.
#include <cstdlib>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

// A variable's value in UTF-16, as Windows keeps it; empty when unset.
std::wstring environment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value == nullptr ? std::wstring{} : std::wstring{value};
}

}  // namespace

std::filesystem::path models_file_path() {
    const std::wstring env_name{MODELS_FILE_ENV,
                                MODELS_FILE_ENV + std::char_traits<char>::length(MODELS_FILE_ENV)};
    if (std::wstring named = environment(env_name.c_str()); !named.empty()) return named;
    const std::wstring app_data = environment(L"APPDATA");
    if (app_data.empty()) return {};
    return std::filesystem::path{app_data} / L"Vexil" / L"mice.json";
}

}  // namespace vexil::session
