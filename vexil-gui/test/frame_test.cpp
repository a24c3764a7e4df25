// The window around the pages, drawn headless: selectors, status line,
// no-device screen and layout.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app.hpp"
#include "expected_texts.hpp"
#include "headless.hpp"
#include "page_test_support.hpp"

namespace vexil::gui {
namespace {

using test::Harness;

constexpr std::uint16_t FULL = 0x007c;  // Razer DeathAdder V2 Pro (Wired): battery and idle
// The expected selectors in display order. Power comes last and appears only for a device with a
// battery or an idle setting.
const std::vector<std::string> THREE{"Overview", "Performance", "Lighting"};
const std::vector<std::string> FOUR{"Overview", "Performance", "Lighting", "Power"};
const std::vector<std::string> HINT = test::expected_permission_hint();
const std::string EXPLANATION = "Plug in a supported device. Reconnect attempts run automatically.";

// Compares the floats exactly, so an expected colour has to be written with the same divisions as
// the drawn one, such as 128.0F / 255.0F.
bool same_color(ImVec4 a, ImVec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Base of the window tests. The simulated bus is shared by the whole process, so it is reset on
// both sides of a test to keep devices and failure settings from reaching the next one.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override {
        // The window goes before the bus is reset, so that it is not left running on devices that
        // have been removed.
        harness.reset();
        hidsim::reset();
    }
    // Builds the window and draws its first frame, which includes the first connection attempt.
    // Devices that this attempt should find must be on the bus before the call; those added later
    // wait for the next attempt.
    Harness& start(ImVec2 display = Harness::DEFAULT_DISPLAY) {
        harness.emplace(std::nullopt, display);
        harness->frame();
        return *harness;
    }
    // Empty until start() is called, which gives a test time to set up the bus first.
    std::optional<Harness> harness;
};

// A device and the selectors it must bring. Without a product_id the bus stays empty and the
// window is disconnected.
struct SelectorCase {
    std::string name;
    std::optional<std::uint16_t> product_id;
    std::vector<std::string> selectors;
};

class Selectors : public FrameTest, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(Selectors, PowerOnlyForBatteryOrIdle) {
    if (GetParam().product_id) {
        hidsim::add_mouse(test::sim_mouse(*GetParam().product_id));
    }
    Harness& h = start();
    EXPECT_EQ(h.texts(WidgetKind::Selectable), GetParam().selectors);
    EXPECT_EQ(h.texts(WidgetKind::Heading).front(), "Vexil Configurator");
    EXPECT_EQ(h.texts(WidgetKind::Button).front(), "Reconnect");

