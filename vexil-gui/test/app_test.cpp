// App over simulated mice: construction outcomes, attempt timing,
// reconnection, command outcomes and the edit values a connect refreshes.
#include "app.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "headless.hpp"

namespace vexil::gui {
namespace {

using namespace std::chrono_literals;
using test::Harness;
using Kind = hidsim::Traffic::Kind;

// Runs an App against hidsim's simulated bus under a clock that moves only when a test changes it,
// then checks App's public fields and the recorded HID traffic. A test fills the bus first and
// then calls start(), because App makes its first connection attempt while it is being
// constructed. Later attempts come from advancing h.now and drawing a frame, from clicking
// Reconnect, or from calling connect directly. The simulated bus is global state shared by the
// tests, so the fixture resets it on both sides of each one. Parameterised suites hold the
// outcomes that differ only in their inputs.
constexpr std::uint16_t FULL = 0x007c;   // Razer DeathAdder V2 Pro (Wired)
constexpr std::uint16_t COBRA = 0x00a3;  // Razer Cobra: no battery, no idle
constexpr const char* FULL_NAME = "Razer DeathAdder V2 Pro (Wired)";

// Walks the whole traffic log, so the result includes the attempt made during construction unless
// the test calls hidsim::clear_traffic() after start().
int count(Kind kind) {
    int n = 0;
    for (const hidsim::Traffic& t : hidsim::traffic()) {
        n += t.kind == kind ? 1 : 0;
    }
    return n;
}

// The wording after the prefix is taken from DeviceError, so the tests using this pin only how App
// composes the text, not the permission message itself.
std::string permission_text() { return "Connect failed: " + DeviceError::permission_denied().message(); }

// The harness sits in an optional for two reasons: a test can prepare the bus before App exists,
// and TearDown can destroy App before it counts the open handles.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override {
        // The order matters: App has to be gone before the handles are counted, and the simulator
        // is reset only after the count is read. A test that already emptied the optional passes
        // through here unharmed.
        harness.reset();
        // Dropping the App closes whatever it still held.
        EXPECT_EQ(hidsim::handles_open(), 0);
        hidsim::reset();
    }

    // The first connection attempt happens inside emplace, so mice and failure settings must be in
    // place before the call. The returned reference is valid until the harness is reset or start
    // is called again, which would destroy the earlier App.
    Harness& start(std::optional<DeviceSelector> selector = std::nullopt) {
        harness.emplace(selector);
        return *harness;
    }

    std::optional<Harness> harness;
};

// Everything but drawing works without ImGui: App holds no style or
// context of its own.
TEST_F(AppTest, ConnectsAndAppliesWithoutAnImGuiContext) {
    // This test never calls start(), so no harness creates a context; the check also catches one
    // left behind by an earlier test in the same process.
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    hidsim::add_mouse(test::sim_mouse(FULL));
    {
        // The time is passed in rather than read from a clock. The inner block destroys App before
        // the last check, so its destructor is covered by the claim as well.
        App app(std::nullopt, Clock::time_point{} + 1h);
        ASSERT_TRUE(app.current_device.has_value());
        EXPECT_EQ(app.device_state.name, FULL_NAME);
        EXPECT_TRUE(app.apply(session::SetDpi{{1600, 1600}}));
        EXPECT_EQ(app.device_state.dpi, (DpiPair{1600, 1600}));
        // A refused command returns false and leaves its text in error, composed as action, colon,
        // message. The DPI change before it had succeeded, so the text can come only from this
        // call.
        EXPECT_FALSE(app.apply(session::SetPollingRate{250}));
        EXPECT_EQ(app.error, "set polling rate: invalid argument: polling rate not supported by this device");
    }
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

// One bus setup and the outcome of constructing App on it. An empty device means nothing
// connected; an empty error means no message, which is also the result when there was simply
// nothing to find.
struct StartCase {
    std::string name;
    // A callback rather than a ready-made mouse, because the table is built before any test runs
    // and SetUp's reset would wipe whatever had been added by then.
    std::function<void()> bus;
    std::optional<DeviceSelector> selector;
    std::optional<std::string> device;  // name of the connected model
    std::optional<std::string> error;
};

class Construction : public AppTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Construction, MakesTheFirstAttempt) {
    const StartCase& c = GetParam();
    c.bus();
    Harness& h = start(c.selector);
    App& app = h.app();
    // Holds for every case in the table: an attempt that finds nothing, is refused or has no HID
    // to work with still counts, and so starts the retry interval.
    EXPECT_EQ(app.last_attempt, h.now);
    EXPECT_EQ(app.error, c.error);
    ASSERT_EQ(app.current_device.has_value(), c.device.has_value());
    if (c.device) {
        EXPECT_EQ(app.current_device->device_spec().name, *c.device);
        EXPECT_EQ(app.device_state.name, *c.device);
    } else {
        EXPECT_EQ(app.device_state, DeviceState{}) << "nothing read without a device";
    }
    EXPECT_EQ(app.tab, Tab::Overview);
}

