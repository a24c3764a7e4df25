// The UI's faces on Windows: Segoe UI, regular and bold, from the system
// fonts folder.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "fonts.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vexil::gui {
namespace {

constexpr const char* BODY_FILE = "segoeui.ttf";
constexpr const char* HEADING_FILE = "segoeuib.ttf";

struct TaskMemRelease {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

// The known Fonts folder, else %WINDIR%\Fonts; nullopt when neither is known.
std::optional<std::filesystem::path> fonts_folder() {
    wchar_t* known = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &known);
    const std::unique_ptr<wchar_t, TaskMemRelease> owned{known};
    if (SUCCEEDED(result) && known != nullptr) {
        return std::filesystem::path(known);
    }
    const wchar_t* windows = _wgetenv(L"WINDIR");
    if (windows == nullptr || *windows == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path(windows) / L"Fonts";
}

}  // namespace

UiFontFaces find_ui_fonts() {
    const std::optional<std::filesystem::path> folder = fonts_folder();
    if (!folder) {
        return {};
    }
    return faces_in_folder(*folder, BODY_FILE, HEADING_FILE);
}

}  // namespace vexil::gui
