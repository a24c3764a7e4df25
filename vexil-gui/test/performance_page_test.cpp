// The Performance page, headless against simulated mice: what it shows for
// each kind of record, what its buttons send, and how failures end.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "headless.hpp"
#include "page_parts.hpp"
#include "page_test_support.hpp"
#include "pages.hpp"
#include "temp_dir.hpp"

namespace vexil::gui {
namespace {

using test::Harness;
using test::request;

// Catalogue records of each shape.
constexpr std::uint16_t NO_DPI = 0x0020;       // Razer Abyssus 1800: polling only
constexpr std::uint16_t ONE_STAGE = 0x005e;    // Razer Abyssus 2000: max_stages 1, transaction id 0xff
constexpr std::uint16_t FIVE_STAGES = 0x0084;  // Razer DeathAdder V2: max_stages 5, transaction id 0x3f
constexpr std::uint16_t NO_POLLING = 0x00b2;   // Razer DeathAdder V3

using Stages = std::vector<hidsim::MouseState::Stage>;

// Stages count from 1 in active: with three stages, active 3 marks the last row. An empty list is
// allowed and is paired with active 1 below, which gives the editor a mouse that reports no stages
// at all.
hidsim::MouseConfig mouse_with_stages(std::uint16_t product_id, Stages stages, std::uint8_t active) {
    hidsim::MouseConfig config = test::sim_mouse(product_id);
    config.state.stages = std::move(stages);
    config.state.active_stage = active;
    return config;
}

// Adds nothing to PageTest. The plain tests use it directly, and each table-driven suite derives
// from it together with WithParamInterface, so all of them share one way of opening the page and
// cleaning up.
class PerformancePage : public test::PageTest {};

// ---------------------------------------------------------------------------
// What is shown

const std::vector<std::string> POLLING_SECTION{"heading:Polling rate", "selectable:125 Hz",
                                               "selectable:500 Hz", "selectable:1000 Hz*",
                                               "button:Apply polling rate"};

// Takes head by value so it can be extended and returned without touching the caller's list.
// Nested calls build a page top to bottom: the DPI part, then the stage rows, then the buttons and
// the polling part.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct LayoutCase {
    std::string name;
    std::uint16_t product_id;
    // When empty, the catalogue record for product_id stays in use. When set, product_id still
    // decides which mouse is simulated, and this record takes the place of the one the app found.
    std::optional<DeviceSpec> spec;  // replaces the record
    std::vector<std::string> layout;
};

class PerformanceLayout : public PerformancePage, public ::testing::WithParamInterface<LayoutCase> {};

// The record has to be in replacement_record before open() runs, because open() swaps it in before
// drawing the first frame. The layout is compared as a whole, so an extra, missing or reordered
// widget fails the case.
TEST_P(PerformanceLayout, ShowsTheSectionsTheRecordHas) {
    replacement_record = GetParam().spec;
    Harness& h = open(GetParam().product_id, Tab::Performance);
    EXPECT_EQ(test::page_layout(h), GetParam().layout);
    EXPECT_TRUE(sent().empty());
}

// The stage rows of hidsim's default mouse: three stages, the second active.
const std::vector<std::string> DEFAULT_STAGES{
    "radio:Stage 1", "slider:X=400",  "slider:Y=400",  "radio:Stage 2*", "slider:X=800",
    "slider:Y=800",  "radio:Stage 3", "slider:X=1600", "slider:Y=1600",
};

// Razer DeathAdder V3 as if its DPI group had no stages.
DeviceSpec without_stages() {
    // This is a copy, so clearing max_stages leaves the catalogue entry as it was for the other
    // tests. Both dereferences rely on NO_POLLING being in the catalogue with a DPI group.
    DeviceSpec spec = *find_device_spec(RAZER_VENDOR_ID, NO_POLLING);
    spec.dpi->max_stages = 0;
    return spec;
}

// The expected lists follow drawing order. A section whose feature is absent keeps its heading:
// DPI and stages explain themselves with a label, while polling shows the heading alone. The stage
// rows come from what the mouse reports, so the one-stage record and the five-stage record give
// the same list. The case name becomes part of the test name, so it must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Performance, PerformanceLayout,
    ::testing::Values(
        LayoutCase{"WithoutDpi", NO_DPI, std::nullopt,
                   joined({"heading:DPI", "label:This device has no programmable DPI.", "gap:16",
                           "heading:DPI stages", "label:This device does not expose DPI stages.", "gap:16"},
                          POLLING_SECTION)},
        LayoutCase{"FiveStages", FIVE_STAGES, std::nullopt,
                   joined(joined({"heading:DPI", "slider:counts per inch=800", "button:Apply DPI", "gap:16",
                                  "heading:DPI stages", "button:Add stage", "button:Remove last"},
                                 DEFAULT_STAGES),
                          joined({"button:Apply stages", "gap:16"}, POLLING_SECTION))},
        // Three stages read from a one-stage record are shown in full.
        LayoutCase{"OneStageRecord", ONE_STAGE, std::nullopt,
                   joined(joined({"heading:DPI", "slider:counts per inch=800", "button:Apply DPI", "gap:16",
                                  "heading:DPI stages", "button:Add stage", "button:Remove last"},
                                 DEFAULT_STAGES),
                          joined({"button:Apply stages", "gap:16"}, POLLING_SECTION))},
        LayoutCase{"WithoutPolling", NO_POLLING, std::nullopt,
                   joined(joined({"heading:DPI", "slider:counts per inch=800", "button:Apply DPI", "gap:16",
                                  "heading:DPI stages", "button:Add stage", "button:Remove last"},
                                 DEFAULT_STAGES),
                          {"button:Apply stages", "gap:16", "heading:Polling rate"})},
        LayoutCase{
            "DpiWithoutStages",
            NO_POLLING,
            without_stages(),
            {"heading:DPI", "slider:counts per inch=800", "button:Apply DPI", "gap:16", "heading:DPI stages",
             "label:This device does not expose DPI stages.", "gap:16", "heading:Polling rate"}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The stage editor's own buttons

struct EditorCase {
    std::string name;
    std::uint16_t product_id;
    Stages stages;
    std::uint8_t active;
    // Button labels, pressed in this order. A label may be repeated to press the same button
    // again.
    std::vector<std::string> clicks;
    std::vector<DpiPair> expected;
    // Counts from 1, like active, and is checked even in cases where the clicks should leave it
    // alone.
    std::uint8_t expected_active;
};

class StageEditor : public PerformancePage, public ::testing::WithParamInterface<EditorCase> {};

// Runs the clicks against the editor's working copy and checks three views of the result: the
// edited list, the active stage and the rows on screen. Each stage row has one slider labelled
// "X", so counting those counts the rows.
TEST_P(StageEditor, AddAndRemoveKeepTheLimits) {
    const EditorCase& c = GetParam();
    Harness& h = open(mouse_with_stages(c.product_id, c.stages, c.active), Tab::Performance);
    for (const std::string& button : c.clicks) {
        // The click has to land even where the edit is refused. At the stage limit, or with one
        // stage left, the button is still there and pressing it changes nothing.
        ASSERT_TRUE(h.click(button)) << button;
    }
    EXPECT_EQ(h.app().stage_edits, c.expected);
    EXPECT_EQ(h.app().active_stage_edit, c.expected_active);
    // The frame of the last click already drew the rows it left.
    EXPECT_EQ(h.find_all("X").size(), c.expected.size());
    // Adding and removing stay local to the page. The mouse hears of them when Apply stages is
    // pressed, which no case here does.
    EXPECT_TRUE(sent().empty());
}

// Each list exists twice with equal values: Stages is the type the simulated mouse is set up with,
// and the DpiPair vector is the type the app's editor holds. Change both together, or the cases
// that expect an unchanged list will fail.
const Stages THREE{{400, 400}, {800, 800}, {1600, 1600}};
const std::vector<DpiPair> THREE_PAIRS{{400, 400}, {800, 800}, {1600, 1600}};
const Stages FIVE{{400, 400}, {800, 800}, {1200, 1200}, {1600, 1600}, {3200, 3200}};
const std::vector<DpiPair> FIVE_PAIRS{{400, 400}, {800, 800}, {1200, 1200}, {1600, 1600}, {3200, 3200}};

// Adding to an empty list gives 800 x 800; otherwise the last stage is copied with both axes, as
// 900 x 1200 shows. With a maximum of 1, the second add is refused, and a list of three read from
// the mouse is neither extended nor cut. Removing the last of three while stage 3 is active moves
// the active stage to 2, but an active stage 1 survives two removals.
INSTANTIATE_TEST_SUITE_P(
    Performance, StageEditor,
    ::testing::Values(
        EditorCase{
            "MaxOneAddsOnlyToAnEmptyList", ONE_STAGE, {}, 1, {"Add stage", "Add stage"}, {{800, 800}}, 1},
        EditorCase{"AddCopiesTheLastStage",
                   FIVE_STAGES,
                   {{400, 400}, {900, 1200}},
                   1,
                   {"Add stage"},
                   {{400, 400}, {900, 1200}, {900, 1200}},
                   1},
        EditorCase{"AddAtFiveDoesNothing", FIVE_STAGES, FIVE, 5, {"Add stage"}, FIVE_PAIRS, 5},
        EditorCase{"MoreThanTheMaximumAreKept", ONE_STAGE, THREE, 2, {"Add stage"}, THREE_PAIRS, 2},
        EditorCase{"RemoveNeverLeavesNone", FIVE_STAGES, {{400, 400}}, 1, {"Remove last"}, {{400, 400}}, 1},
        EditorCase{
            "RemoveMovesTheActiveStage", FIVE_STAGES, THREE, 3, {"Remove last"}, {{400, 400}, {800, 800}}, 2},
        EditorCase{"RemoveKeepsAnEarlierActiveStage",
                   FIVE_STAGES,
                   THREE,
                   1,
                   {"Remove last", "Remove last"},
                   {{400, 400}},
                   1}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Sliders

struct SliderCase {
    std::string name;
    std::string slider;
    std::optional<float> press;  // a press on the track at this fraction
    // Must be set whenever press is empty, since the test then dereferences it without checking.
    // If both are set, press wins and this one is ignored.
    std::optional<int> typed;    // or this number typed in
    int expected;
};

class PerformanceSliders : public PerformancePage, public ::testing::WithParamInterface<SliderCase> {};

// Drives one slider either by a press on its track or by a typed number, then compares the value
// drawn afterwards. For "X" and "Y", which occur once per stage row, the first row is the one
// meant.
TEST_P(PerformanceSliders, StepAndRange) {
    const SliderCase& c = GetParam();
    Harness& h = open(FIVE_STAGES, Tab::Performance);  // 100..20000
    if (c.press) {
        ASSERT_TRUE(h.press_slider(c.slider, *c.press));
    } else {
        ASSERT_TRUE(h.set_slider(c.slider, *c.typed));
    }
    // One more frame makes the recorder hold the slider as drawn after the edit, not as it was
    // while the edit was still being taken in.
    h.frame();
    EXPECT_EQ(h.find(c.slider)->value, c.expected);
}

// The DPI slider rounds to the nearest step: 1234 is 22.68 steps above 100, so it becomes 100 + 23
// * 50 = 1250, while 1224 is 22.48 steps above and becomes 1200. A typed 20 is raised to the
// minimum of 100. Stage sliders share the range but not the steps, so 1234 stays 1234.
INSTANTIATE_TEST_SUITE_P(Performance, PerformanceSliders,
                         ::testing::Values(SliderCase{"DpiLowEnd", "counts per inch", 0.0F, {}, 100},
                                           SliderCase{"DpiHighEnd", "counts per inch", 1.0F, {}, 20000},
                                           // Typed values snap to 100 + k * 50.
                                           SliderCase{"DpiSnapsUp", "counts per inch", {}, 1234, 1250},
                                           SliderCase{"DpiSnapsDown", "counts per inch", {}, 1224, 1200},
                                           SliderCase{"DpiBelowRange", "counts per inch", {}, 20, 100},
                                           SliderCase{"StageAnyWholeValue", "X", {}, 1234, 1234},
                                           SliderCase{"StageLowEnd", "Y", 0.0F, {}, 100},
                                           SliderCase{"StageHighEnd", "Y", 1.0F, {}, 20000}),
                         [](const auto& info) { return info.param.name; });

// Snapping must hold for presses on the track as well as for typed numbers. The fractions lie away
// from the ends, where the range limits alone would already give a valid step. The edit value has
// to equal the drawn one, since otherwise the page would show one DPI and apply another.
TEST_F(PerformancePage, DpiSliderPressesLandOnTheSteps) {
    Harness& h = open(FIVE_STAGES, Tab::Performance);
    for (const float fraction : {0.13F, 0.37F, 0.5F, 0.81F}) {
        ASSERT_TRUE(h.press_slider("counts per inch", fraction));
        const int value = static_cast<int>(h.find("counts per inch")->value);
        EXPECT_EQ((value - 100) % 50, 0) << value;
        EXPECT_EQ(h.app().dpi_edit, value);
    }
}

// ---------------------------------------------------------------------------
// What each Apply sends

struct ApplyCase {
    std::string name;
    hidsim::MouseConfig mouse;
    // May be empty, in which case the button is pressed on the page just as it opened.
    std::function<void(Harness&)> edit;
    std::string button;
    // The complete list in sending order. An empty list means that Apply must not write anything.
    std::vector<Report> requests;
    // Empty when device_state must come through unchanged, as with a refused Apply.
    std::function<void(DeviceState&)> patch;  // expected change of device_state
    // Without a value, the app must show no error after the click.
    std::optional<std::string> error;
};

class PerformanceApply : public PerformancePage, public ::testing::WithParamInterface<ApplyCase> {};

// Makes the edit, presses Apply, and compares the requests, the recorded device state and the
// error. The device has to stay open in every case, including the one where the command is
// refused.
TEST_P(PerformanceApply, SendsAndRecords) {
    const ApplyCase& c = GetParam();
    Harness& h = open(c.mouse, Tab::Performance);
    // Copied before the edit, so an edit that leaked into device_state ahead of Apply would show
    // up as a difference below.
    DeviceState expected = h.app().device_state;
    if (c.edit) {
        c.edit(h);
    }
    // Leaves just the traffic of the Apply click in the log. Because the whole list is compared,
    // an extra request, such as reading the value back, would fail the test.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click(c.button));
    EXPECT_EQ(sent(), c.requests);
    if (c.patch) {
        c.patch(expected);
    }
    EXPECT_EQ(h.app().device_state, expected);
    EXPECT_EQ(h.app().error, c.error);
    EXPECT_TRUE(h.app().current_device.has_value());
}

// The two axes start out different, so the Dpi case can show that the page's single slider writes
// both: 800 x 400 becomes 1600 x 1600 and not 1600 x 400.
hidsim::MouseConfig uneven_dpi_mouse() {
    hidsim::MouseConfig config = test::sim_mouse(FIVE_STAGES);
    config.state.dpi_x = 800;
    config.state.dpi_y = 400;
    return config;
}

// DPI values travel high byte first, X before Y: 1600 is 0x06 0x40 and 1250 is 0x04 0xe2.
// Arguments left out of request() are zero, so trailing zeros may be written or omitted. The stage
// request declares 0x26 (38) bytes for one stage as well as for three, which equals 3 leading
// bytes plus 5 rows of 7. The polling argument is 1000 divided by the rate: 2 for 500 Hz, 8 for
// 125 Hz.
INSTANTIATE_TEST_SUITE_P(
    Performance, PerformanceApply,
    ::testing::Values(ApplyCase{"Dpi",
                                uneven_dpi_mouse(),
                                [](Harness& h) { h.set_slider("counts per inch", 1600); },
                                "Apply DPI",
                                {request(0x3f, 0x04, 0x05, 0x07, {0x01, 0x06, 0x40, 0x06, 0x40, 0x00, 0x00})},
                                [](DeviceState& s) {
                                    s.dpi = DpiPair{1600, 1600};
                                },
                                std::nullopt},
                      ApplyCase{"DpiSnapped",
                                test::sim_mouse(FIVE_STAGES),
                                [](Harness& h) { h.set_slider("counts per inch", 1234); },
                                "Apply DPI",
                                {request(0x3f, 0x04, 0x05, 0x07, {0x01, 0x04, 0xe2, 0x04, 0xe2})},
                                [](DeviceState& s) {
                                    s.dpi = DpiPair{1250, 1250};
                                },
                                std::nullopt},
                      ApplyCase{"Stages",
                                test::sim_mouse(FIVE_STAGES),
                                [](Harness& h) {
                                    h.click("Stage 3");
                                    // "X" reaches the first stage row, not the row just chosen.
                                    // That is why 1234 appears in stage 1 of the request while
                                    // stage 3 becomes the active one.
                                    h.set_slider("X", 1234);
                                },
                                "Apply stages",
                                {request(0x3f, 0x04, 0x06, 0x26,
                                         {0x01, 0x03, 0x03,                             //
                                          0x00, 0x04, 0xd2, 0x01, 0x90, 0x00, 0x00,     // 1234 x 400
                                          0x01, 0x03, 0x20, 0x03, 0x20, 0x00, 0x00,     // 800 x 800
                                          0x02, 0x06, 0x40, 0x06, 0x40, 0x00, 0x00})},  // 1600 x 1600
                                [](DeviceState& s) {
                                    // The active stage counts from 1 here, whereas the rows in the
                                    // request are numbered from 0.
                                    s.stages = DpiStages{{{1234, 400}, {800, 800}, {1600, 1600}}, 3};
                                },
                                std::nullopt},
                      ApplyCase{"AddedStageOnAnEmptyList",
                                mouse_with_stages(ONE_STAGE, {}, 1),
                                [](Harness& h) { h.click("Add stage"); },
                                "Apply stages",
                                {request(0xff, 0x04, 0x06, 0x26,
                                         {0x01, 0x01, 0x01, 0x00, 0x03, 0x20, 0x03, 0x20, 0x00, 0x00})},
                                [](DeviceState& s) {
                                    s.stages = DpiStages{{{800, 800}}, 1};
                                },
                                std::nullopt},
                      // The command refuses an empty list before sending anything.
                      ApplyCase{"EmptyStageList",
                                mouse_with_stages(ONE_STAGE, {}, 1),
                                nullptr,
                                "Apply stages",
                                {},
                                nullptr,
                                "set DPI stages: invalid argument: stage count out of range"},
                      ApplyCase{"Polling500",
                                test::sim_mouse(FIVE_STAGES),
                                [](Harness& h) { h.click("500 Hz"); },
                                "Apply polling rate",
                                {request(0x3f, 0x00, 0x05, 0x01, {0x02})},
                                [](DeviceState& s) { s.polling_rate_hz = 500; },
                                std::nullopt},
                      ApplyCase{"Polling125",
                                test::sim_mouse(FIVE_STAGES),
                                [](Harness& h) { h.click("125 Hz"); },
                                "Apply polling rate",
                                {request(0x3f, 0x00, 0x05, 0x01, {0x08})},
                                [](DeviceState& s) { s.polling_rate_hz = 125; },
                                std::nullopt}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Failures

class PerformanceFailures : public PerformancePage,
                            public ::testing::WithParamInterface<test::FailureCase> {};

// open() must come first because it sets the mouse handle that check_failures() uses to inject the
// timeout and to pull the plug. The unplug comes last there, since it ends with the device
// dropped.
TEST_P(PerformanceFailures, TimeoutKeepsTheDeviceAndUnplugDropsIt) {
    Harness& h = open(FIVE_STAGES, Tab::Performance);
    test::check_failures(h, mouse, GetParam());
}

// Each command key has to match the write its button sends, or the injected fault would hit
// nothing and the click would succeed. The last string is the prefix of the error shown, as in
// "set DPI: " followed by the timeout message.
INSTANTIATE_TEST_SUITE_P(
    Performance, PerformanceFailures,
    ::testing::Values(test::FailureCase{"Dpi", "Apply DPI", hidsim::command_key(0x04, 0x05), "set DPI"},
                      test::FailureCase{"Stages", "Apply stages", hidsim::command_key(0x04, 0x06),
                                        "set DPI stages"},
                      test::FailureCase{"Polling", "Apply polling rate", hidsim::command_key(0x00, 0x05),
                                        "set polling rate"}),
    [](const auto& info) { return info.param.name; });

// A page drawn twice in one frame (as a second Apply after a disconnect
// would be) sends nothing once the first has dropped the device.
TEST_F(PerformancePage, NothingRunsAfterTheDeviceIsDroppedInTheSameFrame) {
    // The mouse has to be on the bus before the App is constructed below, which is expected to
    // have opened it by then.
    mouse = hidsim::add_mouse(test::sim_mouse(FIVE_STAGES));
    // The drawing function captures this pointer by reference. The harness is built first because
    // the App needs its clock, so no frame may run until the pointer is set.
    App* app = nullptr;
    Harness h([&] {
        show_performance_page(*app);
        show_performance_page(*app);
    });
    std::optional<App> owned;
    owned.emplace(std::nullopt, h.now);
    app = &*owned;
    ASSERT_TRUE(app->current_device.has_value());
    h.frame();
    // Proves that both drawings reached the screen. Without it, the later count of one button
    // would say nothing about the second drawing having stopped.
    ASSERT_EQ(h.find_all("Apply DPI").size(), 2U);

    // Unplugged between frames, so the app still believes it has a device and the Apply click is
    // what discovers the loss.
    hidsim::unplug(mouse);
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click("Apply DPI"));
    // Failed writes count as attempts, so this is the first drawing's one try. A second would mean
    // the other drawing had also reached for the mouse.
    EXPECT_EQ(test::write_attempts(), 1U);
    EXPECT_EQ(app->error, "Device disconnected. Waiting for replug.");
    EXPECT_FALSE(app->current_device.has_value());
    // The second drawing of that frame drew nothing.
    EXPECT_EQ(h.find_all("Apply DPI").size(), 1U);

    // And a change handed over without a device is never sent.
    EXPECT_FALSE(app->apply(session::SetDpi{{800, 800}}));
    // The log has not been cleared since the click, so the total staying at 1 means that apply()
    // returned false without trying to write.
    EXPECT_EQ(test::write_attempts(), 1U);
    EXPECT_EQ(app->error, "Device disconnected. Waiting for replug.");
    // The drawing function's pointer dangles from here on, so no further frame may be drawn with
    // this harness.
    owned.reset();
}

// Widgets the page places side by side, each pair on one line, left to right.
TEST_F(PerformancePage, RowsKeepTheirWidgetsOnOneLine) {
    Harness& h = open(FIVE_STAGES, Tab::Performance);
    // Neighbours are chained, so Stage 1, X and Y together cover one stage row, and the three
    // rates cover the polling row.
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"Add stage", "Remove last"}, {"Stage 1", "X"},      {"X", "Y"},
        {"125 Hz", "500 Hz"},         {"500 Hz", "1000 Hz"},
    };
    for (const auto& [left, right] : pairs) {
        // The first match is returned, so X and Y are those of the first stage row. The pointers
        // refer to the latest frame's records, so no frame may be drawn while they are in use.
        const WidgetRecord* first = test::page_widget(h, left);
        const WidgetRecord* second = test::page_widget(h, right);
        ASSERT_NE(first, nullptr) << left;
        ASSERT_NE(second, nullptr) << right;
        // Centres are compared because widgets on one line can differ in height. A pixel of
        // tolerance absorbs rounding, and the next check lets neighbours touch but not overlap.
        EXPECT_NEAR(first->centre().y, second->centre().y, 1.0F) << left << " / " << right;
        EXPECT_GE(second->min.x, first->max.x) << left << " / " << right;
    }
}

// ---------------------------------------------------------------------------
// The smallest window

TEST_F(PerformancePage, EveryTextCanBeSeenWholeAtTheSmallestSize) {
    Harness& h = open(mouse_with_stages(FIVE_STAGES, FIVE, 5), Tab::Performance, test::SMALLEST_WINDOW);
    // Makes sure the page is at its longest, with all five stage rows, before its texts are
    // checked in the smallest window.
    ASSERT_EQ(h.find_all("X").size(), 5U);
    // Compared with an empty list instead of testing empty(), so a failure prints the texts that
    // were cut off.
    EXPECT_EQ(test::clipped_texts(h), std::vector<std::string>{});
}

// A mouse added from a probe: the window finds it through the models file,
// and Apply DPI sends the request under the transaction id the probe learned.
TEST_F(PerformancePage, ApplyOnAnAddedModelUsesItsLearnedTransactionId) {
    const vexil::test::TempDir dir;
    const std::filesystem::path models = dir.path() / "mice.json";
    // The file must exist before the harness is built with its path. The ids are decimal in it: 31
    // is the 0x1f that the simulated mouse is given and the request must carry.
    vexil::test::write_file(models, R"([{"name":"Razer Added","id":"1532:00e0","interface":0,)"
                                    R"("firmware_transaction_id":31,"serial_transaction_id":31,)"
                                    R"("dpi":{"min":100,"max":1600,"stages":3,"transaction_id":31}}])");
    hidsim::MouseConfig config = test::sim_mouse(0x00e0);
    config.transaction_ids[hidsim::Group::Dpi] = {0x1f};
    mouse = hidsim::add_mouse(std::move(config));
    // Repeats the steps of open() by hand, since open() has no way to pass a models file.
    harness.emplace(std::nullopt, Harness::DEFAULT_DISPLAY, models);
    App& app = harness->app();
    ASSERT_TRUE(app.current_device.has_value()) << app.error.value_or("");
    // This name occurs in the models file, so seeing it shows that the device was matched through
    // that entry.
    EXPECT_EQ(app.device_state.name, "Razer Added");
    app.tab = Tab::Performance;
    harness->frame();
    hidsim::clear_traffic();
    ASSERT_TRUE(harness->click("Apply DPI"));
    // No slider was moved, so the DPI sent is the one the page opened with: 0x03 0x20 is 800, on
    // both axes.
    EXPECT_EQ(sent(), std::vector<Report>{request(0x1f, 0x04, 0x05, 0x07, {0x01, 0x03, 0x20, 0x03, 0x20})});
}

}  // namespace
}  // namespace vexil::gui
