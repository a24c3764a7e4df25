// The battery file: the mouse re-reads it at each level or charging
// request, so a test can change the battery while a program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "bus_fixture.hpp"

namespace hidsim::test {
namespace {

constexpr std::uint8_t STATUS_BUSY = 0x01;
constexpr std::uint8_t STATUS_SUCCESS = 0x02;
constexpr std::uint8_t CONFIGURED_LEVEL = 0x40;

class BatteryFile : public OpenMouse {
protected:
    void SetUp() override {
        OpenMouse::SetUp();
        // One file per test; parameterised names hold '/'.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(name, '/', '_');
        path_ = std::filesystem::temp_directory_path() /
                ("hidsim_battery_" + std::to_string(std::random_device{}()) + "_" + name);
        std::filesystem::remove(path_);
        mouse(handle).battery_file = path_.string();
        state().battery_level = CONFIGURED_LEVEL;
    }
    void TearDown() override {
        std::filesystem::remove(path_);
        OpenMouse::TearDown();
    }

    void write_file(const std::string& text) { std::ofstream(path_, std::ios::trunc) << text; }

    // The status and the value byte of a level (0x80) or charging (0x84)
    // request's reply.
    std::pair<std::uint8_t, std::uint8_t> ask(std::uint8_t command_id) {
        EXPECT_EQ(send(Request(0x07, command_id, 0x02)), 91);
        EXPECT_EQ(read(), 91);
        return {reply[1], reply[10]};
    }

    std::filesystem::path path_;
};

struct FileCase {
    const char* name;
    std::optional<std::string> contents;  // nullopt: no file
    std::uint8_t status;
    std::uint8_t level;
    std::uint8_t charging;
};

class BatteryFileContents : public BatteryFile, public ::testing::WithParamInterface<FileCase> {};

TEST_P(BatteryFileContents, SetsOrLeavesTheBattery) {
    const FileCase& c = GetParam();
    if (c.contents) write_file(*c.contents);
    EXPECT_EQ(ask(0x80), std::make_pair(c.status, c.level));
    EXPECT_EQ(ask(0x84), std::make_pair(c.status, c.charging));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatteryFileContents,
    ::testing::Values(FileCase{"Half", "50", STATUS_SUCCESS, 0x80, 0},
                      FileCase{"HalfChargingWithNewline", "50 charging\n", STATUS_SUCCESS, 0x80, 1},
                      FileCase{"Full", "100", STATUS_SUCCESS, 0xff, 0},
                      FileCase{"Empty", "0", STATUS_SUCCESS, 0x00, 0},
                      FileCase{"OnePercent", "1", STATUS_SUCCESS, 0x03, 0},
                      // Busy, with the request's header and no value.
                      FileCase{"Asleep", "asleep\n", STATUS_BUSY, 0x00, 0x00},
                      FileCase{"NoFile", std::nullopt, STATUS_SUCCESS, CONFIGURED_LEVEL, 0},
                      FileCase{"EmptyFile", "", STATUS_SUCCESS, CONFIGURED_LEVEL, 0},
                      FileCase{"Above100", "101", STATUS_SUCCESS, CONFIGURED_LEVEL, 0},
                      FileCase{"NotANumber", "fifty", STATUS_SUCCESS, CONFIGURED_LEVEL, 0},
                      FileCase{"OtherWord", "50 discharging", STATUS_SUCCESS, CONFIGURED_LEVEL, 0},
                      FileCase{"TrailingWord", "50 charging now", STATUS_SUCCESS, CONFIGURED_LEVEL, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each request re-reads the file; other requests are answered while the
// battery requests sleep.
TEST_F(BatteryFile, ReReadAtEachBatteryRequest) {
    write_file("80 charging");
    EXPECT_EQ(ask(0x80), std::make_pair(STATUS_SUCCESS, std::uint8_t{0xcc}));
    write_file("asleep");
    EXPECT_EQ(ask(0x80).first, STATUS_BUSY);
    EXPECT_EQ(read(), 91);
    EXPECT_EQ(reply[1], STATUS_BUSY);  // still no answer on a re-read
    exchange(Request(0x00, 0x81, 0x02));
    EXPECT_EQ(reply[1], STATUS_SUCCESS);
    write_file("30");
    EXPECT_EQ(ask(0x84), std::make_pair(STATUS_SUCCESS, std::uint8_t{0}));
    EXPECT_EQ(state().battery_level, 0x4d);
}

}  // namespace
}  // namespace hidsim::test