    // The top bar in order: heading, separator, the selectors, "Reconnect".
    std::vector<std::string> bar;
    // Collects widgets in drawing order up to the first button, which ends the top bar, so widgets
    // of the page below don't enter the comparison. For the Basilisk the result is the title, "|",
    // Overview, Performance, Lighting and Reconnect.
    for (const WidgetRecord& w : h.recorder().widgets) {
        bar.push_back(w.kind == WidgetKind::Separator ? "|" : w.text);
        if (w.kind == WidgetKind::Button) {
            break;
        }
    }
    std::vector<std::string> expected{"Vexil Configurator", "|"};
    expected.insert(expected.end(), GetParam().selectors.begin(), GetParam().selectors.end());
    expected.emplace_back("Reconnect");
    EXPECT_EQ(bar, expected);
}

// IdleOnly shows that one of the two features is enough to bring the Power selector; a battery is
// not required.
INSTANTIATE_TEST_SUITE_P(Frame, Selectors,
                         ::testing::Values(SelectorCase{"NoDevice", std::nullopt, THREE},
                                           SelectorCase{"BatteryAndIdle", FULL, FOUR},
                                           // Razer Orochi Chroma: idle only.
                                           SelectorCase{"IdleOnly", 0x0048, FOUR},
                                           // Razer Basilisk: neither.
                                           SelectorCase{"Neither", 0x0064, THREE}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FrameTest, TheSelectorShowsTheTabAndSetsIt) {
    Harness& h = start();
    EXPECT_TRUE(h.find("Overview")->chosen);
    EXPECT_FALSE(h.find("Performance")->chosen);
    // Disconnected, the selectors still work.
    ASSERT_TRUE(h.click("Performance"));
    EXPECT_EQ(h.app().tab, Tab::Performance);
    // The selectors were drawn before the click took effect, so the new highlight needs one more
    // frame, although the tab itself has already changed.
    h.frame();
    EXPECT_TRUE(h.find("Performance")->chosen);
    EXPECT_FALSE(h.find("Overview")->chosen);
    EXPECT_TRUE(h.shows("No supported Razer device found"));

    // A mouse arriving keeps the choice: its page is shown straight away.
    hidsim::add_mouse(test::sim_mouse(FULL));
    // Moves the harness's clock instead of waiting. The next frame then finds the automatic
    // reconnect due and picks up the new mouse.
    h.now += RECONNECT_INTERVAL;
    h.frame();
    EXPECT_EQ(h.app().tab, Tab::Performance);
    EXPECT_FALSE(h.shows("No supported Razer device found"));
}

// Losing the selector must not change the page. The tab is the user's choice and stays on Power
// even when the newly connected mouse offers no such selector.
TEST_F(FrameTest, PowerPageStaysSelectedWhenItsSelectorGoes) {
    const hidsim::MouseHandle full = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = start();
    ASSERT_TRUE(h.click("Power"));
    EXPECT_EQ(h.app().tab, Tab::Power);
    hidsim::unplug(full);
    hidsim::add_mouse(test::sim_mouse(0x0064));  // Razer Basilisk: no battery, no idle
    ASSERT_TRUE(h.click("Reconnect"));
    // The click's own frame drew the top bar for the old mouse; this one draws it for the
    // Basilisk.
    h.frame();
    EXPECT_EQ(h.texts(WidgetKind::Selectable), THREE);
    EXPECT_EQ(h.app().tab, Tab::Power);
    EXPECT_EQ(h.find("Connected: Razer Basilisk")->kind, WidgetKind::Label);
    EXPECT_FALSE(h.shows("No supported Razer device found"));
}

// The status line and the no-device screen for each kind of state.
struct StateCase {
    // A case runs in this order: bus prepares the devices, the window starts and makes its first
    // attempt, then adjusts the app's state, and the next frame is checked against the remaining
    // fields.
    std::string name;
    std::function<void()> bus;
    std::function<void(App&)> then;  // after the first attempt
    std::string status;
    bool error_color;
    bool no_device_screen;
    // Whether the permission lines follow the explanation. It is read only when no_device_screen
    // is true; on a page the hint must be absent in any case.
    bool hint;
};

class States : public FrameTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(States, StatusLineAndCentralArea) {
    const StateCase& c = GetParam();
    c.bus();
    Harness& h = start();
    c.then(h.app());
    // Draws the state left by the case's then step. The clock hasn't moved, so no new attempt
    // falls due that could replace an error set by hand.
    h.frame();
    const WidgetRecord* status = h.find(c.status);
    ASSERT_NE(status, nullptr) << c.status;
    EXPECT_EQ(status->kind, WidgetKind::Label);
    const ImVec4 error_color{1.0F, 128.0F / 255.0F, 128.0F / 255.0F, 1.0F};
    // Compared with the flag rather than just expected to match, so an ordinary status drawn in
    // the error colour fails as well.
    EXPECT_EQ(same_color(status->color, error_color), c.error_color);
    EXPECT_GT(status->min.y, h.display.y - 40.0F) << "at the bottom edge";

    EXPECT_EQ(h.shows("No supported Razer device found"), c.no_device_screen);
    std::vector<std::string> central;
    for (const WidgetRecord& w : h.recorder().widgets) {
        // Keeps the labels above the status line; the margin of one point leaves out the status
        // itself and whatever shares its row. The screen's title is a heading, not a label, so it
        // isn't collected.
        if (w.kind == WidgetKind::Label && w.min.y < status->min.y - 1.0F) {
            central.push_back(w.text);
        }
    }
    if (c.no_device_screen) {
        // The whole list is compared, so an extra label, a missing hint line or a changed order
        // fails, not just a wrong text.
        std::vector<std::string> expected{EXPLANATION};
        if (c.hint) {
            expected.insert(expected.end(), HINT.begin(), HINT.end());
        }
        EXPECT_EQ(central, expected);
    } else {
        // The page is drawn instead, and nothing of the no-device screen.
        for (const std::string& line : central) {
            EXPECT_NE(line, EXPLANATION);
            EXPECT_NE(line, HINT[0]);
        }
    }
}

const auto no_bus = [] {};
const auto as_is = [](App&) {};
// Returns a step that sets the error text and leaves error_kind alone. The text is captured by
// value because the step runs long after the table was built.
const auto set_error = [](std::string text) { return [text](App& app) { app.error = text; }; };

// The rows vary the error's text and kind separately. A refused open brings the hint, while an I/O
// error from the same kind of refusing mouse does not. In the last two rows a mouse is connected,
// so the error appears in the status line while the page stays.
INSTANTIATE_TEST_SUITE_P(
    Frame, States,
    ::testing::Values(
        StateCase{"NoDevice", no_bus, as_is, "No device connected", false, true, false},
        StateCase{"Connected", [] { hidsim::add_mouse(test::sim_mouse(FULL)); }, as_is,
                  "Connected: Razer DeathAdder V2 Pro (Wired)", false, false, false},
        StateCase{"OpenRefused", [] { hidsim::add_mouse(test::refusing_mouse(FULL, "Permission denied")); },
                  as_is, "Connect failed: " + DeviceError::permission_denied().message(), true, true, true},
        StateCase{"HidInitFails", [] { hidsim::set_init_fails(true); }, as_is, "hidapi failed to initialize",
                  true, true, false},
        StateCase{"OtherConnectFailure",
                  [] { hidsim::add_mouse(test::refusing_mouse(FULL, "Input/output error")); }, as_is,
                  "Connect failed: HID I/O error: Failed to open a device with path '/dev/hidsim0': "
                  "Input/output error",
                  true, true, false},
        // The hint follows the error's kind, not words in its text.
        StateCase{"PermissionWordWithoutTheKind", no_bus, set_error("Permission to open was refused"),
                  "Permission to open was refused", true, true, false},
        StateCase{"UpperCaseWordWithoutTheKind", no_bus, set_error("PERMISSION"), "PERMISSION", true, true,
                  false},
        StateCase{"DeniedKindWithAnyText", no_bus,
                  [](App& app) {
                      // The text holds no word about permissions, so the hint can come only from
                      // the kind set on the next line.
                      app.error = "Connect failed";
                      app.error_kind = ErrorKind::PermissionDenied;
                  },
                  "Connect failed", true, true, true},
        StateCase{"FailedCommandWhileConnected", [] { hidsim::add_mouse(test::sim_mouse(FULL)); },
                  set_error("set DPI: device reports the command is not supported"),
                  "set DPI: device reports the command is not supported", true, false, false},
        StateCase{"PermissionTextWhileConnectedShowsThePage",
                  [] { hidsim::add_mouse(test::sim_mouse(FULL)); },
                  set_error("set idle: " + DeviceError::permission_denied().message()),
                  "set idle: " + DeviceError::permission_denied().message(), true, false, false}),
    [](const auto& info) { return info.param.name; });

// Within one frame the top bar is drawn first, then the click is handled, then the status line and
// the central area are drawn. The last two therefore show the new mouse at once, while the
// selectors lag one frame behind.
TEST_F(FrameTest, ReconnectShowsItsOutcomeInTheSameFrame) {
    Harness& h = start();
    EXPECT_TRUE(h.shows("No device connected"));
    hidsim::add_mouse(test::sim_mouse(FULL));
    ASSERT_TRUE(h.click("Reconnect"));
    // The release frame ran the attempt before drawing the status line.
    EXPECT_TRUE(h.shows("Connected: Razer DeathAdder V2 Pro (Wired)"));
    EXPECT_FALSE(h.shows("No supported Razer device found"));
    EXPECT_EQ(h.texts(WidgetKind::Selectable), THREE) << "the top bar was drawn before the click took effect";
    h.frame();
    EXPECT_EQ(h.texts(WidgetKind::Selectable), FOUR);
}

TEST_F(FrameTest, NoDeviceScreenIsACentredColumnWithItsGaps) {
    // A refused open is used because it draws the longest version of the screen, with the hint
    // lines whose spacing is checked below.
    hidsim::add_mouse(test::refusing_mouse(FULL, "Permission denied"));
    Harness& h = start();
    std::vector<float> gaps;
    for (const WidgetRecord* w : h.recorder().of_kind(WidgetKind::Gap)) {
        gaps.push_back(w->max.y - w->min.y);
    }
    // The gaps before the heading, after it and after the explanation. There is no fourth one, so
    // the hint lines follow each other at the usual spacing.
    EXPECT_EQ(gaps, (std::vector<float>{40.0F, 8.0F, 8.0F}));

    const WidgetRecord* heading = h.find("No supported Razer device found");
    const WidgetRecord* explanation = h.find(EXPLANATION);
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(explanation, nullptr);
    std::vector<const WidgetRecord*> hint;
    for (const std::string& line : HINT) {
        hint.push_back(h.find(line));
        // Checked inside the loop because hint[0] to hint[2] are read through their pointers
        // below.
        ASSERT_NE(hint.back(), nullptr) << line;
    }
    const float middle = h.display.x / 2.0F;
    for (const WidgetRecord* line : {heading, explanation, hint[0], hint[1], hint[2]}) {
        EXPECT_NEAR(line->centre().x, middle, 2.0F) << line->text;
    }
    // 40 points above the heading, 8 more than the usual spacing after it
    // and after the explanation, nothing extra between the hint's lines.
    const ImGuiWindow* central = ImGui::FindWindowByName("##central");
    ASSERT_NE(central, nullptr);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_FLOAT_EQ(heading->min.y - central->DC.CursorStartPos.y, 40.0F);
    // A gap adds to the usual item spacing once, not once on each side. With a spacing of 4 the
    // distances are 12 after the heading, 12 after the explanation and 4 between hint lines.
    EXPECT_FLOAT_EQ(explanation->min.y - heading->max.y, spacing + 8.0F);
    EXPECT_FLOAT_EQ(hint[0]->min.y - explanation->max.y, spacing + 8.0F);
    EXPECT_FLOAT_EQ(hint[1]->min.y - hint[0]->max.y, spacing);
    EXPECT_FLOAT_EQ(hint[2]->min.y - hint[1]->max.y, spacing);
}

// ---------------------------------------------------------------------------
// Razer devices Vexil does not know, on the no-device screen

constexpr std::uint16_t UNKNOWN = 0x00e0;  // in no catalogue record
const std::string UNKNOWN_HEADING = "Razer devices Vexil does not know:";
const std::string UNKNOWN_NOTE = "Each command only reads from its device, then adds its model.";

// A simulated device with its own product and serial strings. Different serials let two units
// share one product id, as in the SeveralInListingOrder case.
hidsim::MouseConfig unknown_device(std::uint16_t product_id, std::wstring product,
                                   std::wstring serial = L"") {
    hidsim::MouseConfig config = test::sim_mouse(product_id);
    config.product = std::move(product);
    config.serial_number = std::move(serial);
    return config;
}

// The command for 1532:<product id>, as the platform's text for 00e0 shows it.
std::string add_command(std::string_view product_id) {
    // Swaps the product id inside the platform's full text, so the test needs no second copy of
    // the command. For "00e1" the first "00e0" is replaced in place. The id must be four digits,
    // and a text without "00e0" would make replace throw.
    std::string command = test::expected_add_command_00e0();
    command.replace(command.find("00e0"), 4, product_id);
    return command;
}

// The unknown devices' part of the screen, from its first line on.
std::vector<std::string> unknown_section(const Harness& h) {
    std::vector<std::string> section;
    bool inside = false;
    for (const WidgetRecord& w : h.recorder().widgets) {
        // Stays true once the heading has been met, so everything recorded after it belongs to the
        // section. An unexpected widget below the list thus fails the comparison, and a screen
        // without the heading gives an empty section.
        inside = inside || w.text == UNKNOWN_HEADING;
        if (inside) section.push_back(test::describe(w));
    }
    return section;
}

// Devices on the bus and the exact section expected for them. An empty section means that a page
// is shown instead; hint tells whether the permission lines are drawn as well.
struct UnknownCase {
    std::string name;
    std::vector<hidsim::MouseConfig> devices;
    std::vector<std::string> section;  // empty: not drawn
    bool hint = false;
};

class UnknownDevices : public FrameTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownDevices, NamesEachWithItsCommand) {
    // Kept so that the traffic recorded by the simulator can be traced back to the device it went
    // to.
    std::vector<hidsim::MouseHandle> handles;
    for (const hidsim::MouseConfig& device : GetParam().devices) {
        handles.push_back(hidsim::add_mouse(device));
    }
    Harness& h = start();
    h.frame();
    EXPECT_EQ(unknown_section(h), GetParam().section);
    EXPECT_EQ(h.shows(HINT[0]), GetParam().hint);
    // Nothing calls such a device a mouse: keyboards and docks list a mouse
    // collection too.
    for (const std::string& line : unknown_section(h)) {
        // Lowercases a copy so that "Mouse" is caught too. The lambda takes unsigned char because
        // tolower is undefined for negative values, which a plain char can hold.
        std::string lower = line;
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(lower.find("mouse"), std::string::npos) << line;
        EXPECT_EQ(lower.find("mice"), std::string::npos) << line;
    }
    // The window never opens a device it does not know, nor writes to one.
    for (const hidsim::MouseHandle handle : handles) {
        // Supported devices are skipped because the window is expected to open them. Two cases put
        // one on the bus next to an unknown device.
        if (find_device_spec(RAZER_VENDOR_ID, hidsim::mouse(handle).product_id) != nullptr) continue;
        EXPECT_TRUE(std::ranges::none_of(hidsim::traffic(),
                                         [&](const hidsim::Traffic& t) { return t.mouse == handle; }))
            << "a call reached unknown device " << handle;
    }
}

// Builds the expected section from pairs of the shown identity and the product id used in its
// command. A row adds four entries between the heading and the closing gap and note, so one device
// gives 7 entries and three give 15.
std::vector<std::string> listed(std::vector<std::pair<std::string, std::string>> rows) {
    std::vector<std::string> section{"label:" + UNKNOWN_HEADING};
    for (const auto& [identity, product_id] : rows) {
        section.insert(section.end(),
                       {"gap:4", "label:" + identity, "field:" + add_command(product_id), "button:Copy"});
    }
    section.insert(section.end(), {"gap:4", "label:" + UNKNOWN_NOTE});
    return section;
}

// Two units of one model get two rows with the same command, since rows follow devices and not
// models. Two spaces separate the id from the product name, and neither is left over when the name
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Frame, UnknownDevices,
    ::testing::Values(
        UnknownCase{"One",
                    {unknown_device(UNKNOWN, L"Razer Mystery")},
                    listed({{"1532:00e0  Razer Mystery", "00e0"}})},
        UnknownCase{"WithoutAProductString", {unknown_device(UNKNOWN, L"")}, listed({{"1532:00e0", "00e0"}})},
        // One row per unit: two of one model, then another model.
        UnknownCase{"SeveralInListingOrder",
                    {unknown_device(UNKNOWN, L"Razer Mystery", L"A1"),
                     unknown_device(UNKNOWN, L"Razer Mystery", L"B2"), unknown_device(0x00e1, L"Razer Dock")},
                    listed({{"1532:00e0  Razer Mystery", "00e0"},
                            {"1532:00e0  Razer Mystery", "00e0"},
                            {"1532:00e1  Razer Dock", "00e1"}})},
        UnknownCase{
            "BelowThePermissionHint",
            {test::refusing_mouse(FULL, "Permission denied"), unknown_device(UNKNOWN, L"Razer Mystery")},
            listed({{"1532:00e0  Razer Mystery", "00e0"}}),
            true},
        // A supported mouse connected: its page is shown, not this list.
        UnknownCase{"NotOnAPage", {test::sim_mouse(FULL), unknown_device(UNKNOWN, L"Razer Mystery")}, {}}),
    [](const auto& info) { return info.param.name; });

