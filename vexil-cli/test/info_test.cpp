// `vexil info` in-process over hidsim: the snapshot as aligned text and as
// JSON (parsed, not compared as a string), absent values left out.
#include <gtest/gtest.h>

#include <hidsim/hidsim.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sim_fixture.hpp"

namespace {

using vexil::cli::test::run_command;
using vexil::cli::test::sim_mouse;

// Each row pairs one simulated mouse with both of its expected outputs. The text test and the JSON
// test each run on each row, so a change to `mouse` needs the matching change in `text` and in
// `json`.
struct InfoCase {
    const char* name;
    hidsim::MouseConfig mouse;
    std::map<std::string, std::string> text;  // label -> value, every line
    nlohmann::json json;
};

// The x and y DPI values differ, so output that swapped or merged the axes would fail. The
// matching row in INFO_CASES holds the same numbers as literals and has to change with these.
hidsim::MouseConfig wired_with_lighting() {
    hidsim::MouseConfig mouse = sim_mouse(0x0084);  // Razer DeathAdder V2
    mouse.state.dpi_x = 1800;
    mouse.state.dpi_y = 1600;
    mouse.state.stages = {{400, 400}, {900, 800}};
    mouse.state.active_stage = 2;
    // The row expects this code to be shown as 125 Hz, against 1000 Hz for hidsim's default state.
    mouse.state.polling_code = 0x08;
    // The row expects "77 (Logo)": brightness is reported for one zone, although this model also
    // lists Scroll.
    mouse.state.brightness[0x04] = 77;
    mouse.state.serial = "PM1234";
    mouse.state.firmware_major = 10;
    // A zero minor version must still be printed, as "v10.0".
    mouse.state.firmware_minor = 0;
    return mouse;
}

hidsim::MouseConfig wireless_with_battery() {
    hidsim::MouseConfig mouse = sim_mouse(0x007d);  // Razer DeathAdder V2 Pro (Wireless)
    // Battery values are on a scale of 0 to 255, so 102 / 255 gives the expected 40 %.
    mouse.state.battery_level = 102;                // 40 %
    mouse.state.charging = true;
    // 0x33 is 51, and 51 / 255 gives the expected 20 %.
    mouse.state.low_threshold = 0x33;  // 20 %
    mouse.state.idle_seconds = 600;
    return mouse;
}

// For this model only the model name, ids, serial and firmware are expected. DPI, polling,
// lighting and battery are missing from both outputs, not shown as empty or zero.
hidsim::MouseConfig without_groups() { return sim_mouse(0x0013); }  // Razer Orochi 2011

// The DeathAdder V2 whose serial read fails and whose polling code is unknown.
hidsim::MouseConfig failing_reads() {
    hidsim::MouseConfig mouse = sim_mouse(0x0084);
    // This is the serial read. The row still expects exit status 0 and an empty stderr; the
    // command just drops the serial.
    mouse.unsupported_commands.insert(hidsim::command_key(0x00, 0x82));
    mouse.state.polling_code = 0x04;
    return mouse;
}

// A battery mouse whose charging-state read fails: no partial battery.
hidsim::MouseConfig failing_battery() {
    hidsim::MouseConfig mouse = wireless_with_battery();
    // Only the charging read gets an error status. The level and threshold keep their values in
    // the state, yet the row expects the whole battery block to go and the idle time to stay.
    mouse.command_faults[hidsim::command_key(0x07, 0x84)].status = 0x03;
    return mouse;
}

using TextLines = std::map<std::string, std::string>;

// The same with some labels or keys left out.
TextLines without(TextLines lines, const std::vector<std::string>& labels) {
    // `lines` is a copy, so the shared constants stay intact. Erasing a label that isn't there
    // does nothing, so a misspelt label shows up only as a failed comparison later.
    for (const std::string& label : labels) lines.erase(label);
    return lines;
}
// The JSON counterpart removes top-level keys only, so "battery" takes its three nested values
// with it.
nlohmann::json without(nlohmann::json json, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) json.erase(key);
    return json;
}

// Defined ahead of the JSON constants that copy it, because namespace-scope objects in one file
// are initialised in the order they are written. In nlohmann's brace syntax, a list made up only
// of string-keyed pairs becomes an object and other lists become arrays.
const nlohmann::json DEFAULT_STAGES = {
    {"active", 2},
    {"stages", {{{"x", 400}, {"y", 400}}, {{"x", 800}, {"y", 800}}, {{"x", 1600}, {"y", 1600}}}}};

// A DeathAdder V2 with hidsim's default state.
const TextLines DEATHADDER_V2_TEXT{{"Model", "Razer DeathAdder V2"},
                                   {"VID:PID", "1532:0084"},
                                   {"Serial", "PM2012H0000001"},
                                   {"Firmware", "v1.2"},
                                   {"DPI", "800 x 800"},
                                   {"DPI stages", "400 x 400, 800 x 800, 1600 x 1600"},
                                   {"Active stage", "2"},
                                   {"Polling rate", "1000 Hz"},
                                   {"Lighting zones", "Logo, Scroll"},
                                   {"Brightness", "255 (Logo)"}};
