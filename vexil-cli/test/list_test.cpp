// `vexil list` in-process over hidsim: which mice, what access, and that
// checking access sends nothing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "list_command.hpp"

namespace {

namespace fs = std::filesystem;
using hidsim::CONSUMER_COLLECTION;
using hidsim::KEYBOARD_COLLECTION;
using hidsim::MOUSE_COLLECTION;

const fs::path NOWHERE{"/nonexistent/vexil-test"};
// Points both rule locations below a directory that should not exist, so the result does not
// depend on rules installed on the machine running the test.
const vexil::cli::RuleFiles NO_RULES{.local = NOWHERE / "local", .packaged = NOWHERE / "packaged"};

// Sets only the ids. The cases rely on hidsim's defaults for the rest: interface 0 and the product
// name "Simulated mouse". This and the helpers below take and return the config by value, so they
// can be nested.
hidsim::MouseConfig mouse(std::uint16_t product_id, std::uint16_t vendor_id = 0x1532) {
    hidsim::MouseConfig config;
    config.vendor_id = vendor_id;
    config.product_id = product_id;
    return config;
}

hidsim::MouseConfig on_interfaces(hidsim::MouseConfig config, std::vector<int> interfaces) {
    config.interfaces = std::move(interfaces);
    return config;
}

hidsim::MouseConfig with_collections(hidsim::MouseConfig config,
                                     std::vector<hidsim::Collection> collections) {
    config.collections = std::move(collections);
    return config;
}

// The path hidsim lists a collection with, in Windows' form.
std::string windows_path(const char* product_id, const char* interface, int collection, int mouse) {
    // Doubled braces are fmt's escape for literal ones around the GUID. collection counts from 1
    // and mouse from 0: ("0085", "&mi_00", 3, 1) gives pid_0085&mi_00&col03 and the instance part
    // 7&1a2b3c01.
    return fmt::format(
        R"(\\?\hid#vid_1532&pid_{}{}&col{:02}#7&{:x}&0&0000#{{4d1e55b2-f16f-11cf-88cb-001111000030}})",
        product_id, interface, collection, 0x1a2b3c00 + mouse);
}

hidsim::MouseConfig refusing_open(hidsim::MouseConfig config, std::string error) {
    // The text decides what is listed: "Permission denied" becomes the short "permission denied",
    // while "Input/output error" appears inside the full HID error message.
    config.faults.open_error = std::move(error);
    return config;
}

// One supported mouse as both output formats must show it. id is vendor and product in lower-case
// hex, interface is -1 where the device has none, and access is "ok" or the reason opening failed.
struct Row {
    std::string model;
    std::string id;
    int interface;
    std::string path;
    std::string access;
};

// A Razer device Vexil does not know, as listed.
struct UnknownRow {
    std::string id;
    std::string product;
};

// The mice to simulate and the listing expected from them, in order. unknown has a default so that
// cases without unknown devices can leave it out.
struct ListCase {
    const char* name;
    std::vector<hidsim::MouseConfig> mice;
    std::vector<Row> rows;
    std::vector<UnknownRow> unknown{};
};

// The serial number is what tells two units with the same ids apart in the unknown list; left
// empty, it gives them nothing to differ by.
hidsim::MouseConfig named(hidsim::MouseConfig config, std::wstring product, std::wstring serial = {}) {
    config.product = std::move(product);
    config.serial_number = std::move(serial);
    return config;
}

const std::string DENIED_NAGA = "Razer Naga Trinity";

// The number in /dev/hidsimN is the mouse's position in mice and counts unlisted ones too, so 00a6
// after one skipped device is hidsim1. With several interfaces the interface number follows: {1,
// 0} gives hidsim0.0 for interface 0, although it comes second.
const std::vector<ListCase> LIST_CASES{
    {"NoDevice", {}, {}},
    // Razer ids no record holds are unknown devices; another vendor's are not listed.
    {"OnlyNonCatalogueDevices",
     {mouse(0xc077, 0x046d), mouse(0x0000), mouse(0xffff)},
     {},
     {{"1532:0000", "Simulated mouse"}, {"1532:ffff", "Simulated mouse"}}},
    {"UnknownAfterSupported",
     {named(mouse(0x00e0), L"Razer Cobra HyperSpeed"), mouse(0x00a6)},
     {{"Razer Viper V2 Pro (Wireless)", "1532:00a6", 0, "/dev/hidsim1", "ok"}},
     {{"1532:00e0", "Razer Cobra HyperSpeed"}}},
    // Its interfaces and collections count once.
    {"UnknownOnThreeInterfacesListedOnce",
     {on_interfaces(named(mouse(0x00e0), L"Razer New Mouse"), {0, 1, 2})},
     {},
     {{"1532:00e0", "Razer New Mouse"}}},
    {"UnknownWithThreeCollectionsListedOnce",
     {with_collections(mouse(0x00e0), {KEYBOARD_COLLECTION, MOUSE_COLLECTION, CONSUMER_COLLECTION})},
     {},
     {{"1532:00e0", "Simulated mouse"}}},
    // A keyboard listing a mouse collection is listed too, as a device.
    {"UnknownKeyboardWithMouseCollection",
     {with_collections(named(mouse(0x0299), L"Razer BlackWidow"), {KEYBOARD_COLLECTION, MOUSE_COLLECTION})},
     {},
     {{"1532:0299", "Razer BlackWidow"}}},
    {"UnknownWithoutMouseCollectionSkipped",
     {with_collections(mouse(0x0299), {KEYBOARD_COLLECTION, CONSUMER_COLLECTION})},
     {}},
    // One row per ids and serial number: two units of one model, two rows.
    {"TwoUnknownOfOneModelBySerial",
     {named(mouse(0x00e0), L"Razer New Mouse", L"A1"), named(mouse(0x00e0), L"Razer New Mouse", L"B2"),
      named(mouse(0x00e0), L"Razer New Mouse", L"A1")},
     {},
     {{"1532:00e0", "Razer New Mouse"}, {"1532:00e0", "Razer New Mouse"}}},
    {"NonCatalogueDeviceSkipped",
     {mouse(0xc077, 0x046d), mouse(0x00a6)},
     {{"Razer Viper V2 Pro (Wireless)", "1532:00a6", 0, "/dev/hidsim1", "ok"}}},
    {"EnumerationOrderNotCatalogueOrder",
     {mouse(0x0078), mouse(0x0085)},
     {{"Razer Viper", "1532:0078", 0, "/dev/hidsim0", "ok"},
      {"Razer Basilisk V2", "1532:0085", 0, "/dev/hidsim1", "ok"}}},
    // One row per mouse: its record's interface, not its others.
    {"RecordsInterfaceOnly",
     {on_interfaces(mouse(0x0084), {1, 0})},
     {{"Razer DeathAdder V2", "1532:0084", 0, "/dev/hidsim0.0", "ok"}}},
    // Listed per collection, as Windows lists them: the mouse collection's row.
    {"ThreeCollectionsMouseLast",
     {with_collections(mouse(0x0085), {KEYBOARD_COLLECTION, CONSUMER_COLLECTION, MOUSE_COLLECTION})},
     {{"Razer Basilisk V2", "1532:0085", 0, windows_path("0085", "&mi_00", 3, 0), "ok"}}},
    {"TwoUnitsOfOneModelEachWithThreeCollections",
     {with_collections(mouse(0x0085), {KEYBOARD_COLLECTION, CONSUMER_COLLECTION, MOUSE_COLLECTION}),
      with_collections(mouse(0x0085), {KEYBOARD_COLLECTION, CONSUMER_COLLECTION, MOUSE_COLLECTION})},
     {{"Razer Basilisk V2", "1532:0085", 0, windows_path("0085", "&mi_00", 3, 0), "ok"},
      {"Razer Basilisk V2", "1532:0085", 0, windows_path("0085", "&mi_00", 3, 1), "ok"}}},
    {"BluetoothWithoutInterfaceBesideWired",
     {on_interfaces(mouse(0x0078), {-1}), mouse(0x0085)},
     {{"Razer Viper", "1532:0078", -1, "/dev/hidsim0", "ok"},
      {"Razer Basilisk V2", "1532:0085", 0, "/dev/hidsim1", "ok"}}},
    // The access check opens the collection connecting opens, which answers.
    {"CollectionRefusingFeatureReportsFirst",
     {refusing_open(with_collections(mouse(0x0085), {KEYBOARD_COLLECTION, MOUSE_COLLECTION}),
                    "Permission denied")},
     {{"Razer Basilisk V2", "1532:0085", 0, windows_path("0085", "&mi_00", 2, 0), "permission denied"}}},
    {"PermissionDenied",
     {refusing_open(mouse(0x0067), "Permission denied"), mouse(0x00a6)},
     {{DENIED_NAGA, "1532:0067", 0, "/dev/hidsim0", "permission denied"},
      {"Razer Viper V2 Pro (Wireless)", "1532:00a6", 0, "/dev/hidsim1", "ok"}}},
    {"OtherOpenError",
     {refusing_open(mouse(0x0013), "Input/output error")},
     {{"Razer Orochi 2011", "1532:0013", 0, "/dev/hidsim0",
       "HID I/O error: Failed to open a device with path '/dev/hidsim0': Input/output error"}}},
};

// Builds the simulated mice and takes the listing once in SetUp; the tests then only examine
// listed_ and the recorded traffic. hidsim's state is global, hence the reset on both sides of
// each test.
class ListCommand : public testing::TestWithParam<ListCase> {
protected:
    void SetUp() override {
        hidsim::reset();
        for (const hidsim::MouseConfig& config : GetParam().mice) {
            hidsim::add_mouse(config);
        }
        auto hid = vexil::HidContext::create();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test looks at a
        // listing that was never taken.
        ASSERT_TRUE(hid);
        hid->refresh_device_list();
        // Drops whatever creating the context and refreshing recorded, so that the traffic test
        // sees only the two listing calls that follow.
        hidsim::clear_traffic();
        listed_ = {vexil::cli::list_mice_with_access(*hid), vexil::list_unknown_devices(*hid)};
    }
    void TearDown() override { hidsim::reset(); }

