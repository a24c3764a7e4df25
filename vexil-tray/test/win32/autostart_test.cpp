// The Run value: written with the program's quoted path and the options
// given, removed again (already off is no error), and a Run key it cannot
// create reported. HKEY_CURRENT_USER is redirected to a scratch key, so the
// real value is never touched.
#include "platform.hpp"
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_key.hpp"

namespace {

using vexil::tray::test::ScratchKey;

const std::wstring RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(Autostart, WritesAndRemovesTheRunValue) {
    const ScratchKey user{ScratchKey::Redirect::Yes};
    const std::vector<std::string> options{"--warn=20", "--device=1532:00a6", "two words"};
    ASSERT_EQ(vexil::tray::set_autostart(true, options), std::nullopt);
    const std::wstring program = vexil::tray::executable_path().wstring();
    EXPECT_EQ(user.value(RUN_KEY, L"Vexil tray"),
              L"\"" + program + L"\" --warn=20 --device=1532:00a6 \"two words\"");

    ASSERT_EQ(vexil::tray::set_autostart(false, {}), std::nullopt);
    EXPECT_EQ(user.value(RUN_KEY, L"Vexil tray"), std::nullopt);
    EXPECT_EQ(vexil::tray::set_autostart(false, {}), std::nullopt);
}

TEST(Autostart, ReportsAKeyItCannotCreate) {
    const ScratchKey user{ScratchKey::Redirect::Yes, ScratchKey::Kind::Volatile};
    const auto failed = vexil::tray::set_autostart(true, {});
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("Run value \"Vexil tray\""), std::string::npos) << *failed;
}

}  // namespace
