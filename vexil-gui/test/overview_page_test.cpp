// The Overview page, headless against simulated mice: its grid of values,
// the version line, the grid's spacing, and how successful Apply actions on
// the other pages show up in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <string>
#include <vector>
#include <vexil/hid.hpp>
#include <vexil/program.hpp>
#include <vexil/session.hpp>

#include "headless.hpp"
#include "page_test_support.hpp"

namespace vexil::gui {
namespace {

using test::Harness;

constexpr std::uint16_t WIRED = 0x0084;    // Razer DeathAdder V2
constexpr std::uint16_t BARE = 0x0013;     // Razer Orochi 2011: no capability group
constexpr std::uint16_t LONGEST = 0x00d7;  // the longest name in the catalogue

class OverviewPage : public test::PageTest {};

// Builds the expected page from the six values, given in the order of the rows: each name is
// followed by its value, which makes 12 labels, and then comes the version line. Fewer than six
// values throw from at().
std::vector<std::string> overview(const std::vector<std::string>& values) {
    const std::vector<std::string> names{"Device", "Firmware", "Serial", "DPI", "Polling rate", "Brightness"};
    std::vector<std::string> layout;
    for (std::size_t i = 0; i < names.size(); ++i) {
        layout.push_back("label:" + names[i]);
        layout.push_back("label:" + values.at(i));
    }
    layout.insert(layout.end(), {"gap:16", "separator", "gap:8",
                                 fmt::format("label:vexil-gui {}", program::version_text())});
    return layout;
}

// ---------------------------------------------------------------------------
// What is shown

struct RowsCase {
    std::string name;
    hidsim::MouseConfig mouse;
    // In the order of the rows: device, firmware, serial, DPI, polling rate, brightness.
    std::vector<std::string> values;
};

class OverviewRows : public OverviewPage, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(OverviewRows, ShowTheConnectTimeState) {
    Harness& h = open(GetParam().mouse, Tab::Overview);
    EXPECT_EQ(test::page_layout(h), overview(GetParam().values));
    // What the grid shows was read while connecting; drawing it sends nothing.
    EXPECT_TRUE(sent().empty());
}

// Changes each value the grid reads from the mouse away from its default, so a row that showed a
// default would fail. The two DPI axes differ to catch a swap.
hidsim::MouseConfig uneven_mouse() {
    hidsim::MouseConfig config = test::sim_mouse(WIRED);
    config.state.dpi_x = 1600;
    config.state.dpi_y = 400;
    // Shown as 500 Hz; the default is 1000 Hz.
    config.state.polling_code = 0x02;
    // 0x04 is the Logo LED, the first zone of this model and the one whose brightness the page
    // shows.
    config.state.brightness[0x04] = 7;
    config.state.firmware_major = 10;
    config.state.firmware_minor = 0;
    config.state.serial = "XY123";
    return config;
}

hidsim::MouseConfig bare_mouse_without_identity() {
    hidsim::MouseConfig config = test::sim_mouse(BARE);
    // The firmware and serial reads, which then show as "(unavailable)". The other rows show zeros
    // instead, because without their groups there is nothing to read.
    config.unsupported_commands = {hidsim::command_key(0x00, 0x81), hidsim::command_key(0x00, 0x82)};
    return config;
}

INSTANTIATE_TEST_SUITE_P(
    Overview, OverviewRows,
    ::testing::Values(
        RowsCase{"Wired",
                 test::sim_mouse(WIRED),
                 {"Razer DeathAdder V2", "v1.2", "PM2012H0000001", "800 x 800", "1000 Hz", "255"}},
        RowsCase{"UnevenAxes",
                 uneven_mouse(),
                 {"Razer DeathAdder V2", "v10.0", "XY123", "1600 x 400", "500 Hz", "7"}},
        // No DPI, polling or lighting group, and the identity reads failing.
        RowsCase{"NothingRead",
                 bare_mouse_without_identity(),
                 {"Razer Orochi 2011", "(unavailable)", "(unavailable)", "0 x 0", "0 Hz", "0"}}),
    [](const auto& info) { return info.param.name; });

// A model added from a probe says so under its name; a built-in one does not.
struct OriginCase {
    std::string name;
    bool added;
    std::vector<std::string> values;
};

class OverviewOrigin : public OverviewPage, public ::testing::WithParamInterface<OriginCase> {
protected:
    // A record of the test's own, as a probe proposes it, and the DeviceSpec
    // viewing it: both live as long as the test.
    ModelRecord record = newcomer();
    // Declared after `record`, which it views, so that it is initialised later and destroyed
    // earlier.
    DeviceSpec spec = device_spec_of(record);

