// The supported mice present, their labels, and what choosing one opens:
// listing and opening follow the library's one rule, however the platform
// lists a mouse's collections and interfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <optional>
#include <string>
#include <vector>
#include <vexil/session.hpp>

namespace vexil::session {
namespace {

constexpr std::uint16_t BASILISK_V2 = 0x0085;
constexpr std::uint16_t VIPER = 0x0078;

using hidsim::CONSUMER_COLLECTION;
using hidsim::KEYBOARD_COLLECTION;
using hidsim::MOUSE_COLLECTION;
using hidsim::mouse_with_collections;
using hidsim::sim_mouse;

// One expected row. The mouse, interface and collection are what entry_path turns into the path
// the listing must give. The table writes the handle as a position in bus, so its 0 and 1 rely on
// handles counting up from 0 after a reset.
struct Shown {
    std::string label;
    hidsim::MouseHandle mouse;
    int interface;
    std::size_t collection;
};

struct PresentCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<hidsim::MouseConfig> bus;
    std::vector<Shown> shown;
};

// GoogleTest finds this by the argument's type, so it stays in the same namespace as PresentCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

// The mouse collection sits at index 2, so code that simply took a unit's first entry would open
// the keyboard. It must stay above PRESENT_CASES, which copies it during start-up.
const std::vector<hidsim::Collection> THREE_MOUSE_LAST{KEYBOARD_COLLECTION, CONSUMER_COLLECTION,
                                                       MOUSE_COLLECTION};

// Rows are in listing order, since the test compares by index. Two units of one model share a
// name, so the second gets " (2)".
const PresentCase PRESENT_CASES[] = {
    {"ThreeCollectionsMouseLast",
     {mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST)},
     {{"Razer Basilisk V2", 0, 0, 2}}},
    {"TwoUnitsOfOneModelEachWithThreeCollections",
     {mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST),
      mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST)},
     {{"Razer Basilisk V2", 0, 0, 2}, {"Razer Basilisk V2 (2)", 1, 0, 2}}},
    {"BluetoothWithoutInterfaceBesideWired",
     {mouse_with_collections(VIPER, {MOUSE_COLLECTION}, {-1}), sim_mouse(BASILISK_V2)},
     {{"Razer Viper", 0, -1, 0}, {"Razer Basilisk V2", 1, 0, 0}}},
    {"CollectionRefusingFeatureReportsFirst",
     {mouse_with_collections(VIPER, {KEYBOARD_COLLECTION, MOUSE_COLLECTION}, {1, 0})},
     {{"Razer Viper", 0, 0, 1}}},
};

class PresentMice : public testing::TestWithParam<PresentCase> {
protected:
    // The bus is filled before the context is created and refreshed. A failed assertion here makes
    // GoogleTest skip the test body, which can therefore dereference hid_.
    void SetUp() override {
        hidsim::reset();
        for (const hidsim::MouseConfig& config : GetParam().bus) hidsim::add_mouse(config);
        Result<HidContext> created = HidContext::create();
        ASSERT_TRUE(created) << created.error().message();
        hid_.emplace(std::move(*created));
        hid_->refresh_device_list();
    }
    // Runs while hid_ is still alive; the fixture destroys it afterwards.
    void TearDown() override { hidsim::reset(); }

    std::optional<HidContext> hid_;
};

TEST_P(PresentMice, EachMouseOnceAndItsChoiceOpensThatUnitsMouseCollection) {
    const std::vector<PresentMouse> mice = list_present_mice(*hid_);
    const std::vector<Shown>& shown = GetParam().shown;
    // An assertion that stops the test, because the loop indexes mice by the size of shown.
    ASSERT_EQ(mice.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string path = hidsim::entry_path(shown[i].mouse, shown[i].interface, shown[i].collection);
        EXPECT_EQ(mice[i].label, shown[i].label);
        EXPECT_EQ(mice[i].entry.path, path);

        // Chosen as the window's selector chooses: the model and the path.
        hidsim::clear_traffic();
        const DeviceSelector model{mice[i].entry.vendor_id, mice[i].entry.product_id};
        // Twin units have the same model, so only the path tells them apart here.
        Result<Connection> connection = connect(*hid_, model, mice[i].entry.path);
        ASSERT_TRUE(connection) << connection.error().message();
        EXPECT_EQ(connection->device.transport().path(), path);
        EXPECT_TRUE(connection->state.dpi.has_value()) << "the connect reads reach the mouse";
        for (const std::vector<std::uint8_t>& written : hidsim::written_reports()) {
            EXPECT_EQ(written.size(), 91U);
        }
        // The loop above passes when nothing was written. This check needs at least one report to
        // have reached the chosen unit, not its twin.
        EXPECT_FALSE(hidsim::written_reports(shown[i].mouse).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Session, PresentMice, testing::ValuesIn(PRESENT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class ChosenPath : public testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

// The path given is the second unit's collection 0, and the one opened must be its collection 2.
// With an identical unit added first, a fallback to the model's first match would fail the test.
TEST_F(ChosenPath, AnotherCollectionsPathOpensTheUnitsMouseCollection) {
    hidsim::add_mouse(mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST));
    const hidsim::MouseHandle second =
        hidsim::add_mouse(mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST));
    Result<HidContext> hid = HidContext::create();
    ASSERT_TRUE(hid);
    const DeviceSelector model{RAZER_VENDOR_ID, BASILISK_V2};
    // The second unit's keyboard collection names the second unit.
    Result<Device> device = open_device(*hid, model, hidsim::entry_path(second, 0, 0));
    ASSERT_TRUE(device) << device.error().message();
    EXPECT_EQ(device->transport().path(), hidsim::entry_path(second, 0, 2));
}

// The path matches no entry, so the model alone decides, and still the mouse collection at index 2
// is opened rather than the first one.
TEST_F(ChosenPath, AUnitNoLongerListedFallsBackToTheModelsFirst) {
    const hidsim::MouseHandle first =
        hidsim::add_mouse(mouse_with_collections(BASILISK_V2, THREE_MOUSE_LAST));
    Result<HidContext> hid = HidContext::create();
    ASSERT_TRUE(hid);
    Result<Device> device = open_device(*hid, DeviceSelector{RAZER_VENDOR_ID, BASILISK_V2}, "/dev/gone");
    ASSERT_TRUE(device) << device.error().message();
    EXPECT_EQ(device->transport().path(), hidsim::entry_path(first, 0, 2));
}

}  // namespace
}  // namespace vexil::session