// The ids appear both as numbers and as the "1532:0084" string. Brightness is a bare number here,
// while the text form also names its zone.
const nlohmann::json DEATHADDER_V2_JSON{{"model", "Razer DeathAdder V2"},
                                        {"vendor_id", 0x1532},
                                        {"product_id", 0x0084},
                                        {"id", "1532:0084"},
                                        {"serial", "PM2012H0000001"},
                                        {"firmware", {{"major", 1}, {"minor", 2}}},
                                        {"dpi", {{"x", 800}, {"y", 800}}},
                                        {"dpi_stages", DEFAULT_STAGES},
                                        {"polling_rate_hz", 1000},
                                        {"lighting_zones", {"Logo", "Scroll"}},
                                        {"brightness", 255}};

const TextLines WIRELESS_TEXT{{"Model", "Razer DeathAdder V2 Pro (Wireless)"},
                              {"VID:PID", "1532:007d"},
                              {"Serial", "PM2012H0000001"},
                              {"Firmware", "v1.2"},
                              {"DPI", "800 x 800"},
                              {"DPI stages", "400 x 400, 800 x 800, 1600 x 1600"},
                              {"Active stage", "2"},
                              {"Polling rate", "1000 Hz"},
                              {"Lighting zones", "Logo"},
                              {"Brightness", "255 (Logo)"},
                              {"Battery", "40% (charging)"},
                              {"Low battery at", "20%"},
                              {"Idle time", "600 s"}};
// The battery is one nested object here but two separate lines in the text, which is why the
// partial-battery row drops one key from this and two labels from WIRELESS_TEXT.
const nlohmann::json WIRELESS_JSON{
    {"model", "Razer DeathAdder V2 Pro (Wireless)"},
    {"vendor_id", 0x1532},
    {"product_id", 0x007d},
    {"id", "1532:007d"},
    {"serial", "PM2012H0000001"},
    {"firmware", {{"major", 1}, {"minor", 2}}},
    {"dpi", {{"x", 800}, {"y", 800}}},
    {"dpi_stages", DEFAULT_STAGES},
    {"polling_rate_hz", 1000},
    {"lighting_zones", {"Logo"}},
    {"brightness", 255},
    {"battery", {{"level_percent", 40}, {"charging", true}, {"low_threshold_percent", 20}}},
    {"idle_seconds", 600}};

// Has to follow the constants above, since the rows copy them during static initialisation. The
// first field becomes part of the test name, so it must be unique and hold only characters
// GoogleTest accepts there.
const std::vector<InfoCase> INFO_CASES{
    {"WiredWithLightingAndStages",
     wired_with_lighting(),
     {{"Model", "Razer DeathAdder V2"},
      {"VID:PID", "1532:0084"},
      {"Serial", "PM1234"},
      {"Firmware", "v10.0"},
      {"DPI", "1800 x 1600"},
      {"DPI stages", "400 x 400, 900 x 800"},
      {"Active stage", "2"},
      {"Polling rate", "125 Hz"},
      {"Lighting zones", "Logo, Scroll"},
      {"Brightness", "77 (Logo)"}},
     {{"model", "Razer DeathAdder V2"},
      {"vendor_id", 0x1532},
      {"product_id", 0x0084},
      {"id", "1532:0084"},
      {"serial", "PM1234"},
      {"firmware", {{"major", 10}, {"minor", 0}}},
      {"dpi", {{"x", 1800}, {"y", 1600}}},
      {"dpi_stages", {{"active", 2}, {"stages", {{{"x", 400}, {"y", 400}}, {{"x", 900}, {"y", 800}}}}}},
      {"polling_rate_hz", 125},
      {"lighting_zones", {"Logo", "Scroll"}},
      {"brightness", 77}}},
    {"WirelessWithBattery", wireless_with_battery(), WIRELESS_TEXT, WIRELESS_JSON},
    {"NoCapabilityGroups",
     without_groups(),
     {{"Model", "Razer Orochi 2011"},
      {"VID:PID", "1532:0013"},
      {"Serial", "PM2012H0000001"},
      {"Firmware", "v1.2"}},
     {{"model", "Razer Orochi 2011"},
      {"vendor_id", 0x1532},
      {"product_id", 0x0013},
      {"id", "1532:0013"},
      {"serial", "PM2012H0000001"},
      {"firmware", {{"major", 1}, {"minor", 2}}}}},
    {"FailedReadsLeftOut", failing_reads(), without(DEATHADDER_V2_TEXT, {"Serial", "Polling rate"}),
     without(DEATHADDER_V2_JSON, {"serial", "polling_rate_hz"})},
    {"PartialBatteryLeftOut", failing_battery(), without(WIRELESS_TEXT, {"Battery", "Low battery at"}),
     without(WIRELESS_JSON, {"battery"})},
};