    vexil::cli::Listing listed_;
};

TEST_P(ListCommand, JsonHasOneObjectPerMouse) {
    const nlohmann::json parsed = nlohmann::json::parse(vexil::cli::list_json(listed_));
    const std::vector<Row>& rows = GetParam().rows;
    // Fatal on a mismatch, since the loop indexes by the expected rows. The at call also proves
    // the key exists, which operator[] on a const json requires.
    ASSERT_EQ(parsed.at("devices").size(), rows.size()) << parsed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& device = parsed["devices"][i];
        EXPECT_EQ(device.at("model"), rows[i].model);
        EXPECT_EQ(device.at("id"), rows[i].id);
        // The id is split around its colon: "1532:00a6" gives 0x1532 from the first four
        // characters and 0x00a6 from position 5 on.
        EXPECT_EQ(device.at("vendor_id"), std::stoi(rows[i].id.substr(0, 4), nullptr, 16));
        EXPECT_EQ(device.at("product_id"), std::stoi(rows[i].id.substr(5), nullptr, 16));
        EXPECT_EQ(device.at("interface"), rows[i].interface);
        EXPECT_EQ(device.at("path"), rows[i].path);
        EXPECT_EQ(device.at("access"), rows[i].access);
        EXPECT_EQ(device.at("accessible"), rows[i].access == "ok");
    }
    const std::vector<UnknownRow>& unknown = GetParam().unknown;
    ASSERT_EQ(parsed.at("unknown").size(), unknown.size()) << parsed;
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        const nlohmann::json& device = parsed["unknown"][i];
        EXPECT_EQ(device.at("id"), unknown[i].id);
        EXPECT_EQ(device.at("vendor_id"), 0x1532);
        EXPECT_EQ(device.at("product_id"), std::stoi(unknown[i].id.substr(5), nullptr, 16));
        EXPECT_EQ(device.at("product"), unknown[i].product);
        // Pins the object to exactly the four keys checked above, so a new field has to be added
        // here too.
        EXPECT_EQ(device.size(), 4U) << device;
    }
}