// Listed with the mice: at each attempt while none is connected, and at
// each listing while one is; "Copy" puts the command on the clipboard.
TEST_F(FrameTest, UnknownDevicesFollowTheListing) {
    Harness& h = start();
    EXPECT_FALSE(h.shows(UNKNOWN_HEADING));
    const hidsim::MouseHandle unknown = hidsim::add_mouse(unknown_device(UNKNOWN, L"Razer Mystery"));
    // This frame is drawn without moving the clock, to show that the list comes from the latest
    // attempt and not from looking at the bus in each frame.
    h.frame();
    EXPECT_FALSE(h.shows(UNKNOWN_HEADING)) << "not before the next attempt";
    h.now += RECONNECT_INTERVAL;
    h.frame();
    ASSERT_TRUE(h.shows(UNKNOWN_HEADING));
    ASSERT_TRUE(h.click("Copy"));
    EXPECT_EQ(h.clipboard(), test::expected_add_command_00e0());
    // A device that has gone must leave the list at the next attempt; entries are not carried
    // over.
    hidsim::unplug(unknown);
    h.now += RECONNECT_INTERVAL;
    h.frame();
    EXPECT_FALSE(h.shows(UNKNOWN_HEADING));

    // Connected, the listing keeps the list current all the same.
    hidsim::add_mouse(test::sim_mouse(FULL));
    h.now += RECONNECT_INTERVAL;
    h.frame();
    ASSERT_TRUE(h.app().current_device.has_value());
    EXPECT_TRUE(h.app().unknown_devices.empty());
    // Brings the same unit back while a mouse is connected. No attempt is needed then, so its
    // entry has to come from the regular listing, which falls due within the same interval.
    hidsim::replug(unknown);
    h.now += RECONNECT_INTERVAL;
    h.frame();
    // Reads the app's state because the list isn't drawn while a page is shown. The size is
    // asserted first so that the element access below is valid.
    ASSERT_EQ(h.app().unknown_devices.size(), 1U);
    EXPECT_EQ(h.app().unknown_devices[0].product, "Razer Mystery");
}

