// Watching a mouse's battery over simulated mice: which mouse is watched,
// what a refused, missing, late, silent or vanishing mouse becomes, and
// that only level and charging are ever asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>
#include <vexil/session.hpp>

#include "temp_dir.hpp"

namespace vexil::session::battery_watch_test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t BASILISK_V2 = 0x0085;           // no battery
constexpr std::uint16_t DEATHADDER_V2_PRO_WL = 0x007d;  // battery
constexpr std::uint16_t LANCEHEAD_2018_RX = 0x006f;     // battery, behind a receiver
// Used to build the expected notice text; the choice table writes the same name out in its lines.
constexpr const char* DEATHADDER = "Razer DeathAdder V2 Pro (Wireless)";
// Stands in wherever the time of a reading does not matter to the result. The silence tests pass
// their own times, because their lines quote one.
constexpr ClockTime NOW{14, 5};

// Battery levels on the device's 0..255 scale.
constexpr std::uint8_t HALF = 0x80;      // 50 %
// 0x24 is 36, and 36 * 100 / 255 is 14.1. That is below the default warning threshold of 15, so
// two such readings in a row would warn.
constexpr std::uint8_t FOURTEEN = 0x24;  // 14 %
// 0x21 is 33, and 33 * 100 / 255 is 12.94. It shows as 13 %, so the conversion rounds to the
// nearest percent; cutting off would give 12.
constexpr std::uint8_t THIRTEEN = 0x21;  // 13 %

// Takes the simulator's settings for this product and replaces only the battery state. The result
// is a copy, so a test can change more of it before plugging it in.
hidsim::MouseConfig with_battery(std::uint16_t product_id, std::uint8_t level, bool charging = false) {
    hidsim::MouseConfig config = hidsim::sim_mouse(product_id);
    config.state.battery_level = level;
    config.state.charging = charging;
    return config;
}

// The refused line's own words are the view tests' business.
std::string refused_line() {
    // The kind is enough here: the refused line does not use the name or the reading.
    BatteryView view;
    view.mouse = BatteryView::Mouse::Refused;
    return battery_line(view);
}

// Holds one watch over the simulated bus. The bus is shared by the whole process, so it is emptied
// before and after each test, or mice and counters would leak into the next one.
class BatteryWatchTest : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    // The watch was built on the context, so it goes first, then the context, and the bus last.
    // Running this twice does no harm, which matters because one test calls it by hand between its
    // cases.
    void TearDown() override {
        watch_.reset();
        context_.reset();
        hidsim::reset();
    }

    // The returned handle is how a test later changes, unplugs or replugs this mouse.
    hidsim::MouseHandle plug(hidsim::MouseConfig config) { return hidsim::add_mouse(std::move(config)); }

    // Builds the watch on the first call and returns the same one afterwards. The arguments count
    // on that first call only; later calls ignore them, so a test that needs a selector or a
    // models file must pass it the first time.
    BatteryWatch& watch(std::optional<DeviceSelector> selector = std::nullopt,
                        std::filesystem::path models_file = {}) {
        if (!watch_) {
            auto context = HidContext::create();
            // An ASSERT cannot be used in a function that returns a value. GoogleTest reports the
            // exception as a failure of the running test.
            if (!context) throw std::runtime_error("hid context: " + context.error().message());
            context_.emplace(std::move(*context));
            // Uses the default thresholds, 15 and 5, which the 14 % and 13 % levels are chosen to
            // fall between.
            watch_.emplace(*context_, selector, WarningThresholds{}, std::move(models_file));
        }
        return *watch_;
    }

private:
    // Declared before the watch so that it is destroyed after it, even if TearDown() did not run.
    std::optional<HidContext> context_;
    std::optional<BatteryWatch> watch_;
};

// ---------------------------------------------------------------------------
// Which mouse is watched