// Finding no mouse, or not the selected one, is a normal state without an error, while a selector
// outside the catalogue is reported even though another mouse is present. A refused open is
// reported with the "Connect failed: " prefix; a failed HID initialisation has its own text
// without it.
INSTANTIATE_TEST_SUITE_P(
    App, Construction,
    ::testing::Values(
        StartCase{"NoMouse", [] {}, std::nullopt, std::nullopt, std::nullopt},
        StartCase{"MousePresent", [] { hidsim::add_mouse(test::sim_mouse(FULL)); }, std::nullopt, FULL_NAME,
                  std::nullopt},
        StartCase{"FirstInCatalogueOrderWins",
                  [] {
                      // The Viper is added first and has the lower product id, yet the Basilisk V2
                      // is expected, so neither plug order nor id order can pass for catalogue
                      // order.
                      hidsim::add_mouse(test::sim_mouse(0x0078));  // Razer Viper
                      hidsim::add_mouse(test::sim_mouse(0x0085));  // Razer Basilisk V2
                  },
                  std::nullopt, "Razer Basilisk V2", std::nullopt},
        StartCase{"SelectorPicksItsModel",
                  [] {
                      // Both models could be opened, so the result depends on the selector alone.
                      hidsim::add_mouse(test::sim_mouse(0x0085));
                      hidsim::add_mouse(test::sim_mouse(FULL));
                  },
                  DeviceSelector{0x1532, FULL}, FULL_NAME, std::nullopt},
        StartCase{"SelectedModelAbsent", [] { hidsim::add_mouse(test::sim_mouse(FULL)); },
                  DeviceSelector{0x1532, COBRA}, std::nullopt, std::nullopt},
        StartCase{"SelectorNotCatalogued", [] { hidsim::add_mouse(test::sim_mouse(FULL)); },
                  DeviceSelector{0x1532, 0xffff}, std::nullopt,
                  "Connect failed: " + DeviceError::unsupported_device(0x1532, 0xffff).message()},
        StartCase{"OpenRefused", [] { hidsim::add_mouse(test::refusing_mouse(FULL, "Permission denied")); },
                  std::nullopt, std::nullopt, permission_text()},
        StartCase{"OpenFailsOtherwise",
                  [] { hidsim::add_mouse(test::refusing_mouse(FULL, "Input/output error")); }, std::nullopt,
                  std::nullopt,
                  "Connect failed: HID I/O error: Failed to open a device with path '/dev/hidsim0': "
                  "Input/output error"},
        StartCase{"HidInitFails",
                  [] {
                      // A usable mouse is added as well, to show that the failed initialisation
                      // decides the outcome and not an empty bus.
                      hidsim::set_init_fails(true);
                      hidsim::add_mouse(test::sim_mouse(FULL));
                  },
                  std::nullopt, std::nullopt, "hidapi failed to initialize"}),
    [](const auto& info) { return info.param.name; });