TEST_P(ListCommand, TextHasAlignedColumns) {
    const std::string text = vexil::cli::list_text(listed_);
    const std::vector<Row>& rows = GetParam().rows;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::vector<UnknownRow>& unknown = GetParam().unknown;
    // Either the single "No supported mouse found." line or a heading plus one line per mouse.
    // Unknown devices add a blank line, a heading and their rows: one mouse and one unknown device
    // make 2 + 3 = 5 lines.
    const std::size_t mouse_lines = rows.empty() ? 1 : rows.size() + 1;
    ASSERT_EQ(lines.size(), mouse_lines + (unknown.empty() ? 0 : unknown.size() + 2)) << text;
    if (!unknown.empty()) {
        EXPECT_EQ(lines[mouse_lines], "");
        EXPECT_EQ(lines[mouse_lines + 1], "Razer devices Vexil does not know:");
        for (std::size_t i = 0; i < unknown.size(); ++i) {
            const std::string& line = lines[mouse_lines + 2 + i];
            // The ids are parsed back from the expected text so that the hint at the end of the
            // line can be built by the library's own add_model_command.
            const auto ids = vexil::parse_vid_pid(unknown[i].id);
            ASSERT_TRUE(ids);
            EXPECT_TRUE(line.starts_with("  " + unknown[i].id + "  " + unknown[i].product + "  ")) << line;
            EXPECT_TRUE(line.ends_with("  " + vexil::add_model_command(ids->vendor_id, ids->product_id)))
                << line;
        }
    }
    // Comes after the check of the unknown block, because returning earlier would leave that block
    // untested in the cases with no supported mouse.
    if (rows.empty()) {
        EXPECT_EQ(lines[0], "No supported mouse found.");
        return;
    }
    EXPECT_TRUE(lines[0].starts_with("Model")) << lines[0];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = lines[i + 1];
        EXPECT_TRUE(line.starts_with(rows[i].model + "  ")) << line;
        // Access is the last column, so the line must end with it, without padding.
        EXPECT_TRUE(line.ends_with("  " + rows[i].access)) << line;
        // Each column starts where its heading does.
        for (const auto& [heading, value] : {std::pair<std::string, std::string>{"VID:PID", rows[i].id},
                                             {"Path", rows[i].path},
                                             {"Interface", std::to_string(rows[i].interface)}}) {
            // The heading line defines the column positions. If a heading were missing, find would
            // give npos and substr would throw, which fails the test.
            const std::size_t column = lines[0].find(heading);
            // Taking one character more than the value shows that it ends there as well as starts
            // there; the next check wants the two-space gap before it.
            EXPECT_EQ(line.substr(column, value.size() + 1), value + " ") << line;
            EXPECT_EQ(line.substr(column - 2, 2), "  ") << line;
        }
    }
}

