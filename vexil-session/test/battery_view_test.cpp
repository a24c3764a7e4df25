// The tray's words for a battery view, its status, the notifications, and
// the check of its warning thresholds.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "vexil/session.hpp"

namespace vexil::session::battery_view_test {
namespace {

// The expected lines in the tables spell this name out again, so a change here has to be made
// there too.
constexpr const char* VIPER = "Razer Viper V2 Pro (Wireless)";

// Builds a view of a mouse that is there. Leaving out the charge gives one that has not been read
// yet, awake or asleep.
BatteryView present(std::optional<BatteryCharge> charge, bool asleep = false, ClockTime read_at = {14, 5}) {
    BatteryView view;
    view.mouse = BatteryView::Mouse::Present;
    view.name = VIPER;
    view.selector = DeviceSelector{0x1532, 0x00a6};
    view.charge = charge;
    // A time belongs to a reading, so without a charge it stays unset, even if the caller passed
    // one.
    if (charge) view.read_at = read_at;
    view.asleep = asleep;
    return view;
}

// Changes the kind alone and keeps the name, the selector and the 78 % reading. A line that
// wrongly used these leftovers would differ from the expected one.
BatteryView of_kind(BatteryView::Mouse mouse) {
    BatteryView view = present(BatteryCharge{78, false});
    view.mouse = mouse;
    return view;
}

// The expected refused line, built from permission_hint() because its wording depends on the
// platform. The lines are joined with one space, and the first gets none in front.
std::string joined_hint() {
    std::string text;
    for (const std::string_view line : permission_hint())
        text += (text.empty() ? "" : " ") + std::string(line);
    return text;
}

// One view with the two things derived from it: the line of text and the tray status.
struct ViewCase {
    const char* name;
    BatteryView view;
    std::string line;
    TrayStatus status;  // with warn 15
};

// Lets GoogleTest print the case's name instead of the bytes of the struct.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// The plain TEST below shares only the name: the table's tests run under the suite
// Table/BatteryViews, that one under BatteryViews.
class BatteryViews : public ::testing::TestWithParam<ViewCase> {};

TEST_P(BatteryViews, LineAndStatus) {
    const ViewCase& c = GetParam();
    EXPECT_EQ(battery_line(c.view), c.line);
    // The status turns on warn alone: 14 % off the cable needs attention, while 15 %, or 14 % on
    // the cable, does not. Critical has no status of its own, so 3 % gives the same as 14 %.
    EXPECT_EQ(tray_status(c.view, WarningThresholds{15, 5}), c.status);
}

// Sleep takes the place of the charging mark in the line, and times are padded, so {9, 0} reads
// 09:00. Sleep does not hide a low battery from the status: 3 % asleep still needs attention. No
// mouse is passive, while a refused one stays active.
INSTANTIATE_TEST_SUITE_P(
    Table, BatteryViews,
    ::testing::Values(
        ViewCase{"Level", present(BatteryCharge{78, false}), "Razer Viper V2 Pro (Wireless): 78 %",
                 TrayStatus::Active},
        ViewCase{"Charging", present(BatteryCharge{78, true}),
                 "Razer Viper V2 Pro (Wireless): 78 % (charging)", TrayStatus::Active},
        ViewCase{"Asleep", present(BatteryCharge{78, false}, true),
                 "Razer Viper V2 Pro (Wireless): 78 % (asleep, read at 14:05)", TrayStatus::Active},
        ViewCase{"AsleepWhileChargingShowsOnlyAsleep", present(BatteryCharge{78, true}, true, {9, 0}),
                 "Razer Viper V2 Pro (Wireless): 78 % (asleep, read at 09:00)", TrayStatus::Active},
        ViewCase{"Full", present(BatteryCharge{100, false}), "Razer Viper V2 Pro (Wireless): 100 %",
                 TrayStatus::Active},
        ViewCase{"AtWarnIsNotBelow", present(BatteryCharge{15, false}), "Razer Viper V2 Pro (Wireless): 15 %",
                 TrayStatus::Active},
        ViewCase{"BelowWarn", present(BatteryCharge{14, false}), "Razer Viper V2 Pro (Wireless): 14 %",
                 TrayStatus::NeedsAttention},
        ViewCase{"BelowWarnAsleep", present(BatteryCharge{3, false}, true, {23, 59}),
                 "Razer Viper V2 Pro (Wireless): 3 % (asleep, read at 23:59)", TrayStatus::NeedsAttention},
        ViewCase{"BelowWarnCharging", present(BatteryCharge{14, true}),
                 "Razer Viper V2 Pro (Wireless): 14 % (charging)", TrayStatus::Active},
        ViewCase{"NotReadYet", present(std::nullopt), "Razer Viper V2 Pro (Wireless): battery not read yet",
                 TrayStatus::Active},
        ViewCase{"AsleepBeforeAnyReading", present(std::nullopt, true),
                 "Razer Viper V2 Pro (Wireless): asleep, battery not read yet", TrayStatus::Active},
        ViewCase{"NoMouse", BatteryView{}, "Vexil: no wireless mouse found", TrayStatus::Passive},
        // Only the kind decides: a stale reading in the view is not shown.
        ViewCase{"NoMouseWithStaleReading", of_kind(BatteryView::Mouse::None),
                 "Vexil: no wireless mouse found", TrayStatus::Passive},
        ViewCase{"Refused", of_kind(BatteryView::Mouse::Refused), joined_hint(), TrayStatus::Active}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the form of the line without relying on joined_hint(), so a mistake shared by that helper
// and the real joining would still be noticed.
TEST(BatteryViews, RefusedLineIsTheHintOnOneLine) {
    const std::string line = battery_line(of_kind(BatteryView::Mouse::Refused));
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A double space would come from an empty hint line, or from one that starts or ends with a
    // space.
    EXPECT_EQ(line.find("  "), std::string::npos);
    for (const std::string_view hint : permission_hint())
        EXPECT_NE(line.find(hint), std::string::npos) << hint;
}

// The title follows from the alert and the body from the view, so each case sets both by hand; no
// threshold is involved.
TEST(BatteryNotices, TitleByAlertBodyWithLevel) {
    struct Case {
        const char* name;
        BatteryAlert alert;
        std::uint8_t level;
        // Compared as a whole, so the notice must carry its alert as well as the right words.
        BatteryNotice expected;
    };
    const Case cases[] = {
        {"Low",
         BatteryAlert::Low,
         12,
         {BatteryAlert::Low, "Mouse battery low", "Razer Viper V2 Pro (Wireless): 12 %"}},
        {"Critical",
         BatteryAlert::CriticallyLow,
         4,
         {BatteryAlert::CriticallyLow, "Mouse battery critically low", "Razer Viper V2 Pro (Wireless): 4 %"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asleep or not, the body carries the level alone.
        EXPECT_EQ(battery_notice(c.alert, present(BatteryCharge{c.level, false})), c.expected);
        // The same view gives "(asleep, read at 14:05)" in the tray's line; here the expected body
        // is unchanged.
        EXPECT_EQ(battery_notice(c.alert, present(BatteryCharge{c.level, false}, true)), c.expected);
    }
}

// Covers both ends of each range and the exact refusal texts, which the user reads on the command
// line.
TEST(WarningThresholdsCheck, AcceptsOrSaysWhy) {
    struct Case {
        const char* name;
        int warn;
        int critical;
        // Holds either the accepted pair or the message, so one comparison covers both outcomes.
        std::expected<WarningThresholds, std::string> checked;
    };
    // Wraps the text in std::string, the error type of check_thresholds().
    const auto refused = [](const char* why) { return std::unexpected(std::string(why)); };
    // The first case also ties the default values of WarningThresholds to 15 and 5. Warn is
    // checked first, so 0 with 0 complains about --warn. The checks run on the full int: 300 cut
    // to a byte would be 44 and pass. With warn at 1, the only critical value left is 0.
    const Case cases[] = {
        {"Defaults", 15, 5, WarningThresholds{}},
        {"WarnAtMost", 100, 99, WarningThresholds{100, 99}},
        {"WarnAtLeast", 1, 0, WarningThresholds{1, 0}},
        {"CriticalOff", 15, 0, WarningThresholds{15, 0}},
        {"CriticalJustBelow", 15, 14, WarningThresholds{15, 14}},
        {"WarnZero", 0, 0, refused("--warn must be from 1 to 100 (got 0)")},
        {"WarnAbove100", 101, 5, refused("--warn must be from 1 to 100 (got 101)")},
        // Values a byte cannot hold are named as given, not as narrowed.
        {"WarnAboveAByte", 300, 5, refused("--warn must be from 1 to 100 (got 300)")},
        {"WarnNegative", -5, 0, refused("--warn must be from 1 to 100 (got -5)")},
        {"CriticalNegative", 15, -1,
         refused("--critical must be below --warn (15), or 0 to turn it off (got -1)")},
        {"CriticalAboveAByte", 15, 271,
         refused("--critical must be below --warn (15), or 0 to turn it off (got 271)")},
        {"CriticalEqualsWarn", 15, 15,
         refused("--critical must be below --warn (15), or 0 to turn it off (got 15)")},
        {"CriticalAboveWarn", 10, 20,
         refused("--critical must be below --warn (10), or 0 to turn it off (got 20)")},
        {"WarnOneCriticalOne", 1, 1,
         refused("--critical must be below --warn (1), or 0 to turn it off (got 1)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal only if both hold a value or both hold an error, and the contents match.
        EXPECT_EQ(check_thresholds(c.warn, c.critical), c.checked);
    }
}

}  // namespace
}  // namespace vexil::session::battery_view_test