// The values the pages start from while no mouse has set any of them.
TEST_F(AppTest, EditValuesStartAtTheirInitialValues) {
    // The bus is empty, so the attempt made during construction has no device state to copy into
    // the edits.
    const App& app = start().app();
    ASSERT_FALSE(app.current_device.has_value());
    EXPECT_EQ(app.dpi_edit, 800);
    EXPECT_EQ(app.stage_edits, std::vector<DpiPair>{});
    // Stages are numbered from 1, so this is not an index into stage_edits, which is still empty
    // here.
    EXPECT_EQ(app.active_stage_edit, 1);
    EXPECT_EQ(app.polling_edit, 1000);
    EXPECT_EQ(app.brightness_edit, 255);
    EXPECT_EQ(app.effect_edit, EffectKind::Spectrum);
    EXPECT_EQ(app.color_edit, (Rgb{255, 0, 0}));
    EXPECT_EQ(app.color2_edit, (Rgb{0, 255, 0}));
    EXPECT_EQ(app.speed_edit, 2);
    EXPECT_EQ(app.threshold_edit, 15);
    EXPECT_EQ(app.idle_edit, 600);
    EXPECT_EQ(app.selector, std::nullopt);
    // Initialising HID is separate from finding a mouse: it has succeeded here although nothing is
    // connected.
    EXPECT_TRUE(app.hid.has_value());
}

TEST_F(AppTest, SelectedModelIsTheOnlyOneEverOpened) {
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start(DeviceSelector{0x1532, COBRA});
    // Each step lands exactly on the interval, so every frame makes an attempt with the wrong
    // model in reach.
    for (int i = 0; i < 3; ++i) {
        h.now += RECONNECT_INTERVAL;
        h.frame();
    }
    // The log was not cleared after start(), so this covers the first attempt too.
    EXPECT_EQ(count(Kind::Open), 0);
    EXPECT_EQ(h.app().error, std::nullopt);
}

