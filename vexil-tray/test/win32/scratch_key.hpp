// A registry key of the current user's for one test, deleted with all it
// holds; optionally it stands in for all of HKEY_CURRENT_USER in this
// process, so the code under test never writes the real user's values.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <optional>
#include <string>

namespace vexil::tray::test {

class ScratchKey {
public:
    enum class Redirect : bool { No, Yes };
    // A volatile key refuses keys below it that are not volatile: a key
    // the code under test cannot create its own keys in.
    enum class Kind : bool { Plain, Volatile };

    explicit ScratchKey(Redirect redirect, Kind kind = Kind::Plain)
        : path_(L"Software\\Vexil tests " + std::to_wstring(GetCurrentProcessId())),
          redirected_(redirect == Redirect::Yes) {
        const DWORD options = kind == Kind::Volatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
        if (redirected_ && key_ != nullptr) RegOverridePredefKey(HKEY_CURRENT_USER, key_);
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey() {
        if (redirected_) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (key_ != nullptr) RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }

    // Below HKEY_CURRENT_USER, for a program started by the test.
    [[nodiscard]] const std::wstring& path() const { return path_; }

    // A string value in `subkey` of the scratch key (empty: the key
    // itself), nullopt when there is none.
    [[nodiscard]] std::optional<std::wstring> value(const std::wstring& subkey, const wchar_t* name) const {
        DWORD size = 0;
        if (RegGetValueW(key_, subkey.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::wstring text(size / sizeof(wchar_t), L'\0');
        if (RegGetValueW(key_, subkey.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        text.resize(size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }

private:
    std::wstring path_;
    bool redirected_;
    HKEY key_ = nullptr;
};

}  // namespace vexil::tray::test