TEST_P(ListCommand, OpensEachMouseOnceAndSendsNothing) {
    EXPECT_TRUE(hidsim::written_reports().empty());
    int opens = 0;
    for (const hidsim::Traffic& entry : hidsim::traffic()) {
        EXPECT_NE(entry.kind, hidsim::Traffic::Kind::Read);
        opens += entry.kind == hidsim::Traffic::Kind::Open ? 1 : 0;
    }
    // The traffic covers the unknown-device listing as well, so the total also shows that unknown
    // devices are not opened. A refused open counts: the PermissionDenied case has two rows and
    // expects two opens.
    EXPECT_EQ(opens, static_cast<int>(GetParam().rows.size()));
    EXPECT_EQ(hidsim::handles_open(), 0) << "every opened interface is closed again";
}

INSTANTIATE_TEST_SUITE_P(List, ListCommand, testing::ValuesIn(LIST_CASES),
                         [](const testing::TestParamInfo<ListCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique within the suite.
                             return std::string{info.param.name};
                         });

TEST(ListCommandRun, FailedHidInitIsAnError) {
    hidsim::reset();
    hidsim::set_init_fails(true);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(vexil::cli::run_list({.json = false}, NO_RULES, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(err.str().starts_with("Error: ")) << err.str();
    // This test has no fixture to clean up after it, so it clears the simulator itself before
    // other tests run.
    hidsim::reset();
}

}  // namespace
