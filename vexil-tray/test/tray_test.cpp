// The tray's logic over a simulated mouse, with a host that records what it
// was asked to show and notify.
#include "tray.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <string>
#include <vector>
#include <vexil/hid.hpp>
#include <vexil/session.hpp>

namespace {

using vexil::DeviceSelector;
using vexil::session::BatteryNotice;
using vexil::session::BatteryWatch;
using vexil::session::ClockTime;
using vexil::session::TrayStatus;
using vexil::session::WarningThresholds;
using vexil::tray::Tray;
using vexil::tray::TrayChanges;
using vexil::tray::TrayShown;

constexpr std::uint16_t VIPER_V2_PRO_WIRELESS = 0x00a6;
constexpr const char* NAME = "Razer Viper V2 Pro (Wireless)";

using Kind = vexil::session::ReadingKind;
using Instant = Tray::Instant;
using std::chrono::seconds;

class RecordingHost final : public vexil::tray::TrayHost {
public:
    void show(const TrayShown& shown, TrayChanges changed) override {
        shown_.push_back(shown);
        changes_.push_back({changed.face, changed.line, changed.status});
    }
    void notify(const BatteryNotice& notice) override { notices_.push_back(notice); }

    std::vector<TrayShown> shown_;
    // Face, line and status changed, per show.
    std::vector<std::array<bool, 3>> changes_;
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
        return Tray(BatteryWatch(*hid_, std::nullopt, thresholds), host_);
    }

    // A scheduled reading at this clock time, a minute after the previous.
    void read(Tray& tray, ClockTime at, Kind kind = Kind::Scheduled) {
        instant_ += seconds(60);
        tray.read(kind, at, instant_);
    }

    Instant instant_;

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

    read(tray, ClockTime{14, 5});
    ASSERT_EQ(host_.shown_.size(), 1U);
    EXPECT_EQ(host_.changes_[0], (std::array{true, true, true}));
    EXPECT_EQ(host_.shown_[0].line, std::string(NAME) + ": 78 %");
    EXPECT_EQ(host_.shown_[0].status, TrayStatus::Active);
    EXPECT_EQ(host_.shown_[0].face.level, std::optional<std::uint8_t>(78));

    read(tray, ClockTime{14, 6});  // the same reading: nothing new to show
    EXPECT_EQ(host_.shown_.size(), 1U);

    set_level(mouse, 60);
    read(tray, ClockTime{14, 7});
    ASSERT_EQ(host_.shown_.size(), 2U);
    EXPECT_EQ(host_.shown_[1].line, std::string(NAME) + ": 60 %");
    EXPECT_EQ(host_.changes_[1], (std::array{true, true, false}));  // still Active

    // Under --warn: the status and the line change, the face too.
    set_level(mouse, 12);
    read(tray, ClockTime{14, 8}, Kind::OnDemand);
    ASSERT_EQ(host_.shown_.size(), 3U);
    EXPECT_EQ(host_.shown_[2].status, TrayStatus::NeedsAttention);
    EXPECT_EQ(host_.changes_[2], (std::array{true, true, true}));
    EXPECT_TRUE(host_.notices_.empty());
}

TEST_F(TrayLogic, HandsTheWarningToTheHostOnce) {
    ASSERT_TRUE(hid_);
    add_mouse(12);
    Tray tray = make_tray();
    // Readings on demand between them neither warn nor count.
    for (int minute = 0; minute < 4; ++minute) {
        const std::size_t notified = host_.notices_.size();
        read(tray, ClockTime{9, static_cast<std::uint8_t>(minute)}, Kind::OnDemand);
        EXPECT_EQ(host_.notices_.size(), notified);
        read(tray, ClockTime{9, static_cast<std::uint8_t>(minute)});
        // The second scheduled reading warns.
        EXPECT_EQ(host_.notices_.size(), minute == 0 ? 0U : 1U);
    }
    ASSERT_EQ(host_.notices_.size(), 1U);
    EXPECT_EQ(host_.notices_[0].title, "Mouse battery low");
    EXPECT_EQ(host_.notices_[0].body, std::string(NAME) + ": 12 %");
    EXPECT_EQ(tray.shown().status, TrayStatus::NeedsAttention);
}

TEST_F(TrayLogic, OpensTheWindowOnTheWatchedMouse) {
    ASSERT_TRUE(hid_);
    Tray tray = make_tray();
    read(tray, ClockTime{});
    EXPECT_EQ(tray.shown().status, TrayStatus::Passive);
    EXPECT_TRUE(tray.shown().face.vexil_mark);
    EXPECT_EQ(tray.window_arguments(), std::vector<std::string>{});

    add_mouse(50);
    read(tray, ClockTime{});
    EXPECT_EQ(tray.window_arguments(), (std::vector<std::string>{"--device", "1532:00a6"}));
}

TEST_F(TrayLogic, ReadsAtTheRulesInterval) {
    ASSERT_TRUE(hid_);
    add_mouse(50);
    Tray tray = make_tray();
    read(tray, ClockTime{});
    EXPECT_EQ(tray.next_reading(), vexil::session::BatteryRules::AWAKE_INTERVAL);
}

// Requests for a reading (the menu opening, "Refresh") against readings
// made, on a stepped clock: which requests cost a reading.
TEST_F(TrayLogic, MergesRequestsCloseToTheLastReading) {
    ASSERT_TRUE(hid_);
    add_mouse(50);
    struct Step {
        const char* name;
        int at_ms;     // since the start
        bool ask;      // a request; else the reading the last granted one asked for
        bool granted;  // for a request: whether it costs a reading
    };
    const Step steps[] = {
        {"FirstRequest", 0, true, true},           {"WhileOneIsPending", 1, true, false},
        {"AHundredMore", 2, true, false},          {"TheReading", 10, false, false},
        {"RightAfterIt", 20, true, false},         {"JustInsideTheWindow", 4'999, true, false},
        {"FiveSecondsAfterIt", 5'010, true, true}, {"TheNextReading", 5'020, false, false},
        {"LongAfter", 60'000, true, true},         {"ItsReading", 60'010, false, false},
    };
    Tray tray = make_tray();
    const Instant start;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Instant at = start + std::chrono::milliseconds(step.at_ms);
        if (step.ask) {
            EXPECT_EQ(tray.ask_reading(at), step.granted);
        } else {
            tray.read(Kind::OnDemand, ClockTime{}, at);
        }
    }
    // A scheduled reading counts as the last one too.
    tray.read(Kind::Scheduled, ClockTime{}, start + seconds(120));
    EXPECT_FALSE(tray.ask_reading(start + seconds(121)));
    EXPECT_TRUE(tray.ask_reading(start + seconds(126)));
}

TEST(InstanceName, OnePerSelection) {
    using vexil::tray::instance_name;
    EXPECT_EQ(instance_name(std::nullopt), "io.github.vexil.Tray");
    EXPECT_EQ(instance_name(DeviceSelector{0x1532, 0x007d}), "io.github.vexil.Tray.d1532_007d");
    EXPECT_EQ(instance_name(DeviceSelector{0x1532, 0x00A6}), "io.github.vexil.Tray.d1532_00a6");
}

}  // namespace
