// Choosing among several mice and among a mouse's lighting zones, with real
// ImGui input: what each choice sends, and to which mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "headless.hpp"
#include "page_test_support.hpp"
#include "set_command.hpp"

namespace vexil::gui {
namespace {

using test::Harness;
using test::sent_requests;

constexpr std::uint16_t FULL = 0x007c;       // Razer DeathAdder V2 Pro (Wired): every capability group
constexpr std::uint16_t TWO_ZONES = 0x0084;  // Razer DeathAdder V2: zones Logo (0x04) and Scroll (0x01)
// The name that device_state reports and the Mouse selector shows for FULL; a second unit of the
// same model is listed as this text plus " (2)".
const std::string FULL_NAME = "Razer DeathAdder V2 Pro (Wired)";

// The connect reads of a mouse with every group, as (class, id).
const std::vector<std::uint16_t> CONNECT_READS = {
    hidsim::command_key(0x00, 0x82), hidsim::command_key(0x00, 0x81), hidsim::command_key(0x04, 0x85),
    hidsim::command_key(0x00, 0x85), hidsim::command_key(0x0f, 0x84), hidsim::command_key(0x04, 0x86),
    hidsim::command_key(0x07, 0x80), hidsim::command_key(0x07, 0x84), hidsim::command_key(0x07, 0x81),
    hidsim::command_key(0x07, 0x83),
};

// Reduces each written report to its class and id, the bytes at offsets 7 and 8, joined by
// command_key exactly as in CONNECT_READS. The result can therefore be compared directly with that
// list, order and repeats included, while arguments are left out of the comparison.
std::vector<std::uint16_t> commands_written(hidsim::MouseHandle mouse) {
    std::vector<std::uint16_t> commands;
    for (const auto& bytes : hidsim::written_reports(mouse))
        commands.push_back(hidsim::command_key(bytes[7], bytes[8]));
    return commands;
}

// Opens the drop-down labelled `combo` and clicks its item `item`.
bool choose(Harness& h, std::string_view combo, std::string_view item) {
    // A combo that cannot be clicked ends the helper here, so a false result covers both a missing
    // combo and a missing item.
    if (!h.click(combo)) return false;
    h.frame();  // the popup appears
    return h.click(item);
}

// Runs `vexil set ...` in-process against whatever mouse is plugged in; the
// requests that mouse received.
std::vector<Report> vexil_set(hidsim::MouseHandle mouse, std::vector<std::string> args) {
    // args is the function's own copy, so callers pass just what follows "set" on the command
    // line.
    args.insert(args.begin(), "set");
    std::ostringstream out;
    std::ostringstream err;
    const auto command_line = cli::parse_command_line(args, "test", out, err);
    EXPECT_TRUE(command_line.has_value()) << err.str();
    // EXPECT_TRUE records the failure but lets execution continue, and a gtest ASSERT cannot be
    // used in a function that returns a value. This return keeps the empty optional from being
    // dereferenced below.
    if (!command_line) return {};
    // Drops earlier traffic, so two calls in a row on one mouse return their own requests and not
    // the sum of both.
    hidsim::clear_traffic();
    EXPECT_EQ(cli::run_set(std::get<cli::SetCommand>(command_line->command), out, err), 0) << err.str();
    return sent_requests(mouse);
}

// ---------------------------------------------------------------------------
// The Mouse selector

class MouseChoice : public test::PageTest {};

TEST_F(MouseChoice, TheSecondUnitIsConnectedAndTheFirstIsSentNothingMore) {
    // Both mice are on the simulated bus before the first frame, because that frame makes the
    // connection. Device paths follow the order of adding: this one becomes /dev/hidsim0 and the
    // next /dev/hidsim1.
    const hidsim::MouseHandle first = hidsim::add_mouse(test::sim_mouse(FULL));
    const hidsim::MouseHandle second = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = harness.emplace();
    h.frame();
    // Untouched, the window connects the first mouse, as it always has.
    ASSERT_TRUE(h.app().current_device.has_value());
    EXPECT_EQ(h.app().current_device->transport().path(), "/dev/hidsim0");
    EXPECT_EQ(commands_written(first), CONNECT_READS);
    EXPECT_TRUE(commands_written(second).empty());

    const WidgetRecord* selector = h.find("Mouse");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->kind, WidgetKind::Combo);
    // The recorded value of a combo is the index of its current entry: 0 for the first unit here,
    // 1 after the second is chosen.
    EXPECT_EQ(selector->value, 0);

    // Forgets the first mouse's connect reads; otherwise the later check that it received nothing
    // would see them.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click("Mouse"));
    h.frame();
    // Two units of one model: one entry each, told apart by a number.
    EXPECT_TRUE(h.shows(FULL_NAME));
    EXPECT_TRUE(h.shows(FULL_NAME + " (2)"));
    ASSERT_TRUE(h.click(FULL_NAME + " (2)"));
    h.frame();

