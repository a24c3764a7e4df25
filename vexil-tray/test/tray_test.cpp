// The tray's logic over a simulated mouse, with a host that records what it
// was asked to show and notify.
#include "tray.hpp"

#include <gtest/gtest.h>

#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <string>
#include <vector>
#include <vexil/hid.hpp>
#include <vexil/session.hpp>

namespace {

using vexil::session::BatteryNotice;
using vexil::session::BatteryWatch;
using vexil::session::ClockTime;
using vexil::session::TrayStatus;
using vexil::session::WarningThresholds;
using vexil::tray::Tray;
using vexil::tray::TrayShown;

constexpr std::uint16_t VIPER_V2_PRO_WIRELESS = 0x00a6;
constexpr const char* NAME = "Razer Viper V2 Pro (Wireless)";

class RecordingHost final : public vexil::tray::TrayHost {
public:
    void show(const TrayShown& shown) override { shown_.push_back(shown); }
    void notify(const BatteryNotice& notice) override { notices_.push_back(notice); }

    std::vector<TrayShown> shown_;
    std::vector<BatteryNotice> notices_;
};

class TrayLogic : public testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }

    // A wireless mouse at this level (percent).
    hidsim::MouseHandle add_mouse(std::uint8_t percent) {
        hidsim::MouseConfig config = hidsim::sim_mouse(VIPER_V2_PRO_WIRELESS);
        config.state.battery_level = vexil::percent_to_byte(percent);
        return hidsim::add_mouse(config);
    }

    static void set_level(hidsim::MouseHandle mouse, std::uint8_t percent) {
        hidsim::mouse(mouse).state.battery_level = vexil::percent_to_byte(percent);
    }

    Tray make_tray(WarningThresholds thresholds = {}) {
        return Tray(BatteryWatch(*hid_, std::nullopt, thresholds), thresholds, host_);
    }

    std::optional<vexil::HidContext> hid_ = [] {
        auto created = vexil::HidContext::create();
        return created ? std::optional(std::move(*created)) : std::nullopt;
    }();
    RecordingHost host_;
};

TEST_F(TrayLogic, ShowsTheFirstReadingAndThenOnlyChanges) {
    ASSERT_TRUE(hid_);
    const auto mouse = add_mouse(78);
    Tray tray = make_tray();

    tray.read_now(ClockTime{14, 5});
    ASSERT_EQ(host_.shown_.size(), 1U);
    EXPECT_EQ(host_.shown_[0].line, std::string(NAME) + ": 78 %");
    EXPECT_EQ(host_.shown_[0].status, TrayStatus::Active);
    EXPECT_EQ(host_.shown_[0].face.level, std::optional<std::uint8_t>(78));

    tray.read_now(ClockTime{14, 6});  // the same reading: nothing new to show
    EXPECT_EQ(host_.shown_.size(), 1U);

    set_level(mouse, 60);
    tray.read_now(ClockTime{14, 7});
    ASSERT_EQ(host_.shown_.size(), 2U);
    EXPECT_EQ(host_.shown_[1].line, std::string(NAME) + ": 60 %");
    EXPECT_TRUE(host_.notices_.empty());
}

TEST_F(TrayLogic, HandsTheWarningToTheHostOnce) {
    ASSERT_TRUE(hid_);
    add_mouse(12);
    Tray tray = make_tray();
    for (int minute = 0; minute < 4; ++minute) tray.read_now(ClockTime{9, static_cast<std::uint8_t>(minute)});
    ASSERT_EQ(host_.notices_.size(), 1U);
    EXPECT_EQ(host_.notices_[0].title, "Mouse battery low");
    EXPECT_EQ(host_.notices_[0].body, std::string(NAME) + ": 12 %");
    EXPECT_EQ(tray.shown().status, TrayStatus::NeedsAttention);
}

TEST_F(TrayLogic, OpensTheWindowOnTheWatchedMouse) {
    ASSERT_TRUE(hid_);
    Tray tray = make_tray();
    tray.read_now(ClockTime{});
    EXPECT_EQ(tray.shown().status, TrayStatus::Passive);
    EXPECT_TRUE(tray.shown().face.vexil_mark);
    EXPECT_EQ(tray.window_arguments(), std::vector<std::string>{});

    add_mouse(50);
    tray.read_now(ClockTime{});
    EXPECT_EQ(tray.window_arguments(), (std::vector<std::string>{"--device", "1532:00a6"}));
}

TEST_F(TrayLogic, ReadsAtTheRulesInterval) {
    ASSERT_TRUE(hid_);
    add_mouse(50);
    Tray tray = make_tray();
    tray.read_now(ClockTime{});
    EXPECT_EQ(tray.next_reading(), vexil::session::BatteryRules::AWAKE_INTERVAL);
}

}  // namespace