struct ChoiceCase {
    // Also the suffix of the test's name, so it must be unique and free of spaces and punctuation.
    const char* name;
    // Plugged in from left to right before the first read.
    std::vector<hidsim::MouseConfig> bus;
    std::optional<DeviceSelector> selector;
    BatteryView::Mouse kind;
    std::string line;
    // Set for a refused mouse as well, since one was chosen but could not be opened; empty when
    // the view says there is none.
    std::optional<DeviceSelector> watched;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const DeviceSelector DA_IDS{0x1532, DEATHADDER_V2_PRO_WL};
const DeviceSelector LANCEHEAD_IDS{0x1532, LANCEHEAD_2018_RX};
const DeviceSelector BASILISK_IDS{0x1532, BASILISK_V2};
using Kind = BatteryView::Mouse;

// The fixture is a plain GoogleTest one, so the parameter comes in through WithParamInterface.
class WatchChoice : public BatteryWatchTest, public ::testing::WithParamInterface<ChoiceCase> {};

// One read is enough to show the choice. No case may send a notice, not even the one at 14 %,
// because a single low reading does not warn.
TEST_P(WatchChoice, WatchesTheRightMouseOrSaysWhyNone) {
    const ChoiceCase& c = GetParam();
    for (const auto& config : c.bus) plug(config);
    // The first call to watch(), so this is where the selector takes effect.
    const BatteryWatch::Update update = watch(c.selector).read(NOW);
    EXPECT_EQ(update.view.mouse, c.kind);
    EXPECT_EQ(update.view.selector, c.watched);
    EXPECT_EQ(battery_line(update.view), c.line);
    EXPECT_EQ(update.notice, std::nullopt);
    // The same watch again. Finding no mouse, or a refused one, keeps the short interval, so a
    // change is noticed at the next regular reading.
    EXPECT_EQ(watch().interval(), BatteryRules::AWAKE_INTERVAL);
}

// A selector is strict: if its model is absent or has no battery, no other mouse takes its place.
// The last two cases differ only in the error text of the failed open: "Permission denied" gives
// the refused view, any other failure tested here counts as no mouse.
INSTANTIATE_TEST_SUITE_P(
    Table, WatchChoice,
    ::testing::Values(
        ChoiceCase{"NoMouse", {}, std::nullopt, Kind::None, "Vexil: no wireless mouse found", std::nullopt},
        ChoiceCase{"MouseWithoutBatteryIgnored",
                   {hidsim::sim_mouse(BASILISK_V2)},
                   std::nullopt,
                   Kind::None,
                   "Vexil: no wireless mouse found",
                   std::nullopt},
        ChoiceCase{"FirstMouseWithBattery",
                   {hidsim::sim_mouse(BASILISK_V2), with_battery(DEATHADDER_V2_PRO_WL, HALF),
                    with_battery(LANCEHEAD_2018_RX, FOURTEEN)},
                   std::nullopt,
                   Kind::Present,
                   "Razer DeathAdder V2 Pro (Wireless): 50 %",
                   DA_IDS},
        ChoiceCase{"Charging",
                   {with_battery(DEATHADDER_V2_PRO_WL, HALF, true)},
                   std::nullopt,
                   Kind::Present,
                   "Razer DeathAdder V2 Pro (Wireless): 50 % (charging)",
                   DA_IDS},
        ChoiceCase{"SelectedModel",
                   {with_battery(DEATHADDER_V2_PRO_WL, HALF), with_battery(LANCEHEAD_2018_RX, FOURTEEN)},
                   LANCEHEAD_IDS,
                   Kind::Present,
                   "Razer Lancehead Wireless 2018 (Receiver): 14 %",
                   LANCEHEAD_IDS},
        ChoiceCase{"SelectedModelWithoutBattery",
                   {hidsim::sim_mouse(BASILISK_V2), with_battery(DEATHADDER_V2_PRO_WL, HALF)},
                   BASILISK_IDS,
                   Kind::None,
                   "Vexil: no wireless mouse found",
                   std::nullopt},
        ChoiceCase{"SelectedModelAbsent",
                   {with_battery(DEATHADDER_V2_PRO_WL, HALF)},
                   LANCEHEAD_IDS,
                   Kind::None,
                   "Vexil: no wireless mouse found",
                   std::nullopt},
        ChoiceCase{"OpenRefused",
                   {hidsim::refusing_mouse(DEATHADDER_V2_PRO_WL, "Permission denied")},
                   std::nullopt,
                   Kind::Refused,
                   refused_line(),
                   DA_IDS},
        ChoiceCase{"OpenFailsOtherwise",
                   {hidsim::refusing_mouse(DEATHADDER_V2_PRO_WL, "No such device")},
                   std::nullopt,
                   Kind::None,
                   "Vexil: no wireless mouse found",
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What the watch sends

TEST_F(BatteryWatchTest, AsksOnlyForLevelAndCharging) {
    plug(with_battery(DEATHADDER_V2_PRO_WL, HALF));
    // Three reads by one watch, each asking two questions, make the six reports expected below.
    for (int i = 0; i < 3; ++i) (void)watch().read(NOW);
    const auto written = hidsim::written_reports();
    // An ASSERT, since checking the reports one by one means little if their number is wrong.
    ASSERT_EQ(written.size(), 6U);
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i][7], 0x07);                      // the power class
        // Even positions are the level and odd ones the charging state, so the order within each
        // read is checked too.
        EXPECT_EQ(written[i][8], i % 2 == 0 ? 0x80 : 0x84);  // level, then charging
    }
    // Opening the device again for each read would give 3 here.
    EXPECT_EQ(hidsim::open_count(), 1);  // opened once, kept open
}

// ---------------------------------------------------------------------------
// A mouse that answers late, or not at all

struct SilenceCase {
    const char* name;
    // Changes the mouse after its first good reading, while it stays plugged in and the watch
    // keeps running.
    std::function<void(hidsim::MouseConfig&)> after_first_read;
    // The line after the second and third reads, and the interval after.
    std::string second;
    // The third read is where two failures in a row become sleep, and where a second 0 is
    // believed.
    std::string third;
    std::chrono::seconds interval;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class WatchSilence : public BatteryWatchTest, public ::testing::WithParamInterface<SilenceCase> {};

// Reads once normally, changes the mouse, then reads twice more a minute apart. Late answers must
// show their new values at once; silence must keep the old value and turn into sleep on the third
// read.
TEST_P(WatchSilence, LateAnswersCountAndSilenceIsSleep) {
    const SilenceCase& c = GetParam();
    const auto handle = plug(with_battery(LANCEHEAD_2018_RX, HALF));
    // Sets the value and the time that the asleep line must quote later: 50 %, read at 14:00.
    EXPECT_EQ(battery_line(watch().read({14, 0}).view), "Razer Lancehead Wireless 2018 (Receiver): 50 %");
    // Works on the simulator's own settings through a reference, so the next read already meets
    // the changed mouse.
    c.after_first_read(hidsim::mouse(handle));
    EXPECT_EQ(battery_line(watch().read({14, 1}).view), c.second);
    EXPECT_EQ(battery_line(watch().read({14, 2}).view), c.third);
    EXPECT_EQ(watch().interval(), c.interval);
}

constexpr const char* LANCEHEAD_50 = "Razer Lancehead Wireless 2018 (Receiver): 50 %";
// The time is that of the last good reading, not of the reads that failed at 14:01 and 14:02.
constexpr const char* LANCEHEAD_ASLEEP =
    "Razer Lancehead Wireless 2018 (Receiver): 50 % (asleep, read at 14:00)";

// The cases follow the battery rules: a silent mouse keeps 50 % on the second read and is asleep
// on the third, with the longer interval. A mouse reporting 0 keeps 50 % once, then shows 0 % when
// the second 0 confirms it, and stays awake.
INSTANTIATE_TEST_SUITE_P(
    Table, WatchSilence,
    ::testing::Values(
        SilenceCase{"ReceiverAnswersLateBusy",
                    [](hidsim::MouseConfig& m) {
                        m.receiver.delay = 31ms;
                        // The level changes along with the delay, so a line left over from the
                        // first read would still say 50 % and fail.
                        m.state.battery_level = FOURTEEN;
                    },
                    "Razer Lancehead Wireless 2018 (Receiver): 14 %",
                    "Razer Lancehead Wireless 2018 (Receiver): 14 %", BatteryRules::AWAKE_INTERVAL},
        SilenceCase{"ReceiverAnswersLateStale",
                    [](hidsim::MouseConfig& m) {
                        m.receiver.delay = 31ms;
                        m.receiver.late = hidsim::Receiver::Late::Stale;
                        // Makes the expected line differ from the first one. A leftover answer
                        // taken for the new one would lose the charging mark.
                        m.state.charging = true;
                    },
                    "Razer Lancehead Wireless 2018 (Receiver): 50 % (charging)",
                    "Razer Lancehead Wireless 2018 (Receiver): 50 % (charging)",
                    BatteryRules::AWAKE_INTERVAL},
        // Busy past the transport's deadline: a sleeping mouse behind its
        // receiver.
        SilenceCase{"NoAnswerBeforeTheDeadline", [](hidsim::MouseConfig& m) { m.receiver.delay = 10s; },
                    LANCEHEAD_50, LANCEHEAD_ASLEEP, BatteryRules::ASLEEP_INTERVAL},
        SilenceCase{"MouseReportsTimeout", [](hidsim::MouseConfig& m) { m.faults.status = 0x04; },
                    LANCEHEAD_50, LANCEHEAD_ASLEEP, BatteryRules::ASLEEP_INTERVAL},
        SilenceCase{"ReportsZero", [](hidsim::MouseConfig& m) { m.state.battery_level = 0; }, LANCEHEAD_50,
                    "Razer Lancehead Wireless 2018 (Receiver): 0 %", BatteryRules::AWAKE_INTERVAL}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A mouse that goes away and comes back

TEST_F(BatteryWatchTest, VanishedMouseIsNoneUntilFoundAgain) {
    // The handle outlives the unplugging and brings the same mouse back further down.
    const auto handle = plug(with_battery(DEATHADDER_V2_PRO_WL, HALF));
    EXPECT_EQ(watch().read(NOW).view.mouse, Kind::Present);
    hidsim::unplug(handle);
    EXPECT_EQ(battery_line(watch().read(NOW).view), "Vexil: no wireless mouse found");
    // No sleep interval here, so a returning mouse is found within the usual minute.
    EXPECT_EQ(watch().interval(), BatteryRules::AWAKE_INTERVAL);
    // A second read with nothing plugged in must give the same answer and leave the watch usable.
    EXPECT_EQ(battery_line(watch().read(NOW).view), "Vexil: no wireless mouse found");
    hidsim::replug(handle);
    EXPECT_EQ(battery_line(watch().read(NOW).view), "Razer DeathAdder V2 Pro (Wireless): 50 %");
    // One handle and not two: the one from before the unplugging has been closed.
    EXPECT_EQ(hidsim::handles_open(), 1);
}

// The same unit back keeps its readings below the threshold; another unit
// is another battery and starts afresh.
TEST_F(BatteryWatchTest, AnotherUnitStartsFreshRules) {
    // Both cases read 14 %, lose the mouse, then read 13 %. They differ in whether the two low
    // readings belong to one battery, which is what makes the second one warn.
    struct Case {
        const char* name;
        bool same_unit;
        std::optional<BatteryAlert> alert;
    };
    const Case cases[] = {{"SameUnitBack", true, BatteryAlert::Low}, {"AnotherUnit", false, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run inside one test, so the fixture is reset by hand. Otherwise the second
        // case would inherit the first one's mouse and its readings.
        TearDown();
        SetUp();
        const auto first = plug(with_battery(DEATHADDER_V2_PRO_WL, FOURTEEN));
        // The first reading below 15 is only counted; the warning needs a second.
        EXPECT_EQ(watch().read(NOW).notice, std::nullopt);
        hidsim::unplug(first);
        // Lets the watch see the mouse gone before anything is plugged in again.
        EXPECT_EQ(watch().read(NOW).view.mouse, Kind::None);
        if (c.same_unit) {
            hidsim::replug(first);
            // Lowered before the next read, so both cases end on the same 13 % line.
            hidsim::mouse(first).state.battery_level = THIRTEEN;
        } else {
            // The same product id as the first mouse, so name and ids look alike and cannot be
            // what tells the two units apart.
            plug(with_battery(DEATHADDER_V2_PRO_WL, THIRTEEN));
        }
        const BatteryWatch::Update update = watch().read(NOW);
        EXPECT_EQ(battery_line(update.view), "Razer DeathAdder V2 Pro (Wireless): 13 %");
        EXPECT_EQ(update.notice.has_value(), c.alert.has_value());
        // Keeps the title and body checks away from an empty notice, which is the expected result
        // for another unit.
        if (update.notice) {
            EXPECT_EQ(update.notice->title, "Mouse battery low");
            EXPECT_EQ(update.notice->body, std::string(DEATHADDER) + ": 13 %");
        }
    }
}

// A wireless mouse added from a probe is watched as a built-in one, under
// the battery group's transaction id its record learned; it shows once the
// models file names it, without a new watch.
TEST_F(BatteryWatchTest, WatchesAnAddedModelOnceTheModelsFileNamesIt) {
    // Lives until the end of the test body, so the directory is there for both reads.
    const vexil::test::TempDir dir;
    // Only a path so far; the file is written after the first read.
    const std::filesystem::path models = dir.path() / "mice.json";
    hidsim::MouseConfig added = with_battery(0x00e0, HALF);
    // 0x1f is 31, the transaction id that the battery entry in the models file gives below. The
    // two must agree for the simulated mouse to answer.
    added.transaction_ids[hidsim::Group::Battery] = {0x1f};
    plug(added);

    // The path has to be passed here, on the call that creates the watch. It may name a file that
    // does not exist yet.
    BatteryWatch& watching = watch(std::nullopt, models);
    EXPECT_EQ(watching.read(NOW).view.mouse, Kind::None) << "no models file: not a known mouse";

    // The id must match the simulated product, 0x00e0, and the battery entry is what makes the
    // model count as one with a battery.
    vexil::test::write_file(models, R"([{"name":"Razer Added Wireless","id":"1532:00e0","interface":0,)"
                                    R"("firmware_transaction_id":31,"serial_transaction_id":31,)"
                                    R"("battery":{"transaction_id":31}}])");
    // The same watch as before, so the file must have been looked at again for this read.
    const BatteryWatch::Update update = watching.read(NOW);
    EXPECT_EQ(update.view.mouse, Kind::Present);
    EXPECT_EQ(battery_line(update.view), "Razer Added Wireless: 50 %");
}

}  // namespace
}  // namespace vexil::session::battery_watch_test