    ASSERT_TRUE(h.app().current_device.has_value());
    EXPECT_EQ(h.app().current_device->transport().path(), "/dev/hidsim1");
    EXPECT_EQ(commands_written(second), CONNECT_READS) << "the chosen mouse gets the usual connect reads";
    EXPECT_TRUE(commands_written(first).empty()) << "nothing reaches the mouse that was not chosen";
    EXPECT_EQ(hidsim::close_count(), 1) << "the first mouse's handle was closed";
    EXPECT_EQ(h.find("Mouse")->value, 1);

    // The choice stands for later attempts, as --device would.
    hidsim::clear_traffic();
    // A reconnect that ignored the choice would open /dev/hidsim0 again, and its reads would show
    // up in the first mouse's traffic. The two checks below catch both signs.
    ASSERT_TRUE(h.click("Reconnect"));
    EXPECT_EQ(h.app().current_device->transport().path(), "/dev/hidsim1");
    EXPECT_TRUE(commands_written(first).empty());
}

TEST_F(MouseChoice, AnotherModelIsChosenByName) {
    const hidsim::MouseHandle two_zones = hidsim::add_mouse(test::sim_mouse(TWO_ZONES));
    const hidsim::MouseHandle full = hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = harness.emplace();
    h.frame();
    // Catalogue order decides the first connection, not the bus order.
    ASSERT_EQ(h.app().device_state.name, "Razer DeathAdder V2");
    hidsim::clear_traffic();
    ASSERT_TRUE(choose(h, "Mouse", FULL_NAME));
    h.frame();
    ASSERT_TRUE(h.app().current_device.has_value());
    EXPECT_EQ(h.app().device_state.name, FULL_NAME);
    EXPECT_TRUE(commands_written(two_zones).empty());
    EXPECT_EQ(commands_written(full), CONNECT_READS);
    // The choice is kept as a vendor and product pair, the same form that --device supplies, and
    // here it names the model that was clicked.
    EXPECT_EQ(h.app().selector, (DeviceSelector{RAZER_VENDOR_ID, FULL}));
}

// The selector lists each mouse once however the platform lists its
// collections and interfaces, and a choice opens the collection that
// answers on the chosen unit.
struct CollectionsCase {
    const char* name;
    // Mice in the order they are added. The test uses positions in this vector as mouse handles,
    // so opened_mouse is an index into it.
    std::vector<hidsim::MouseConfig> bus;
    DeviceSelector first;             // --device: the model connected before the choice
    std::vector<std::string> labels;  // the selector's entries, in order
    // The entry to click; it has to match one of labels exactly.
    std::string chosen;
    hidsim::MouseHandle opened_mouse;
    // Interface number expected in the opened path, or -1 for a mouse that is configured without
    // one.
    int opened_interface;
    // Zero-based position within the mouse's list of collections; 2 means the last of the three in
    // THREE_MOUSE_LAST.
    std::size_t opened_collection;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const CollectionsCase& c, std::ostream* os) { *os << c.name; }

// PageTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test base.
class MouseChoiceCollections : public test::PageTest, public testing::WithParamInterface<CollectionsCase> {};

TEST_P(MouseChoiceCollections, ListsEachMouseOnceAndOpensTheAnsweringCollection) {
    const CollectionsCase& c = GetParam();
    for (const hidsim::MouseConfig& config : c.bus) hidsim::add_mouse(config);
    Harness& h = harness.emplace(c.first);
    h.frame();
    ASSERT_TRUE(h.app().current_device.has_value());
    // Guards the premise of the test: the expected path must not be open yet, or the later path
    // check would pass without the choice doing anything.
    ASSERT_NE(h.app().current_device->transport().path(),
              hidsim::entry_path(c.opened_mouse, c.opened_interface, c.opened_collection));
    ASSERT_TRUE(h.click("Mouse"));
    h.frame();
    std::vector<std::string> shown;
    for (const WidgetRecord* item : h.recorder().of_kind(WidgetKind::Selectable)) {
        if (item->text.starts_with("Razer ")) shown.push_back(item->text);  // not the tabs
    }
    // Comparing whole vectors checks order and count together, so a mouse listed once per
    // collection would fail by having extra entries.
    EXPECT_EQ(shown, c.labels);

    hidsim::clear_traffic();
    ASSERT_TRUE(h.click(c.chosen));
    h.frame();
    ASSERT_TRUE(h.app().current_device.has_value()) << h.app().error.value_or("");
    EXPECT_EQ(h.app().current_device->transport().path(),
              hidsim::entry_path(c.opened_mouse, c.opened_interface, c.opened_collection));
    EXPECT_TRUE(h.app().device_state.dpi.has_value()) << "the chosen collection answers the connect reads";
    for (hidsim::MouseHandle mouse = 0; mouse < static_cast<hidsim::MouseHandle>(c.bus.size()); ++mouse) {
        // One comparison covers both directions. With opened_mouse 0 and two mice, mouse 0 must
        // have traffic (false equals false) and mouse 1 must have none (true equals true).
        EXPECT_EQ(commands_written(mouse).empty(), mouse != c.opened_mouse) << "mouse " << mouse;
    }
}

// The mouse collection sits at index 2, behind the keyboard and consumer ones. Code that simply
// opened the first collection would end up on index 0, and the path check would show it.
const std::vector<hidsim::Collection> THREE_MOUSE_LAST{hidsim::KEYBOARD_COLLECTION,
                                                       hidsim::CONSUMER_COLLECTION, hidsim::MOUSE_COLLECTION};
constexpr std::uint16_t BASILISK_V2 = 0x0085;
constexpr std::uint16_t VIPER = 0x0078;

// The three numbers closing a case are opened_mouse, opened_interface and opened_collection: 0, 0,
// 2 means mouse 0, interface 0, third collection. In the second case both units are alike, so the
// path and the traffic tell which one was opened. Case names become part of gtest test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Choice, MouseChoiceCollections,
    testing::Values(CollectionsCase{"ThreeCollectionsMouseLastBesideAnotherModel",
                                    {hidsim::mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST),
                                     test::sim_mouse(FULL)},
                                    {RAZER_VENDOR_ID, FULL},
                                    {"Razer Basilisk V2", FULL_NAME},
                                    "Razer Basilisk V2",
                                    0,
                                    0,
                                    2},
                    CollectionsCase{"TwoUnitsOfOneModelEachWithThreeCollections",
                                    {hidsim::mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST),
                                     hidsim::mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST)},
                                    {RAZER_VENDOR_ID, BASILISK_V2},
                                    {"Razer Basilisk V2", "Razer Basilisk V2 (2)"},
                                    "Razer Basilisk V2 (2)",
                                    1,
                                    0,
                                    2},
                    CollectionsCase{"BluetoothWithoutInterfaceBesideWired",
                                    {hidsim::mouse_with_collections(VIPER, {hidsim::MOUSE_COLLECTION}, {-1}),
                                     test::sim_mouse(BASILISK_V2)},
                                    {RAZER_VENDOR_ID, BASILISK_V2},
                                    {"Razer Viper", "Razer Basilisk V2"},
                                    "Razer Viper",
                                    0,
                                    -1,
                                    0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShownCase {
    const char* name;
    std::vector<std::uint16_t> mice;
    // With nullopt the harness is built as if no --device had been given.
    std::optional<DeviceSelector> device;  // --device
    bool shown;
};

class MouseSelectorShown : public test::PageTest, public testing::WithParamInterface<ShownCase> {};

TEST_P(MouseSelectorShown, OnlyWhenThereIsAChoice) {
    for (const std::uint16_t product_id : GetParam().mice) hidsim::add_mouse(test::sim_mouse(product_id));
    Harness& h = harness.emplace(GetParam().device);
    h.frame();
    EXPECT_EQ(h.shows("Mouse"), GetParam().shown);
}

// What counts is whether there is something else to pick, not the number of mice alone: a single
// mouse brings the selector up when --device names a different model, and does not when it is the
// named one.
INSTANTIATE_TEST_SUITE_P(
    Choice, MouseSelectorShown,
    testing::Values(
        ShownCase{"NoMouse", {}, std::nullopt, false}, ShownCase{"OneMouse", {FULL}, std::nullopt, false},
        ShownCase{"TwoMice", {FULL, TWO_ZONES}, std::nullopt, true},
        // --device names a model that is not there: the one that is can be chosen.
        ShownCase{"DeviceAbsentAnotherPresent", {FULL}, DeviceSelector{RAZER_VENDOR_ID, TWO_ZONES}, true},
        ShownCase{"DeviceIsTheOnlyMouse", {TWO_ZONES}, DeviceSelector{RAZER_VENDOR_ID, TWO_ZONES}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseChoice, AMousePluggedInLaterAppearsAtTheNextListing) {
    hidsim::add_mouse(test::sim_mouse(FULL));
    Harness& h = harness.emplace();
    h.frame();
    EXPECT_FALSE(h.shows("Mouse"));
    const hidsim::MouseHandle later = hidsim::add_mouse(test::sim_mouse(TWO_ZONES));
    // Time in the harness is a plain value moved by hand, so the interval passes without waiting
    // and the next frame lists the bus again.
    h.now += RECONNECT_INTERVAL;
    h.frame();
    EXPECT_TRUE(h.shows("Mouse"));
    EXPECT_TRUE(commands_written(later).empty()) << "listing opens nothing and sends nothing";
    // In AnotherModelIsChosenByName the model added here is the one connected first, ahead of
    // FULL. A listing that picked a mouse afresh could therefore switch to it; the existing
    // connection has to win.
    EXPECT_EQ(h.app().device_state.name, FULL_NAME) << "the connected mouse stays";
}

// ---------------------------------------------------------------------------
// The Zone selector

class ZoneChoice : public test::PageTest {};

TEST_F(ZoneChoice, TheChosenZoneIsReadOnceAndGetsTheSameBytesAsTheCommand) {
    hidsim::MouseConfig config = test::sim_mouse(TWO_ZONES);
    // A distinctive value in the simulated mouse, so that a slider at 77 shows that Scroll was
    // read and Logo's brightness was not carried over.
    config.state.brightness[0x01] = 77;  // Scroll
    Harness& h = open(config, Tab::Lighting);
    ASSERT_NE(h.find("Zone"), nullptr);
    EXPECT_TRUE(h.shows("Brightness (Logo)"));

    ASSERT_TRUE(choose(h, "Zone", "Scroll"));
    h.frame();
    EXPECT_TRUE(h.shows("Brightness (Scroll)"));
    EXPECT_EQ(h.find("##brightness")->value, 77) << "the slider shows the mouse's value";
    // Exactly one request is expected: class 0x0f, id 0x84, the brightness read, with Scroll's id
    // 0x01 among its arguments.
    EXPECT_EQ(sent(), std::vector<Report>{test::request(0x3f, 0x0f, 0x84, 0x03, {0x01, 0x01})});

    // Chosen again later: the kept value, no exchange.
    ASSERT_TRUE(choose(h, "Zone", "Logo"));
    ASSERT_TRUE(choose(h, "Zone", "Scroll"));
    h.frame();
    // The count is still 1 after two more choices, so going back to Logo caused no read either.
    EXPECT_EQ(sent().size(), 1U);
    EXPECT_EQ(h.app().brightness_edit, 77);

    // From here each apply is captured separately: clear, act, then copy what was sent. Without
    // the clearing, the zone read and the brightness request would be mixed into the later
    // captures.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.set_slider("##brightness", 40));
    ASSERT_TRUE(h.click("Apply brightness"));
    const std::vector<Report> brightness = sent();
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click("Static"));
    ASSERT_TRUE(h.click("Apply effect"));
    const std::vector<Report> effect = sent();
    // Asserting one request in each capture keeps the comparisons at the end from passing on two
    // empty lists.
    ASSERT_EQ(brightness.size(), 1U);
    ASSERT_EQ(effect.size(), 1U);

    // The overview lists the zone it has read.
    h.app().tab = Tab::Overview;
    h.frame();
    EXPECT_TRUE(h.shows("Brightness (Scroll)"));

    // The same settings through the command line, on a fresh mouse.
    harness.reset();
    hidsim::reset();
    const hidsim::MouseHandle other = hidsim::add_mouse(test::sim_mouse(TWO_ZONES));
    EXPECT_EQ(vexil_set(other, {"brightness", "40", "--zone", "scroll"}), brightness);
    // The page's colour was left untouched above, so this comparison also fixes its starting
    // colour as ff0000.
    EXPECT_EQ(vexil_set(other, {"effect", "static", "--color", "ff0000", "--zone", "scroll"}), effect);
}

TEST_F(ZoneChoice, AFailedReadKeepsTheSliderAndSaysSo) {
    hidsim::MouseConfig config = test::sim_mouse(TWO_ZONES);
    // The fault is keyed by class and id without a zone, so it applies to a brightness read of
    // either zone.
    config.command_faults[hidsim::command_key(0x0f, 0x84)].status = 0x03;
    Harness& h = open(config, Tab::Lighting);
    // Taken after opening and before the choice, so the test needs no assumption about the
    // slider's starting number.
    const std::uint8_t before = h.app().brightness_edit;
    ASSERT_TRUE(choose(h, "Zone", "Scroll"));
    h.frame();
    EXPECT_EQ(h.app().brightness_edit, before);
    EXPECT_EQ(h.app().error, "get brightness: " + DeviceError::command_failed().message());
    // The zone itself still changes although its value could not be read, and the refused command
    // does not count as a lost connection: the device stays open.
    EXPECT_TRUE(h.shows("Brightness (Scroll)"));
    EXPECT_TRUE(h.app().current_device.has_value());
}

TEST_F(ZoneChoice, OneZoneShowsNoSelector) {
    // The simulated mouse is given by product id here, with no adjustments to its configuration.
    Harness& h = open(0x0067, Tab::Lighting);  // Razer Naga Trinity: Matrix only
    EXPECT_EQ(h.find("Zone"), nullptr);
}

}  // namespace
}  // namespace vexil::gui