struct LayoutCase {
    std::string name;
    ImVec2 display;
};

// Runs the same layout checks at two window sizes. Positions are compared with the display or with
// other widgets, not with fixed coordinates, so one test serves both.
class Layout : public FrameTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, BarsSpanTheWidthAndTheTopRowIsCentred) {
    // Brings up the no-device screen with the permission hint, the tall content that has to fit
    // between the two bars.
    hidsim::add_mouse(test::refusing_mouse(FULL, "Permission denied"));
    Harness& h = start(GetParam().display);
    const WidgetRecord* title = h.find("Vexil Configurator");
    const WidgetRecord* reconnect = h.find("Reconnect");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(reconnect, nullptr);
    EXPECT_GE(title->min.y, 0.0F);
    // Selectors, button and title differ in height, so their centres are compared rather than
    // their top edges.
    EXPECT_NEAR(h.find("Overview")->centre().y, title->centre().y, 1.0F);
    EXPECT_NEAR(reconnect->centre().y, title->centre().y, 1.0F);
    // Together with the next check this puts the button's right edge within 20 points of the
    // display's edge but not beyond it. At a width of 520 it must lie above 500 and at most at
    // 520.
    EXPECT_GT(reconnect->max.x, h.display.x - 20.0F) << "at the right end";
    EXPECT_LE(reconnect->max.x, h.display.x);
    EXPECT_GT(reconnect->min.x, h.find("Lighting")->max.x);
    // Every widget lies on the display; nothing is laid out under a bar.
    const float status_top = h.find(h.app().error.value())->min.y;
    for (const WidgetRecord& w : h.recorder().widgets) {
        EXPECT_GE(w.min.x, 0.0F) << w.text;
        EXPECT_LE(w.max.x, h.display.x) << w.text;
        EXPECT_LE(w.max.y, h.display.y) << w.text;
    }
    EXPECT_GT(h.find(HINT[0])->min.y, reconnect->max.y);
    EXPECT_LT(h.find(HINT[2])->max.y, status_top) << "the last hint line fits above the status line";
}

// Minimum is the tighter case: the same bars and hint lines have to fit into 140 points less
// height and 200 less width.
INSTANTIATE_TEST_SUITE_P(Frame, Layout,
                         ::testing::Values(LayoutCase{"Initial", {720.0F, 520.0F}},
                                           LayoutCase{"Minimum", {520.0F, 380.0F}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vexil::gui
