// Starting a program detached: it is found on PATH by its bare name, gets
// its arguments exactly (Windows' reg.exe writes one of them into a scratch
// key), and a program that cannot start is reported.
#include "platform.hpp"
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_key.hpp"
#include "wide_text.hpp"

namespace {

using vexil::tray::test::ScratchKey;

TEST(Launch, RunsTheProgramWithItsArguments) {
    const ScratchKey scratch{ScratchKey::Redirect::No};
    const std::string data = "two words, \"quoted\" and C:\\a folder\\";
    const std::string key = "HKCU\\" + std::filesystem::path(scratch.path()).string();
    const std::vector<std::string> arguments{"add", key, "/v", "launched", "/d", data, "/f"};
    ASSERT_TRUE(vexil::tray::launch("reg.exe", arguments));

    // The program runs detached: wait for its value, without a fixed sleep.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!scratch.value(L"", L"launched") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(scratch.value(L"", L"launched"), vexil::tray::win32::to_wide(data));
}

TEST(Launch, ReportsAProgramThatCannotStart) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vexil launch test " + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(vexil::tray::launch(folder / "missing.exe", {}));
    const auto not_a_program = folder / "plain.exe";
    std::ofstream(not_a_program) << "text\n";
    EXPECT_FALSE(vexil::tray::launch(not_a_program, {}));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