// The simulated bus is shared by the whole process, and `run_command` runs the command in that
// process, so whatever SetUp puts on the bus is what the command finds.
class InfoCommand : public testing::TestWithParam<InfoCase> {
protected:
    void SetUp() override {
        // Clearing first makes the row's mouse the only one on the bus, whatever an earlier test
        // left there.
        hidsim::reset();
        hidsim::add_mouse(GetParam().mouse);
    }
    void TearDown() override { hidsim::reset(); }

    // Every report the command wrote was a read request (command id 0x8_).
    static void expect_only_reads() {
        const std::vector<std::vector<std::uint8_t>> written = hidsim::written_reports();
        // Without this check, a command that sent nothing would pass the loop below without
        // testing anything.
        EXPECT_FALSE(written.empty());
        for (const auto& report : written) {
            // Byte 7 is the command class and byte 8 the id; a set top bit marks a read, as in
            // 0x82 for the serial. `at` throws on a report that is too short, and `int{}` makes
            // the bytes print as numbers instead of characters.
            EXPECT_NE(report.at(8) & 0x80, 0) << "class " << int{report.at(7)} << " id " << int{report.at(8)};
        }
    }
};

TEST_P(InfoCommand, TextIsAlignedLabelValueLines) {
    const auto run = run_command({"info"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> lines;
    std::size_t value_column = 0;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        // Two spaces end the label, so single spaces inside one are kept: "DPI stages" stays
        // whole. The longest label therefore also needs at least two spaces before its value.
        const std::size_t gap = line.find("  ");
        ASSERT_NE(gap, std::string::npos) << line;
        const std::size_t column = line.find_first_not_of(' ', gap);
        // Zero can stand for "not set yet", because a value found after a gap of two spaces can't
        // start at column 0. The first line sets the column that the later lines must match.
        if (value_column == 0) value_column = column;
        EXPECT_EQ(column, value_column) << "values start in one column: " << line;
        // `second` is false for a repeated label, so a duplicate line fails here instead of
        // vanishing into the map.
        EXPECT_TRUE(lines.emplace(line.substr(0, gap), line.substr(column)).second) << line;
    }
    // Comparing whole maps catches both missing and extra lines. The order of the lines is not
    // checked.
    EXPECT_EQ(lines, GetParam().text);
    expect_only_reads();
}

TEST_P(InfoCommand, JsonHasTheDocumentedKeysOnly) {
    const auto run = run_command({"info", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Invalid JSON makes `parse` throw, which fails the test. The comparison below ignores key
    // order but rejects an extra key as well as a missing one.
    const nlohmann::json parsed = nlohmann::json::parse(run.out);
    EXPECT_EQ(parsed, GetParam().json) << parsed.dump(2);
    expect_only_reads();
}

INSTANTIATE_TEST_SUITE_P(Info, InfoCommand, testing::ValuesIn(INFO_CASES),
                         [](const testing::TestParamInfo<InfoCase>& info) {
                             // Names each test after its row instead of a bare index, so a failure
                             // reads like
                             // `Info/InfoCommand.JsonHasTheDocumentedKeysOnly/NoCapabilityGroups`.
                             return std::string{info.param.name};
                         });

class InfoChoice : public vexil::cli::test::SimBus {};

// The window's choice: the selector's model, else the first in catalogue order.
TEST_F(InfoChoice, SelectorOrCatalogueOrderPicksTheMouse) {
    // The Viper is added first on purpose: a command that took the first mouse attached, not the
    // first in the catalogue, would fail the case without a selector.
    hidsim::add_mouse(sim_mouse(0x0078));  // Razer Viper, later in the catalogue
    hidsim::add_mouse(sim_mouse(0x0085));  // Razer Basilisk V2
    struct Case {
        std::vector<std::string> args;
        std::string model;
    };
    for (const Case& c : {Case{{"info", "--json"}, "Razer Basilisk V2"},
                          Case{{"info", "--json", "--device", "1532:0078"}, "Razer Viper"}}) {
        const auto run = run_command(c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out).at("model"), c.model);
    }
}

TEST_F(InfoChoice, NoMouseOrAbsentSelectorExitsOne) {
    // With a mouse attached, the two selector errors below can't come from an empty bus, and the
    // command must not fall back to the Viper.
    hidsim::add_mouse(sim_mouse(0x0078));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The first selector names a known model that isn't attached, the second an id outside the
    // catalogue; each has its own message.
    for (const Case& c :
         {Case{{"info", "-d", "1532:0085"},
               "Error: no Razer device with VID:PID 1532:0085 found on this system\n"},
          Case{{"info", "-d", "1532:ffff"}, "Error: device 1532:ffff is not yet supported by vexil-hid\n"}}) {
        const auto run = run_command(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    // On an empty bus without a selector, the message gives the product id as 0000.
    hidsim::reset();
    const auto run = run_command({"info", "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: no Razer device with VID:PID 1532:0000 found on this system\n");
}

}  // namespace