    // Sets no DPI, polling or lighting group, which is why the Added case expects zeros in those
    // rows. The product id is that of WIRED, so the record fits the simulated mouse the test
    // opens.
    static ModelRecord newcomer() {
        ModelRecord added;
        added.name = "Razer Newcomer";
        added.vendor_id = RAZER_VENDOR_ID;
        added.product_id = WIRED;
        added.firmware_transaction_id = 0x1f;
        added.serial_transaction_id = 0x1f;
        return added;
    }
};

TEST_P(OverviewOrigin, SaysUnderTheNameWhetherAddedFromAProbe) {
    const OriginCase& c = GetParam();
    if (c.added) {
        replacement_record = spec;
    }
    Harness& h = open(WIRED, Tab::Overview);
    if (c.added) {
        // As connecting to the added model reads it.
        h.app().device_state = session::read_device_state(*h.app().current_device);
        // Draws the page again with the state just read.
        h.frame();
    }
    std::vector<std::string> expected = overview(c.values);
    if (c.added) {
        // After the first row's two cells, "Device" and the name, comes a row of its own: an empty
        // name cell and the note in the value column.
        expected.insert(expected.begin() + 2, {"label:", "label:Added from a probe"});
    }
    EXPECT_EQ(test::page_layout(h), expected);
    if (c.added) {
        const WidgetRecord* name = test::page_widget(h, c.values[0]);
        const WidgetRecord* note = test::page_widget(h, "Added from a probe");
        // Both pointers are used below, so a widget that was not found has to end the test here.
        ASSERT_NE(name, nullptr);
        ASSERT_NE(note, nullptr);
        EXPECT_FLOAT_EQ(note->min.x, name->min.x);
        // Strictly below the name, while the equal left edges put both in the value column.
        EXPECT_GT(note->min.y, name->max.y);
        const ImVec4 dimmed = ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
        EXPECT_EQ(note->color.x, dimmed.x);
        EXPECT_EQ(note->color.w, dimmed.w);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Overview, OverviewOrigin,
    ::testing::Values(
        OriginCase{"Added", true, {"Razer Newcomer", "v1.2", "PM2012H0000001", "0 x 0", "0 Hz", "0"}},
        OriginCase{"BuiltIn",
                   false,
                   {"Razer DeathAdder V2", "v1.2", "PM2012H0000001", "800 x 800", "1000 Hz", "255"}}),
    [](const auto& info) { return info.param.name; });

// 12 points between the columns, 6 between the rows.
TEST_F(OverviewPage, GridSpacing) {
    Harness& h = open(WIRED, Tab::Overview);
    const std::vector<const WidgetRecord*> cells = test::page_widgets(h);
    // Six rows of a name and a value: row r has its name at 2r and its value at 2r + 1.
    ASSERT_GE(cells.size(), 12U);
    float widest_name = 0.0F;
    for (std::size_t row = 0; row < 6; ++row) {
        // The value column starts after the widest name, so that width has to be known before any
        // row can be checked.
        widest_name = std::max(widest_name, cells[2 * row]->max.x - cells[2 * row]->min.x);
    }
    for (std::size_t row = 0; row < 6; ++row) {
        const WidgetRecord& name = *cells[2 * row];
        const WidgetRecord& value = *cells[2 * row + 1];
        EXPECT_FLOAT_EQ(name.min.x, cells[0]->min.x) << name.text;
        // With a widest name of 80 points the values start 92 points right of the names' left
        // edge, whatever the width of the row's own name.
        EXPECT_FLOAT_EQ(value.min.x, cells[0]->min.x + widest_name + 12.0F) << value.text;
        EXPECT_FLOAT_EQ(value.min.y, name.min.y) << value.text;
        // The first row has none above it. For row 3 the gap runs from the bottom of cell 4 to the
        // top of cell 6.
        if (row > 0) {
            EXPECT_FLOAT_EQ(name.min.y - cells[2 * row - 2]->max.y, 6.0F) << name.text;
        }
    }
}

// ---------------------------------------------------------------------------
// Successful Apply actions elsewhere, as the Overview shows them

struct AfterApplyCase {
    std::string name;
    // Performance or Lighting; the test takes any tab but Performance for Lighting.
    Tab tab;
    std::function<void(Harness&)> edit;
    std::string button;
    std::string row;
    // The row's text when the mouse is first opened, with the values of uneven_mouse().
    std::string before;
    std::string after;
};

class OverviewAfterApply : public OverviewPage, public ::testing::WithParamInterface<AfterApplyCase> {};

// The value cell right of a row's name.
std::string value_of(const Harness& h, const std::string& row) {
    const std::vector<const WidgetRecord*> cells = test::page_widgets(h);
    // Written as i + 1 < size, so that an odd number of cells, or none at all, never leads to a
    // read past the end.
    for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
        if (cells[i]->text == row) {
            return cells[i + 1]->text;
        }
    }
    // Names the missing row in the failure message instead of returning an empty text.
    return "(no row " + row + ")";
}

TEST_P(OverviewAfterApply, ShowsTheRecordedValue) {
    const AfterApplyCase& c = GetParam();
    // These starting values differ from the ones applied, so a changed row can be told from an
    // untouched one.
    Harness& h = open(uneven_mouse(), Tab::Overview);
    EXPECT_EQ(value_of(h, c.row), c.before);
    ASSERT_TRUE(h.click(c.tab == Tab::Performance ? "Performance" : "Lighting"));
    // Draws the newly chosen tab from the start of a frame before its controls are used.
    h.frame();
    if (c.edit) {
        c.edit(h);
    }
    ASSERT_TRUE(h.click(c.button));
    // A failed Apply stops the test here, where the error is visible, and not at a stale value
    // later.
    ASSERT_EQ(h.app().error, std::nullopt);
    ASSERT_TRUE(h.click("Overview"));
    h.frame();
    EXPECT_EQ(value_of(h, c.row), c.after);
}

// The DPI slider holds one number for both axes, so 1650 turns 1600 x 400 into 1650 x 1650.
// Applying stages has to leave the DPI row as it was.
INSTANTIATE_TEST_SUITE_P(
    Overview, OverviewAfterApply,
    ::testing::Values(
        AfterApplyCase{"Dpi", Tab::Performance, [](Harness& h) { h.set_slider("counts per inch", 1650); },
                       "Apply DPI", "DPI", "1600 x 400", "1650 x 1650"},
        AfterApplyCase{"StagesLeaveDpi", Tab::Performance, [](Harness& h) { h.click("Stage 1"); },
                       "Apply stages", "DPI", "1600 x 400", "1600 x 400"},
        AfterApplyCase{"Polling", Tab::Performance, [](Harness& h) { h.click("125 Hz"); },
                       "Apply polling rate", "Polling rate", "500 Hz", "125 Hz"},
        AfterApplyCase{"Brightness", Tab::Lighting, [](Harness& h) { h.press_slider("##brightness", 1.0F); },
                       "Apply brightness", "Brightness", "7", "255"}),
    [](const auto& info) { return info.param.name; });

// The mouse is not read again while connected; "Reconnect" reads it anew.
TEST_F(OverviewPage, ValuesComeFromTheLastConnect) {
    Harness& h = open(WIRED, Tab::Overview);
    // Changes the simulated mouse behind the App's back, as if its DPI had been set elsewhere.
    hidsim::mouse(mouse).state.dpi_x = 3200;
    hidsim::mouse(mouse).state.dpi_y = 3200;
    // Drawing more frames does not read the mouse again, so the row keeps its old value and
    // nothing is sent.
    h.frames(3);
    EXPECT_EQ(value_of(h, "DPI"), "800 x 800");
    EXPECT_TRUE(sent().empty());
    ASSERT_TRUE(h.click("Reconnect"));
    // The release frame of the click already shows the new values; no further frame is drawn.
    EXPECT_EQ(value_of(h, "DPI"), "3200 x 3200");
}

// ---------------------------------------------------------------------------
// The smallest window, with the longest name and a full-length serial

TEST_F(OverviewPage, EveryTextCanBeSeenWholeAtTheSmallestSize) {
    hidsim::MouseConfig config = test::sim_mouse(LONGEST);
    // 22 characters, to make the serial row as wide as it gets.
    config.state.serial = "ABCDEFGHIJKLMNOPQRSTUV";
    Harness& h = open(config, Tab::Overview, test::SMALLEST_WINDOW);
    // Makes sure that the long name is really on the page before the check for cut-off texts,
    // which could otherwise pass on a shorter one.
    ASSERT_TRUE(h.shows("Razer Basilisk V3 Pro 35K Phantom Green (Wireless)"));
    EXPECT_EQ(test::clipped_texts(h), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexil::gui
