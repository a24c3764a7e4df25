// The Lighting page, headless against simulated mice: sections and effect
// choices per record, the controls of each effect, what the Apply buttons
// send, the colour picker, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <optional>
#include <string>
#include <vector>

#include "headless.hpp"
#include "imgui_input.hpp"
#include "page_test_support.hpp"

namespace vexil::gui {
namespace {

using test::Harness;
using test::request;

constexpr std::uint16_t NO_LIGHTING = 0x0020;  // Razer Abyssus 1800
constexpr std::uint16_t ALL_EFFECTS = 0x0084;  // Razer DeathAdder V2: zones Logo (0x04), Scroll; txn 0x3f
constexpr std::uint16_t TWO_EFFECTS = 0x0099;  // Razer Basilisk V3: Static and Spectrum
constexpr std::uint16_t STATIC_ONLY = 0x0067;  // Razer Naga Trinity: zone Matrix, Static only; txn 0x1f
constexpr std::uint16_t WIRELESS = 0x007d;     // Razer DeathAdder V2 Pro (Wireless)
// The second argument byte of the zone's requests below, and the index of its brightness in the
// simulated mouse's state.
constexpr std::uint8_t LOGO_LED = 0x04;

// Adds nothing to PageTest but the suite's name; the parameterised fixtures below derive from it
// to share open(), sent() and the simulated mouse.
class LightingPage : public test::PageTest {};

// The widgets between the effect choices' gap and "Apply effect".
std::vector<std::string> effect_controls(const Harness& h) {
    const std::vector<std::string> layout = test::page_layout(h);
    // The first gap of 8 is the one wanted: the gaps above it on the page are 4 (after the Zone
    // selector) and 16 (after the brightness button).
    const auto gap = std::ranges::find(layout, "gap:8");
    const auto apply = std::ranges::find(layout, "button:Apply effect");
    if (gap == layout.end() || apply == layout.end() || apply < gap) {
        // A text no case expects, so a page without the section cannot pass for an effect without
        // controls, whose list is empty.
        return {"(no effect section)"};
    }
    // The two iterators make a range without its end points: "gap:8", "colour:ff0000",
    // "button:Apply effect" gives just "colour:ff0000".
    return {std::next(gap), apply};
}

// ---------------------------------------------------------------------------
// What is shown

const std::vector<std::string> SEVEN{"selectable:Off",
                                     "selectable:Static",
                                     "selectable:Spectrum*",
                                     "selectable:Breath (random)",
                                     "selectable:Breath (single)",
                                     "selectable:Breath (dual)",
                                     "selectable:Reactive"};

// The page of a record with more than one zone starts with the Zone selector.
const std::vector<std::string> ZONE_SELECTOR{"combo:Zone=0", "gap:4"};

// The whole expected page from top to bottom. A `*` after one of the choices marks it as the
// chosen one.
std::vector<std::string> page_with(const std::string& zone, const std::vector<std::string>& choices,
                                   const std::vector<std::string>& before = ZONE_SELECTOR) {
    std::vector<std::string> layout = before;
    // The brightness slider has a hidden label, "##brightness", so no text stands before its `=`.
    // 255 is the brightness a simulated mouse starts with.
    layout.insert(layout.end(), {"heading:Brightness (" + zone + ")", "slider:=255",
                                 "button:Apply brightness", "gap:16", "heading:Effect"});
    layout.insert(layout.end(), choices.begin(), choices.end());
    layout.insert(layout.end(), {"gap:8", "button:Apply effect"});
    return layout;
}

// Razer DeathAdder V2 with its lighting group but no zones.
DeviceSpec without_zones() {
    DeviceSpec spec = *find_device_spec(RAZER_VENDOR_ID, ALL_EFFECTS);
    // The lighting group itself stays. The page is then expected to be empty, unlike that of a
    // mouse without the group, which shows a message.
    spec.lighting->zones = {};
    return spec;
}

// `product_id` picks the simulated mouse. `spec`, when set, stands in for the record the catalogue
// has for it.
struct LayoutCase {
    std::string name;
    std::uint16_t product_id;
    std::optional<DeviceSpec> spec;
    std::vector<std::string> layout;
};

class LightingLayout : public LightingPage, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LightingLayout, ShowsTheZoneAndTheListedEffects) {
    // Goes in before open(). An empty optional leaves the mouse with its catalogue record.
    replacement_record = GetParam().spec;
    Harness& h = open(GetParam().product_id, Tab::Lighting);
    EXPECT_EQ(test::page_layout(h), GetParam().layout);
    // Showing the page sends nothing by itself; requests wait for an Apply button.
    EXPECT_TRUE(sent().empty());
}

// STATIC_ONLY has a single zone, so its page starts without the Zone selector and `before` is
// passed empty.
INSTANTIATE_TEST_SUITE_P(Lighting, LightingLayout,
                         ::testing::Values(LayoutCase{"WithoutLighting",
                                                      NO_LIGHTING,
                                                      std::nullopt,
                                                      {"label:This device has no programmable lighting."}},
                                           LayoutCase{"AllSevenFirstZoneLogo", ALL_EFFECTS, std::nullopt,
                                                      page_with("Logo", SEVEN)},
                                           LayoutCase{"StaticAndSpectrum", TWO_EFFECTS, std::nullopt,
                                                      page_with("Logo", {"selectable:Static",
                                                                         "selectable:Spectrum*"})},
                                           // Spectrum is still chosen but not offered: nothing shows as
                                           // chosen and no colour button appears.
                                           LayoutCase{"StaticOnly", STATIC_ONLY, std::nullopt,
                                                      page_with("Matrix", {"selectable:Static"}, {})},
                                           LayoutCase{"NoZones", ALL_EFFECTS, without_zones(), {}}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Each effect: its controls and what "Apply effect" sends

struct EffectCase {
    std::string name;
    // The label that is clicked, and looked up again afterwards to see that it shows as chosen.
    std::string choice;
    // Changes a control after the effect is chosen; empty when the controls keep their initial
    // values.
    std::function<void(Harness&)> edit;
    std::vector<std::string> controls;
    // Equals the number of bytes in `args`: 6 without a colour and 3 more for each colour, so 9
    // with one and 12 with two.
    std::uint8_t data_size;
    std::vector<std::uint8_t> args;
};

class LightingEffects : public LightingPage, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(LightingEffects, ControlsAndRequest) {
    const EffectCase& c = GetParam();
    Harness& h = open(ALL_EFFECTS, Tab::Lighting);
    ASSERT_TRUE(h.click(c.choice));
    if (c.edit) {
        c.edit(h);
    }
    // The click was handled while the release frame was being drawn. This frame draws the page
    // with the new effect from its start, so the choice's record shows it as chosen.
    h.frame();
    EXPECT_TRUE(test::page_widget(h, c.choice)->chosen);
    EXPECT_EQ(effect_controls(h), c.controls);

    // Unlike brightness, an applied effect is not recorded in the device state, so the state has
    // to come out unchanged.
    const DeviceState before = h.app().device_state;
    // Forgets earlier traffic, so that sent() below holds what this one click sends.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click("Apply effect"));
    Report expected = request(0x3f, 0x0f, 0x02, c.data_size, {});
    // Overwrites the front of the argument array and leaves the rest as request() made it. The
    // copy checks no bounds, so a case's bytes must fit the array.
    std::ranges::copy(c.args, expected.args.begin());
    // Comparing whole lists also fails on a second or repeated report.
    EXPECT_EQ(sent(), std::vector<Report>{expected});
    EXPECT_EQ(h.app().device_state, before);
    EXPECT_EQ(h.app().error, std::nullopt);
}

// Read across the cases, the third byte tells the effects apart, the fourth the three kinds of
// breath, the fifth carries the reactive speed, and the sixth counts the colours that follow as
// red, green and blue. Dual breath thus ends in 0x02, then ff 00 00 and 00 ff 00. The two
// press_slider cases show that the speed runs from 1 to 4, and the plain Reactive case that it
// starts at 2.
INSTANTIATE_TEST_SUITE_P(
    Lighting, LightingEffects,
    ::testing::Values(
        EffectCase{"Off", "Off", nullptr, {}, 0x06, {0x01, LOGO_LED, 0x00, 0x00, 0x00, 0x00}},
        EffectCase{"Static",
                   "Static",
                   nullptr,
                   {"colour:ff0000"},
                   0x09,
                   {0x01, LOGO_LED, 0x01, 0x00, 0x00, 0x01, 0xff, 0x00, 0x00}},
        EffectCase{"Spectrum", "Spectrum", nullptr, {}, 0x06, {0x01, LOGO_LED, 0x03, 0x00, 0x00, 0x00}},
        EffectCase{
            "BreathRandom", "Breath (random)", nullptr, {}, 0x06, {0x01, LOGO_LED, 0x02, 0x00, 0x00, 0x00}},
        EffectCase{"BreathSingle",
                   "Breath (single)",
                   nullptr,
                   {"colour:ff0000"},
                   0x09,
                   {0x01, LOGO_LED, 0x02, 0x01, 0x00, 0x01, 0xff, 0x00, 0x00}},
        EffectCase{"BreathDual",
                   "Breath (dual)",
                   nullptr,
                   {"colour:ff0000", "colour:00ff00"},
                   0x0c,
                   {0x01, LOGO_LED, 0x02, 0x02, 0x00, 0x02, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00}},
        EffectCase{"Reactive",
                   "Reactive",
                   nullptr,
                   {"colour:ff0000", "slider:speed=2"},
                   0x09,
                   {0x01, LOGO_LED, 0x05, 0x00, 0x02, 0x01, 0xff, 0x00, 0x00}},
        EffectCase{"ReactiveFastest",
                   "Reactive",
                   [](Harness& h) { h.press_slider("speed", 1.0F); },
                   {"colour:ff0000", "slider:speed=4"},
                   0x09,
                   {0x01, LOGO_LED, 0x05, 0x00, 0x04, 0x01, 0xff, 0x00, 0x00}},
        EffectCase{"ReactiveSlowest",
                   "Reactive",
                   [](Harness& h) { h.press_slider("speed", 0.0F); },
                   {"colour:ff0000", "slider:speed=1"},
                   0x09,
                   {0x01, LOGO_LED, 0x05, 0x00, 0x01, 0x01, 0xff, 0x00, 0x00}}),
    [](const auto& info) { return info.param.name; });

TEST_F(LightingPage, DualBreathColoursSitSideBySide) {
    Harness& h = open(ALL_EFFECTS, Tab::Lighting);
    ASSERT_TRUE(h.click("Breath (dual)"));
    const std::vector<const WidgetRecord*> swatches = h.recorder().of_kind(WidgetKind::ColorButton);
    // Stops the test here if a swatch is missing, since the lines below index both.
    ASSERT_EQ(swatches.size(), 2U);
    EXPECT_EQ(swatches[0]->min.y, swatches[1]->min.y);
    // Starting strictly right of the first one's edge means that the two neither overlap nor
    // touch.
    EXPECT_GT(swatches[1]->min.x, swatches[0]->max.x);
}

// Switching kinds hides the other kinds' controls but keeps their values.
TEST_F(LightingPage, SwitchingKindsKeepsColoursAndSpeed) {
    Harness& h = open(ALL_EFFECTS, Tab::Lighting);
    ASSERT_TRUE(h.click("Reactive"));
    // Moves the speed from its initial 2 to 4, so the last check can tell a kept value from one
    // that was reset.
    ASSERT_TRUE(h.press_slider("speed", 1.0F));
    ASSERT_TRUE(h.click("Spectrum"));
    EXPECT_EQ(effect_controls(h), std::vector<std::string>{});
    ASSERT_TRUE(h.click("Reactive"));
    EXPECT_EQ(effect_controls(h), (std::vector<std::string>{"colour:ff0000", "slider:speed=4"}));
}

// ---------------------------------------------------------------------------
// The colour picker

TEST_F(LightingPage, PickerWritesEveryChangeAtOnce) {
    Harness& h = open(ALL_EFFECTS, Tab::Lighting);
    ASSERT_TRUE(h.click("Static"));
    ASSERT_TRUE(h.click("##color"));
    // One more frame after the click on the swatch, so that the opened picker is drawn and
    // recorded.
    h.frame();
    const std::vector<const WidgetRecord*> pickers = h.recorder().of_kind(WidgetKind::ColorPicker);
    ASSERT_EQ(pickers.size(), 1U);
    // Colours are recorded as one number with red in the top byte: pure red is 0xff0000.
    EXPECT_EQ(pickers[0]->value, 0xff0000);

    // Press inside the saturation/value square (the picker's top left) and
    // drag far below and to the left: no saturation and no value, black.
    ImGuiIO& io = ImGui::GetIO();
    // Four pixels in from the corner lands inside the square. The pointer rests there for a frame
    // before the press, so that ImGui knows what it is over.
    test::input::mouse_at(io, ImVec2(pickers[0]->min.x + 4.0F, pickers[0]->min.y + 4.0F));
    h.frame();
    test::input::primary_button(io, true);
    h.frame();
    // Tests just for a change: the exact colour depends on where in the square the pixel falls.
    EXPECT_NE(h.app().color_edit, (Rgb{255, 0, 0}));
    // Outside the square but still on the display. The held button keeps the square active, and it
    // clamps the position to its own lower left corner.
    test::input::mouse_at(io, ImVec2(0.0F, h.display.y - 1.0F));
    h.frame();
    // Written while the button is still held and the picker open.
    EXPECT_EQ(h.app().color_edit, (Rgb{0, 0, 0}));
    EXPECT_EQ(h.recorder().of_kind(WidgetKind::ColorPicker).size(), 1U);
    test::input::primary_button(io, false);
    h.frame();
    // The swatch on the page follows the edited colour.
    EXPECT_EQ(h.find("##color")->value, 0x000000);

    // A click elsewhere closes the picker; the colour goes out with Apply.
    h.click_at(ImVec2(h.display.x - 2.0F, h.display.y / 2.0F));
    EXPECT_TRUE(h.recorder().of_kind(WidgetKind::ColorPicker).empty());
    // Leaves just the report of the click below to compare. Its last three bytes are the black
    // picked above.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click("Apply effect"));
    EXPECT_EQ(sent(),
              std::vector<Report>{request(0x3f, 0x0f, 0x02, 0x09,
                                          {0x01, LOGO_LED, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})});
}

// ---------------------------------------------------------------------------
// A device that offers Static only

TEST_F(LightingPage, UnofferedKindIsRefusedThenStaticGoesOut) {
    Harness& h = open(STATIC_ONLY, Tab::Lighting);
    // Spectrum, the initial effect, is not offered here and needs no colour, so no swatch is drawn
    // until Static is chosen.
    EXPECT_TRUE(h.recorder().of_kind(WidgetKind::ColorButton).empty());
    // The button still takes the click although no choice shows as chosen; the refusal comes from
    // applying the effect.
    ASSERT_TRUE(h.click("Apply effect"));
    const std::string refused = "set effect: " + DeviceError::not_supported().message();
    EXPECT_EQ(h.app().error, refused);
    // The refusal comes before anything reaches the mouse, so the list of sent reports needs no
    // clearing before the second attempt.
    EXPECT_TRUE(sent().empty());
    // A refused effect is no reason to drop the connection.
    EXPECT_TRUE(h.app().current_device.has_value());

    ASSERT_TRUE(h.click("Static"));
    EXPECT_EQ(effect_controls(h), std::vector<std::string>{"colour:ff0000"});
    // Two reports, in this order. The second has 14 argument bytes (0x0e): five leading ones, then
    // the red ff 00 00 three times.
    ASSERT_TRUE(h.click("Apply effect"));
    // This model takes a static colour as a mode report and a colour row.
    EXPECT_EQ(
        sent(),
        (std::vector<Report>{
            request(0x1f, 0x0f, 0x02, 0x06, {0x00, 0x00, 0x08, 0x00, 0x00, 0x00}),
            request(0x1f, 0x0f, 0x03, 0x0e,
                    {0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00}),
        }));
    // A success leaves the earlier failure's text in place.
    EXPECT_EQ(h.app().error, refused);
}

// ---------------------------------------------------------------------------
// Brightness

struct BrightnessCase {
    std::string name;
    // Where on the slider's track to press: 0 is the left end, 1 the right.
    float press;
    std::uint8_t expected;
};

class LightingBrightness : public LightingPage, public ::testing::WithParamInterface<BrightnessCase> {};

TEST_P(LightingBrightness, ReachesBothEndsAndIsRecorded) {
    hidsim::MouseConfig config = test::sim_mouse(ALL_EFFECTS);
    // Starts at 64, away from both ends, so that each case has to move the slider to pass.
    config.state.brightness[LOGO_LED] = 0x40;
    Harness& h = open(config, Tab::Lighting);
    // The edit value starts from what was read off the mouse, not from a fixed default.
    ASSERT_EQ(h.app().brightness_edit, 0x40);
    ASSERT_TRUE(h.press_slider("##brightness", GetParam().press));
    EXPECT_EQ(h.app().brightness_edit, GetParam().expected);
    // Moving the slider changes the edit value alone; the mouse hears of it with the Apply button.
    EXPECT_TRUE(sent().empty());

    ASSERT_TRUE(h.click("Apply brightness"));
    // The first zone, Logo, whatever other zones the record lists.
    EXPECT_EQ(sent(),
              std::vector<Report>{request(0x3f, 0x0f, 0x04, 0x03, {0x01, LOGO_LED, GetParam().expected})});
    // A successful Apply writes the new value into the device state, without reading the mouse
    // again.
    EXPECT_EQ(h.app().device_state.brightness, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lighting, LightingBrightness,
                         ::testing::Values(BrightnessCase{"Lowest", 0.0F, 0},
                                           BrightnessCase{"Highest", 1.0F, 255}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Failures

class LightingFailures : public LightingPage, public ::testing::WithParamInterface<test::FailureCase> {};

TEST_P(LightingFailures, TimeoutKeepsTheDeviceAndUnplugDropsIt) {
    Harness& h = open(ALL_EFFECTS, Tab::Lighting);
    test::check_failures(h, mouse, GetParam());
}

// Each case names a button, the command that button sends (the same two numbers as in the requests
// above) and the action its error text names, as in "set effect: ..." above.
INSTANTIATE_TEST_SUITE_P(Lighting, LightingFailures,
                         ::testing::Values(test::FailureCase{"Brightness", "Apply brightness",
                                                             hidsim::command_key(0x0f, 0x04),
                                                             "set brightness"},
                                           test::FailureCase{"Effect", "Apply effect",
                                                             hidsim::command_key(0x0f, 0x02), "set effect"}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The smallest window, with the effects that show the most controls

class LightingSmallest : public LightingPage, public ::testing::WithParamInterface<EffectKind> {};

TEST_P(LightingSmallest, EveryTextCanBeSeenWhole) {
    Harness& h = open(WIRELESS, Tab::Lighting, test::SMALLEST_WINDOW);
    // Set directly, so that no click has to reach the choice in the small window.
    h.app().effect_edit = GetParam();
    h.frame();
    // Makes sure that the effect's controls are really drawn; otherwise the check below could pass
    // without having looked at them.
    ASSERT_FALSE(h.recorder().of_kind(WidgetKind::ColorButton).empty());
    // Compared with an empty list rather than counted, so a failure prints the texts that are cut
    // off.
    EXPECT_EQ(test::clipped_texts(h), std::vector<std::string>{});
}

// Dual breath shows two colour buttons, Reactive one and the speed slider.
INSTANTIATE_TEST_SUITE_P(Lighting, LightingSmallest,
                         ::testing::Values(EffectKind::BreathDual, EffectKind::Reactive));

}  // namespace
}  // namespace vexil::gui
