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
const vexil::cli::RuleFiles NO_RULES{.local = NOWHERE / "local", .packaged = NOWHERE / "packaged"};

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
    return fmt::format(
        R"(\\?\hid#vid_1532&pid_{}{}&col{:02}#7&{:x}&0&0000#{{4d1e55b2-f16f-11cf-88cb-001111000030}})",
        product_id, interface, collection, 0x1a2b3c00 + mouse);
}

hidsim::MouseConfig refusing_open(hidsim::MouseConfig config, std::string error) {
    config.faults.open_error = std::move(error);
    return config;
}

struct Row {
    std::string model;
    std::string id;
    int interface;
    std::string path;
    std::string access;
};

struct ListCase {
    const char* name;
    std::vector<hidsim::MouseConfig> mice;
    std::vector<Row> rows;
};

const std::string DENIED_NAGA = "Razer Naga Trinity";

const std::vector<ListCase> LIST_CASES{
    {"NoDevice", {}, {}},
    {"OnlyNonCatalogueDevices", {mouse(0xc077, 0x046d), mouse(0x0000), mouse(0xffff)}, {}},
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

class ListCommand : public testing::TestWithParam<ListCase> {
protected:
    void SetUp() override {
        hidsim::reset();
        for (const hidsim::MouseConfig& config : GetParam().mice) {
            hidsim::add_mouse(config);
        }
        auto hid = vexil::HidContext::create();
        ASSERT_TRUE(hid);
        hid->refresh_device_list();
        hidsim::clear_traffic();
        listed_ = vexil::cli::list_mice_with_access(*hid);
    }
    void TearDown() override { hidsim::reset(); }

    std::vector<vexil::cli::ListedMouse> listed_;
};

TEST_P(ListCommand, JsonHasOneObjectPerMouse) {
    const nlohmann::json parsed = nlohmann::json::parse(vexil::cli::list_json(listed_));
    const std::vector<Row>& rows = GetParam().rows;
    ASSERT_EQ(parsed.at("devices").size(), rows.size()) << parsed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& device = parsed["devices"][i];
        EXPECT_EQ(device.at("model"), rows[i].model);
        EXPECT_EQ(device.at("id"), rows[i].id);
        EXPECT_EQ(device.at("vendor_id"), std::stoi(rows[i].id.substr(0, 4), nullptr, 16));
        EXPECT_EQ(device.at("product_id"), std::stoi(rows[i].id.substr(5), nullptr, 16));
        EXPECT_EQ(device.at("interface"), rows[i].interface);
        EXPECT_EQ(device.at("path"), rows[i].path);
        EXPECT_EQ(device.at("access"), rows[i].access);
        EXPECT_EQ(device.at("accessible"), rows[i].access == "ok");
    }
}

TEST_P(ListCommand, TextHasAlignedColumns) {
    const std::string text = vexil::cli::list_text(listed_);
    const std::vector<Row>& rows = GetParam().rows;
    if (rows.empty()) {
        EXPECT_EQ(text, "No supported mouse found.\n");
        return;
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), rows.size() + 1) << text;
    EXPECT_TRUE(lines[0].starts_with("Model")) << lines[0];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = lines[i + 1];
        EXPECT_TRUE(line.starts_with(rows[i].model + "  ")) << line;
        EXPECT_TRUE(line.ends_with("  " + rows[i].access)) << line;
        // Each column starts where its heading does.
        for (const auto& [heading, value] : {std::pair<std::string, std::string>{"VID:PID", rows[i].id},
                                             {"Path", rows[i].path},
                                             {"Interface", std::to_string(rows[i].interface)}}) {
            const std::size_t column = lines[0].find(heading);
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
    EXPECT_EQ(opens, static_cast<int>(GetParam().rows.size()));
    EXPECT_EQ(hidsim::handles_open(), 0) << "every opened interface is closed again";
}

INSTANTIATE_TEST_SUITE_P(List, ListCommand, testing::ValuesIn(LIST_CASES),
                         [](const testing::TestParamInfo<ListCase>& info) {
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
    hidsim::reset();
}

}  // namespace
