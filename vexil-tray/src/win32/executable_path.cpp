// This program's executable on Windows: the module that started the process.
#include "platform.hpp"

// clang-format off
#include <windows.h>
// clang-format on

#include <string>

namespace vexil::tray {

std::filesystem::path executable_path() {
    // Paths may exceed MAX_PATH; grow until the whole name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

}  // namespace vexil::tray