TEST_F(AppTest, WithoutHidEveryAttemptSetsTheSameText) {
    hidsim::set_init_fails(true);
    // The window's log keeps hidapi's reason, once.
    std::ostringstream logged;
    // Registered under App's log name before start(), because the warning is written during
    // construction.
    const auto log = std::make_shared<spdlog::logger>(
        std::string(GUI_LOG_TARGET), std::make_shared<spdlog::sinks::ostream_sink_st>(logged));
    // Level and message only; a timestamp in front would defeat the starts_with check below.
    log->set_pattern("%l %v");
    spdlog::register_logger(log);
    Harness& h = start();
    // The registry is global, so the logger is removed before later tests can write through it
    // into a local stream that no longer exists.
    spdlog::drop(std::string(GUI_LOG_TARGET));
    const std::string line = logged.str();
    EXPECT_TRUE(line.starts_with("warning hidapi failed to initialize: ")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    App& app = h.app();
    for (int i = 0; i < 3; ++i) {
        // Overwriting the text shows that each attempt sets it anew; otherwise the message from
        // construction would satisfy the check by merely staying.
        app.error = "something else";
        h.now += RECONNECT_INTERVAL;
        h.frame();
        EXPECT_EQ(app.last_attempt, h.now) << "attempt " << i;
        EXPECT_EQ(app.error, "hidapi failed to initialize");
    }
    // Without HID an attempt ends before the bus is listed, even though it updates last_attempt.
    EXPECT_EQ(count(Kind::Enumerate), 0);
    EXPECT_FALSE(app.hid.has_value());
}

// One distance between the last attempt and the next frame, which may be negative when the clock
// reads earlier than before. The wait is what remains of the interval, or the full interval when
// that frame made an attempt.
struct TimingCase {
    std::string name;
    Clock::duration after;  // since the last attempt
    bool attempts;
    Clock::duration wait;  // what update asks for
};

class AttemptTiming : public AppTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(AttemptTiming, RetriesOnlyAfterTheInterval) {
    const TimingCase& c = GetParam();
    Harness& h = start();
    const Clock::time_point first = h.app().last_attempt;
    // Drops the listing made during construction, so the count below belongs to the one frame
    // under test.
    hidsim::clear_traffic();
    h.now += c.after;
    const Clock::duration wait = h.frame();
    EXPECT_EQ(count(Kind::Enumerate), c.attempts ? 1 : 0);
    // A frame that does not attempt must leave last_attempt alone; moving it would push the next
    // attempt back with every frame drawn.
    EXPECT_EQ(h.app().last_attempt, c.attempts ? h.now : first);
    EXPECT_EQ(wait, c.wait);
}

// The interval is inclusive: at 1999 ms there is 1 ms left to wait, at 2000 ms the attempt is
// made. After 7500 ms there is one attempt, not three, since missed intervals are not made up.
// With a clock reading earlier, the plain difference would give 2001 ms or more than an hour, so
// the wait is capped at 2 s.
INSTANTIATE_TEST_SUITE_P(App, AttemptTiming,
                         ::testing::Values(TimingCase{"SameInstant", 0ms, false, 2s},
                                           TimingCase{"Before", 1999ms, false, 1ms},
                                           TimingCase{"AtTheInterval", 2000ms, true, 2s},
                                           TimingCase{"Later", 7500ms, true, 2s},
                                           TimingCase{"ClockReadsEarlier", -1ms, false, 2s},
                                           TimingCase{"ClockReadsMuchEarlier", -1h, false, 2s}),
                         [](const auto& info) { return info.param.name; });

// A refused open neither stops the retries nor changes their pace, so a mouse whose permissions
// are corrected while the program runs can still be picked up.
TEST_F(AppTest, FailedAttemptsAreRetriedLikeEmptyOnes) {
    hidsim::add_mouse(test::refusing_mouse(FULL, "Permission denied"));
    Harness& h = start();
    hidsim::clear_traffic();
    h.now += RECONNECT_INTERVAL;
    h.frame();
    EXPECT_EQ(count(Kind::Enumerate), 1);
    EXPECT_EQ(h.app().error, permission_text());
}

TEST_F(AppTest, NoAttemptWhileConnected) {
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    hidsim::clear_traffic();
    // Far beyond the interval, so only the held device can be what prevents an attempt.
    h.now += 1h;
    EXPECT_EQ(h.frame(), RECONNECT_INTERVAL);
    // Only the listing of the mice present: nothing opened, nothing sent.
    ASSERT_EQ(hidsim::traffic().size(), 1U);
    EXPECT_EQ(hidsim::traffic().front().kind, Kind::Enumerate);
}

TEST_F(AppTest, ReconnectWhileConnectedClosesTheOldHandleAfterTheNewOneWasRead) {
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    h.frame();
    // Cleared after the frame as well as after construction, so the log holds only what the click
    // causes.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click("Reconnect"));
    std::vector<Kind> kinds;
    for (const hidsim::Traffic& t : hidsim::traffic()) {
        kinds.push_back(t.kind);
    }
    // The full sequence is 23 entries: one listing, one open, ten write and read pairs for the
    // state, then one close. The close being last shows that the old handle is kept until the new
    // device has been read completely.
    std::vector<Kind> expected{Kind::Enumerate, Kind::Open};
    for (int i = 0; i < 10; ++i) {
        expected.push_back(Kind::Write);
        expected.push_back(Kind::Read);
    }
    expected.push_back(Kind::Close);
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(hidsim::handles_open(), 1);
    EXPECT_TRUE(h.app().current_device.has_value());
    EXPECT_EQ(h.app().last_attempt, h.now);
}

// A manual reconnect replaces the device with whatever the attempt finds, including nothing. The
// handle is closed and no error is set, since an empty result is not a failure.
TEST_F(AppTest, ReconnectAfterTheMouseHasGoneDropsTheDevice) {
    const hidsim::MouseHandle mouse = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    h.frame();
    hidsim::unplug(mouse);
    ASSERT_TRUE(h.click("Reconnect"));
    EXPECT_FALSE(h.app().current_device.has_value());
    EXPECT_EQ(h.app().error, std::nullopt);
    EXPECT_EQ(hidsim::handles_open(), 0);
    EXPECT_EQ(h.app().device_state.name, FULL_NAME) << "the old snapshot stays until a new connect";
}

TEST_F(AppTest, AMouseVanishingMidConnectStillConnects) {
    // Answers serial and firmware, then is gone.
    hidsim::add_mouse(test::vanishing_mouse(FULL, 2));
    Harness& h = start();
    App& app = h.app();
    ASSERT_TRUE(app.current_device.has_value());
    EXPECT_EQ(app.error, std::nullopt);
    // Firmware is the second answer and DPI comes later, so the two fields show where the mouse
    // went silent. A failed read leaves its field empty instead of failing the connect.
    EXPECT_EQ(app.device_state.firmware, (FirmwareVersion{1, 2}));
    EXPECT_EQ(app.device_state.dpi, std::nullopt);
    // The first command notices it.
    EXPECT_FALSE(app.handle_result("set DPI", set_dpi(*app.current_device, 800, 800)));
    EXPECT_EQ(app.error, "Device disconnected. Waiting for replug.");
    EXPECT_FALSE(app.current_device.has_value());
}

TEST_F(AppTest, ADisconnectIsNoticedAndThenClearedByTheNextEmptyAttempt) {
    const hidsim::MouseHandle mouse = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    App& app = h.app();
    // No attempt is made while connected, so last_attempt stays at the time of construction and is
    // 10 s old when the mouse goes.
    h.now += 10s;  // connected for longer than the interval
    h.frame();
    hidsim::unplug(mouse);
    ASSERT_TRUE(app.current_device.has_value());
    EXPECT_FALSE(app.handle_result("set DPI", set_dpi(*app.current_device, 800, 800)));
    EXPECT_EQ(app.error, "Device disconnected. Waiting for replug.");
    EXPECT_FALSE(app.current_device.has_value());
    EXPECT_EQ(hidsim::handles_open(), 0);

    // The next frame attempts at once (the last attempt lies 10 s back),
    // finds nothing, and the notice goes.
    h.frame();
    EXPECT_EQ(app.last_attempt, h.now);
    EXPECT_EQ(app.error, std::nullopt);
    EXPECT_EQ(h.find("No device connected")->kind, WidgetKind::Label);

    hidsim::replug(mouse);
    // Counted from the empty attempt just made: plugging the mouse back in does not shorten the
    // wait, so 1999 ms is still too early and the extra 1 ms completes the 2000.
    h.now += 1999ms;
    h.frame();
    EXPECT_FALSE(app.current_device.has_value());
    h.now += 1ms;
    h.frame();
    EXPECT_TRUE(app.current_device.has_value());
}

TEST_F(AppTest, TheWaitPointsAtTheNextAttemptAfterADisconnect) {
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    App& app = h.app();
    h.now += 500ms;
    EXPECT_TRUE(app.current_device.has_value());
    // The error is made up and the mouse stays plugged in: App drops the device on the kind of
    // error alone, without checking the bus.
    EXPECT_FALSE(app.handle_result("set idle", std::unexpected(DeviceError::disconnected())));
    // The interval runs from the last attempt and not from the disconnect: 2000 ms less the 500 ms
    // already passed.
    EXPECT_EQ(h.frame(), 1500ms);
}

// One command result and what App makes of it: success, loss of the device, or a failure that
// leaves the device connected.
struct ResultCase {
    std::string name;
    Result<void> result;
    bool ok;
    bool keeps_device;
    std::optional<std::string> error;
};

class HandleResult : public AppTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(HandleResult, HasThreeOutcomes) {
    const ResultCase& c = GetParam();
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    App& app = h.app();
    // The action name must appear in front of ordinary failures but not in the disconnect notice,
    // which reads the same for any command.
    EXPECT_EQ(app.handle_result("set DPI stages", c.result), c.ok);
    EXPECT_EQ(app.current_device.has_value(), c.keeps_device);
    EXPECT_EQ(app.error, c.error);
}

// Only the disconnected error costs the device. Permission denied is included because the same
// error prevents a connection at start, yet after a command it is just another failure.
INSTANTIATE_TEST_SUITE_P(
    App, HandleResult,
    ::testing::Values(
        ResultCase{"Success", {}, true, true, std::nullopt},
        ResultCase{"Disconnected", std::unexpected(DeviceError::disconnected()), false, false,
                   "Device disconnected. Waiting for replug."},
        ResultCase{"Timeout", std::unexpected(DeviceError::command_timeout()), false, true,
                   "set DPI stages: device timed out responding to command"},
        ResultCase{"InvalidArgument",
                   std::unexpected(DeviceError::invalid_argument(reason::STAGE_COUNT_OUT_OF_RANGE)), false,
                   true, "set DPI stages: invalid argument: stage count out of range"},
        ResultCase{"PermissionKeepsTheDevice", std::unexpected(DeviceError::permission_denied()), false, true,
                   "set DPI stages: " + DeviceError::permission_denied().message()}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppTest, ACommandFailureStaysUntilTheNextSuccessfulConnect) {
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    App& app = h.app();
    EXPECT_FALSE(app.handle_result("set DPI", std::unexpected(DeviceError::command_timeout())));
    // A later success returns true but does not clear the text, so a failure is not hidden by the
    // next command that works.
    EXPECT_TRUE(app.handle_result("set DPI", {}));
    EXPECT_EQ(app.error, "set DPI: device timed out responding to command");
    // Called directly, connect does not wait for the interval: this is the same instant as the
    // first attempt.
    app.connect(h.now);
    EXPECT_EQ(app.error, std::nullopt);
}

// The edit values a successful connect refreshes. Each case starts from a
// first connect to the default simulated mouse, changes some edit values
// and the mouse, then connects again.
struct EditCase {
    std::string name;
    // Runs after the first connect, because that connect would otherwise overwrite the values
    // being prepared.
    std::function<void(App&)> before;
    std::uint16_t product_id;
    // Changes the state of the second mouse before it is put on the bus, so the second connect
    // reads these values from the start.
    std::function<void(hidsim::MouseState&)> mouse;
    std::function<void(const App&)> check;
};

class EditRefresh : public AppTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditRefresh, FollowsTheNewState) {
    const EditCase& c = GetParam();
    const hidsim::MouseHandle first = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    App& app = h.app();
    c.before(app);
    // The first mouse leaves before the second arrives, so connect can find only the new one. App
    // still holds the old device at that point, as it would in a quick swap.
    hidsim::unplug(first);
    hidsim::MouseConfig config = test::sim_mouse(c.product_id);
    c.mouse(config.state);
    hidsim::add_mouse(config);
    app.connect(h.now);
    ASSERT_TRUE(app.current_device.has_value());
    c.check(app);
}

// Generic, so the same lambda serves as the step that leaves App alone and as the one that leaves
// the mouse state alone.
const auto nothing = [](auto&) {};

// Most edits take the value read from the mouse and keep their own when none was read. Two differ:
// the DPI edit takes the larger of the old edit and the new reading, and brightness becomes 0 on a
// model without lighting.
INSTANTIATE_TEST_SUITE_P(
    App, EditRefresh,
    ::testing::Values(EditCase{"DpiEditKeepsTheLargerValue", nothing, FULL, [](auto& m) { m.dpi_x = 400; },
                               [](const App& a) {
                                   // The larger of 800 and 400 stays in the edit, while
                                   // device_state reports the 400 actually read.
                                   EXPECT_EQ(a.dpi_edit, 800);
                                   EXPECT_EQ(a.device_state.dpi.value_or(DpiPair{}).x, 400);
                               }},
                      EditCase{"DpiEditRises", nothing, FULL, [](auto& m) { m.dpi_x = 1600; },
                               [](const App& a) { EXPECT_EQ(a.dpi_edit, 1600); }},
                      EditCase{"DpiEditNeverFalls", [](App& a) { a.dpi_edit = 1600; }, FULL,
                               [](auto& m) { m.dpi_x = 400; },
                               [](const App& a) { EXPECT_EQ(a.dpi_edit, 1600); }},
                      EditCase{"PollingReadFailureKeepsTheEdit", [](App& a) { a.polling_edit = 125; }, FULL,
                               [](auto& m) { m.polling_code = 0x04; },
                               [](const App& a) {
                                   // This code yields no rate, so there is nothing to copy and the
                                   // 125 set beforehand survives.
                                   EXPECT_EQ(a.device_state.polling_rate_hz, std::nullopt);
                                   EXPECT_EQ(a.polling_edit, 125);
                               }},
                      EditCase{"PollingCopied", [](App& a) { a.polling_edit = 125; }, FULL,
                               [](auto& m) { m.polling_code = 0x02; },
                               [](const App& a) { EXPECT_EQ(a.polling_edit, 500); }},
                      EditCase{"ActiveStageZeroBecomesOne", [](App& a) { a.active_stage_edit = 3; }, FULL,
                               [](auto& m) { m.active_stage = 0; },
                               [](const App& a) {
                                   // Stage 0 does not exist in numbering from 1, so it is raised
                                   // to 1. The stages themselves are still copied; the three come
                                   // from the default simulated mouse.
                                   EXPECT_EQ(a.active_stage_edit, 1);
                                   EXPECT_EQ(a.stage_edits.size(), 3U);
                               }},
                      EditCase{"StagesCopied", [](App& a) { a.stage_edits.clear(); }, FULL,
                               [](auto& m) {
                                   // All four numbers differ, so swapped axes or swapped stages
                                   // would show. The edits were emptied beforehand, which leaves
                                   // the mouse as their only source.
                                   m.stages = {{500, 600}, {700, 800}};
                                   m.active_stage = 2;
                               },
                               [](const App& a) {
                                   EXPECT_EQ(a.stage_edits, (std::vector<DpiPair>{{500, 600}, {700, 800}}));
                                   EXPECT_EQ(a.active_stage_edit, 2);
                               }},
                      EditCase{"BrightnessZeroCopied", nothing, FULL, [](auto& m) { m.brightness[0x04] = 0; },
                               [](const App& a) { EXPECT_EQ(a.brightness_edit, 0); }},
                      // Razer Basilisk X HyperSpeed: no lighting.
                      EditCase{"NoLightingSetsBrightnessToZero", nothing, 0x0083, nothing,
                               [](const App& a) { EXPECT_EQ(a.brightness_edit, 0); }},
                      EditCase{"ThresholdAndIdleCopied", nothing, FULL,
                               [](auto& m) {
                                   // The mouse's raw value and the edit use different scales:
                                   // 0x3f, which is 63, arrives in the edit as 25. The idle time
                                   // is copied unchanged.
                                   m.low_threshold = 0x3f;
                                   m.idle_seconds = 900;
                               },
                               [](const App& a) {
                                   EXPECT_EQ(a.threshold_edit, 25);
                                   EXPECT_EQ(a.idle_edit, 900);
                               }},
                      // Razer Cobra: no battery, no idle, no stages read; their edits stay.
                      EditCase{"AbsentValuesKeepTheirEdits",
                               [](App& a) {
                                   // Neither value is an initial one (15 and 600), so falling back
                                   // to the defaults would fail the check just as copying a wrong
                                   // reading would.
                                   a.threshold_edit = 7;
                                   a.idle_edit = 61;
                               },
                               COBRA, nothing,
                               [](const App& a) {
                                   EXPECT_EQ(a.threshold_edit, 7);
                                   EXPECT_EQ(a.idle_edit, 61);
                               }},
                      EditCase{"PageChoicesKept",
                               [](App& a) {
                                   // These are choices made in the window rather than state read
                                   // from the mouse. Each is set to something other than its
                                   // initial value, so a reset during connect would be noticed.
                                   a.tab = Tab::Lighting;
                                   a.effect_edit = EffectKind::Reactive;
                                   a.color_edit = {1, 2, 3};
                                   a.color2_edit = {4, 5, 6};
                                   a.speed_edit = 4;
                               },
                               FULL, nothing,
                               [](const App& a) {
                                   EXPECT_EQ(a.tab, Tab::Lighting);
                                   EXPECT_EQ(a.effect_edit, EffectKind::Reactive);
                                   EXPECT_EQ(a.color_edit, (Rgb{1, 2, 3}));
                                   EXPECT_EQ(a.color2_edit, (Rgb{4, 5, 6}));
                                   EXPECT_EQ(a.speed_edit, 4);
                               }}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppTest, HandlesOpenedOverARunAreEachClosedOnce) {
    const hidsim::MouseHandle mouse = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    App& app = h.app();
    // Each of these opens a new handle while the previous one is still held, which is where a
    // handle could be leaked or closed twice.
    app.connect(h.now);
    app.connect(h.now);
    hidsim::unplug(mouse);
    // The failed command makes App drop the device and close its third handle, so the reconnect
    // below starts with none open.
    EXPECT_FALSE(app.handle_result("set idle", set_idle_time(*app.current_device, 300)));
    hidsim::replug(mouse);
    h.now += RECONNECT_INTERVAL;
    h.frame();
    ASSERT_TRUE(app.current_device.has_value());
    // One open from construction, two from the direct connects and one after the replug. Three are
    // closed by now, and the fourth goes with the harness.
    EXPECT_EQ(hidsim::open_count(), 4);
    EXPECT_EQ(hidsim::handles_open(), 1);
    harness.reset();
    // The count of closes is checked as well as the handles left open, so a handle closed twice
    // would appear as a fifth.
    EXPECT_EQ(hidsim::close_count(), 4);
    EXPECT_EQ(hidsim::handles_open(), 0);
}

}  // namespace
}  // namespace vexil::gui
