// Starting a program detached: it runs with the arguments given, and a
// program that cannot start is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <temp_dir.hpp>
#include <thread>
#include <vector>

#include "platform.hpp"

namespace {

using vexil::test::read_file;
using vexil::test::TempDir;
using vexil::test::write_file;

TEST(Launch, RunsTheProgramWithItsArguments) {
    const TempDir dir;
    const auto program = dir.path() / "stub program";
    const auto record = dir.path() / "arguments";
    write_file(program, "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + record.string() + ".partial'\nmv '" +
                            record.string() + ".partial' '" + record.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    const std::vector<std::string> arguments{"--device", "1532:00a6", "two words", "$HOME"};
    ASSERT_TRUE(vexil::tray::launch(program, arguments));

    // The program runs detached: wait for its record, without a fixed sleep.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(read_file(record), "[--device][1532:00a6][two words][$HOME]");
}

TEST(Launch, ReportsAProgramThatCannotStart) {
    const TempDir dir;
    EXPECT_FALSE(vexil::tray::launch(dir.path() / "missing", {}));
    const auto not_executable = dir.path() / "plain file";
    write_file(not_executable, "text\n");
    EXPECT_FALSE(vexil::tray::launch(not_executable, {}));
}

}  // namespace
