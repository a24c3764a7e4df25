// Discovery against simulated mice: which listed interface gets opened, and
// which error comes back when none can be.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "hidsim/test_mice.hpp"
#include "log_capture.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

// Product ids of catalogued mice, in catalogue order: Basilisk V2, Cobra, Viper.
constexpr std::uint16_t BASILISK_V2 = 0x0085;
constexpr std::uint16_t COBRA = 0x00a3;
constexpr std::uint16_t VIPER = 0x0078;
// A Razer product id the catalogue does not hold.
constexpr std::uint16_t UNCATALOGUED = 0xffff;
// Paired with catalogued product ids below, to show that a product id counts only together with
// its vendor id.
constexpr std::uint16_t OTHER_VENDOR = 0x046d;

// One simulated device on the bus.
struct Plugged {
    // The member order matters: the tables fill this by position, from {VIPER} alone up to all
    // five values, and a new member in the middle would shift them.
    std::uint16_t product_id;
    // The value -1 stands for an entry without an interface number, as in the Bluetooth cases.
    std::vector<int> interfaces = {0};
    std::uint16_t vendor_id = RAZER_VENDOR_ID;
    // Text the simulated open fails with; empty optional means it succeeds. The cases expect
    // "Permission denied" and "No such device" to become their own error kinds, and other text
    // such as "Input/output error" to become a general HID error that quotes the path.
    std::optional<std::string> open_error = std::nullopt;
    std::vector<hidsim::Collection> collections = {hidsim::Collection{}};
};

// The path depends on the two ids alone, so 0x1532 and 0x0078 give "/dev/sim-1532-0078". Tests can
// thus work out the expected path from the model, but two mice of one model get the same string.
// The result takes 18 characters and a terminator, well inside the buffer.
std::string path_of(std::uint16_t vendor_id, std::uint16_t product_id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "/dev/sim-%04x-%04x", vendor_id, product_id);
    return buffer;
}

class Discovery : public testing::Test {
protected:
    // The simulated bus is shared by the tests of a process, so it is cleared before the context
    // is created. If creation fails, the fatal assertion makes GoogleTest skip the test body, so
    // api() is not reached with an empty optional.
    void SetUp() override {
        hidsim::reset();
        Result<HidContext> created = HidContext::create();
        ASSERT_TRUE(created.has_value()) << created.error().message();
        api_.emplace(std::move(*created));
    }

    // Runs before the fixture's members are destroyed, so the context still exists while the
    // simulator is reset.
    void TearDown() override { hidsim::reset(); }

    // Puts the devices on the bus in this order and refreshes the cached
    // list, then forgets the traffic so far.
    void plug(const std::vector<Plugged>& devices) {
        // Adding order is enumeration order, and it also fixes the handles: the first device of a
        // bus is mouse 0, the next mouse 1. The listing tables rely on this.
        for (const Plugged& device : devices) {
            hidsim::MouseConfig config;
            config.vendor_id = device.vendor_id;
            config.product_id = device.product_id;
            config.interfaces = device.interfaces;
            config.path = path_of(device.vendor_id, device.product_id);
            config.faults.open_error = device.open_error;
            config.collections = device.collections;
            hidsim::add_mouse(config);
        }
        // The refresh has to follow the adding, since lookups read the cached list, and the
        // clearing has to come last, so that what a test later finds in the traffic comes from its
        // own calls.
        api_->refresh_device_list();
        hidsim::clear_traffic();
    }

    // The paths hidsim was asked to open, in order.
    static std::vector<std::string> opened_paths() {
        std::vector<std::string> paths;
        for (const hidsim::Traffic& entry : hidsim::traffic()) {
            // An open that the simulator refuses is counted too, which lets tests see the
            // candidates that were tried and failed.
            if (entry.kind == hidsim::Traffic::Kind::Open) paths.push_back(entry.path);
        }
        return paths;
    }

    HidContext& api() { return *api_; }

private:
    std::optional<HidContext> api_;
};

// For built-in models only: the expected record is looked up in the catalogue, so tests of added
// models compare names instead. A fatal assertion in here ends the helper, not the test that
// called it.
void expect_opened(const Result<Device>& device, std::uint16_t product_id) {
    ASSERT_TRUE(device.has_value()) << device.error().message();
    // Compares addresses, not contents: the device must refer to the catalogue's own record, and
    // an equal copy would fail.
    EXPECT_EQ(&device->device_spec(), find_device_spec(RAZER_VENDOR_ID, product_id));
    EXPECT_EQ(device->device_spec().product_id, product_id);
}

void expect_not_found(const Result<Device>& device, std::uint16_t vendor_id, std::uint16_t product_id) {
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(device.error(), DeviceError::not_found(vendor_id, product_id)) << device.error().message();
}

// ---------------------------------------------------------------------------
// Automatic selection: the catalogue order decides, not the enumeration.

struct Ordering {
    const char* label;
    std::vector<Plugged> bus;
    std::uint16_t opened;
};

void PrintTo(const Ordering& ordering, std::ostream* os) { *os << ordering.label; }

class DiscoveryOrdering : public Discovery, public testing::WithParamInterface<Ordering> {};

// Comparing the whole list of opened paths shows that the right model was reached in a single
// open, with no other mouse touched on the way.
TEST_P(DiscoveryOrdering, OpensTheEarliestCataloguedModel) {
    plug(GetParam().bus);
    Result<Device> device = open_first_supported(api());
    expect_opened(device, GetParam().opened);
    EXPECT_EQ(opened_paths(), std::vector<std::string>{path_of(RAZER_VENDOR_ID, GetParam().opened)});
}

// The expected model is the earliest in the order Basilisk V2, Cobra, Viper that is really usable.
// A Viper listed before a Cobra still gives the Cobra. A Basilisk V2 present only on interfaces 1
// and 2 is passed over, because its record names interface 0, and so is its product id under
// another vendor.
const Ordering ORDERINGS[] = {
    {"BasiliskV2ListedFirst", {{BASILISK_V2}, {VIPER}}, BASILISK_V2},
    {"BasiliskV2ListedLast", {{VIPER}, {BASILISK_V2}}, BASILISK_V2},
    {"ThreeMiceReversed", {{VIPER}, {COBRA}, {BASILISK_V2}}, BASILISK_V2},
    {"ThreeMiceShuffled", {{COBRA}, {BASILISK_V2}, {VIPER}}, BASILISK_V2},
    {"CobraBeforeViper", {{VIPER}, {COBRA}}, COBRA},
    {"UncataloguedListedFirst", {{UNCATALOGUED}, {VIPER}}, VIPER},
    {"OtherVendorWithCataloguedProductId", {{BASILISK_V2, {0}, OTHER_VENDOR}, {VIPER}}, VIPER},
    {"EarlierModelOnlyOnAnotherInterface", {{BASILISK_V2, {1, 2}}, {VIPER}}, VIPER},
};

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryOrdering, testing::ValuesIn(ORDERINGS),
                         [](const auto& info) { return std::string(info.param.label); });

// The Basilisk V2 is tried first although it is listed last, and is refused; the search goes on to
// the Viper, and its success replaces the earlier error. Both paths appear in the traffic, in
// catalogue order.
TEST_F(Discovery, RefusedFirstCandidateIsForgottenWhenALaterOneOpens) {
    plug({{VIPER}, {BASILISK_V2, {0}, RAZER_VENDOR_ID, "Permission denied"}});
    Result<Device> device = open_first_supported(api());
    expect_opened(device, VIPER);
    EXPECT_EQ(opened_paths(), (std::vector<std::string>{path_of(RAZER_VENDOR_ID, BASILISK_V2),
                                                        path_of(RAZER_VENDOR_ID, VIPER)}));
}

// When nothing opens, the failure of the model latest in catalogue order
// wins, whatever the enumeration order, except that a NotFound (a model
// listed only on another interface) never hides a failure of another kind.
struct LatestFailure {
    const char* label;
    std::vector<Plugged> bus;
    DeviceError expected;
};

void PrintTo(const LatestFailure& failure, std::ostream* os) { *os << failure.label; }

class DiscoveryLatestFailure : public Discovery, public testing::WithParamInterface<LatestFailure> {};

TEST_P(DiscoveryLatestFailure, IsReturned) {
    plug(GetParam().bus);
    Result<Device> device = open_first_supported(api());
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(device.error(), GetParam().expected) << device.error().message();
}

// In the first case the Basilisk V2 is tried first and gives permission denied, then the Viper
// gives disconnected, so disconnected is returned although the Viper is listed first. With a
// refused Basilisk V2 and a Viper only on interface 1, the Viper's NotFound comes later but does
// not replace the refusal. Only when both are NotFound does the later one, the Viper's, come back.
const LatestFailure LATEST_FAILURES[] = {
    {"DisconnectedAfterPermissionDenied",
     {{VIPER, {0}, RAZER_VENDOR_ID, "No such device"},
      {BASILISK_V2, {0}, RAZER_VENDOR_ID, "Permission denied"}},
     DeviceError::disconnected()},
    {"PermissionDeniedAfterDisconnected",
     {{VIPER, {0}, RAZER_VENDOR_ID, "Permission denied"},
      {BASILISK_V2, {0}, RAZER_VENDOR_ID, "No such device"}},
     DeviceError::permission_denied()},
    {"HidFailureCarriesTheLatestPath",
     {{BASILISK_V2, {0}, RAZER_VENDOR_ID, "Input/output error"},
      {VIPER, {0}, RAZER_VENDOR_ID, "Input/output error"}},
     DeviceError::hid("Failed to open a device with path '/dev/sim-1532-0078': Input/output error")},
    {"LaterModelOnlyOnAnotherInterfaceKeepsPermissionDenied",
     {{BASILISK_V2, {0}, RAZER_VENDOR_ID, "Permission denied"}, {VIPER, {1}}},
     DeviceError::permission_denied()},
    {"EarlierModelOnlyOnAnotherInterfaceGivesWayToPermissionDenied",
     {{BASILISK_V2, {1}}, {VIPER, {0}, RAZER_VENDOR_ID, "Permission denied"}},
     DeviceError::permission_denied()},
    {"BothOnlyOnAnotherInterfaceIsTheLatestNotFound",
     {{BASILISK_V2, {1}}, {VIPER, {1}}},
     DeviceError::not_found(RAZER_VENDOR_ID, VIPER)},
};

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryLatestFailure, testing::ValuesIn(LATEST_FAILURES),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Collections: Windows lists each top-level collection of an interface as an
// entry of its own, and only the one that declares the feature reports
// answers them.

constexpr hidsim::Collection MOUSE = hidsim::MOUSE_COLLECTION;
constexpr hidsim::Collection KEYBOARD = hidsim::KEYBOARD_COLLECTION;
constexpr hidsim::Collection CONSUMER = hidsim::CONSUMER_COLLECTION;
// Page ff00 lies in the vendor-defined range of HID usage pages, so this is no mouse collection.
// The case that falls back to it still needs the DPI read over it to succeed.
constexpr hidsim::Collection VENDOR{0xff00, 0x0001, true};

struct CollectionChoice {
    const char* label;
    std::vector<int> interfaces;
    std::vector<hidsim::Collection> collections;
    int opened_interface;           // the entry opened: its interface
    std::size_t opened_collection;  // and its collection, as hidsim lists them
    // Compared as a whole line, level prefix included, so a change to the wording of the log
    // message must be made here as well.
    const char* log_line;           // the debug line naming the choice; nullptr: none
};

void PrintTo(const CollectionChoice& choice, std::ostream* os) { *os << choice.label; }

class DiscoveryCollections : public Discovery, public testing::WithParamInterface<CollectionChoice> {};

TEST_P(DiscoveryCollections, OpensTheCollectionThatAnswers) {
    const CollectionChoice& c = GetParam();
    plug({{BASILISK_V2, c.interfaces, RAZER_VENDOR_ID, std::nullopt, c.collections}});
    // The capture has to exist before the open, because the choice is logged while the device is
    // being selected.
    const LogCapture log(spdlog::level::debug);
    Result<Device> device = open_first_supported(api());
    expect_opened(device, BASILISK_V2);
    // The bus holds one mouse, so its handle is 0. The interface and collection then tell apart
    // entries that belong to the same mouse.
    EXPECT_EQ(opened_paths(),
              std::vector<std::string>{hidsim::entry_path(0, c.opened_interface, c.opened_collection)});
    // Opening an entry does not show that it answers feature reports. Reading the DPI makes a real
    // exchange, so a wrong collection that opens without complaint still fails the test.
    const Result<DpiPair> dpi = get_dpi(*device);
    EXPECT_TRUE(dpi.has_value()) << dpi.error().message();
    const auto lines = log.lines();
    const auto naming_collections = [](const std::string& line) {
        return line.find("collections") != std::string::npos;
    };
    if (c.log_line == nullptr) {
        // With a single entry on the interface there is nothing to choose, so no line may mention
        // collections at all. Otherwise the expected line must appear exactly once, and a failure
        // prints the captured lines.
        EXPECT_EQ(std::ranges::count_if(lines, naming_collections), 0);
    } else {
        EXPECT_EQ(std::ranges::count(lines, std::string(c.log_line)), 1)
            << fmt::format("{}", fmt::join(lines, "\n"));
    }
}

// Collections are counted per interface: with interfaces 1 and 0 each listing a keyboard and a
// mouse collection, the line says 2 and the entry opened is number 1 of interface 0. An entry
// without an interface number matches a record for interface 0 and is logged as 0, while its path
// is still the one for -1.
const CollectionChoice COLLECTION_CHOICES[] = {
    {"MouseCollectionListedFirst",
     {0},
     {MOUSE, CONSUMER},
     0,
     0,
     "debug 1532:0085 interface 0 lists 2 collections; using usage page 0001 usage 0002"},
    {"MouseCollectionAfterOthers",
     {0},
     {KEYBOARD, CONSUMER, MOUSE},
     0,
     2,
     "debug 1532:0085 interface 0 lists 3 collections; using usage page 0001 usage 0002"},
    {"NoMouseCollectionTakesTheFirstListed",
     {0},
     {VENDOR, CONSUMER},
     0,
     0,
     "debug 1532:0085 interface 0 lists 2 collections; using usage page ff00 usage 0001 "
     "(no mouse collection: the first listed)"},
    {"InterfaceWithoutNumberCountsAsZero",
     {-1},
     {KEYBOARD, MOUSE},
     -1,
     1,
     "debug 1532:0085 interface 0 lists 2 collections; using usage page 0001 usage 0002"},
    {"MouseCollectionOfAnotherInterfacePassedOver",
     {1, 0},
     {KEYBOARD, MOUSE},
     0,
     1,
     "debug 1532:0085 interface 0 lists 2 collections; using usage page 0001 usage 0002"},
    {"OneEntryPerInterfaceNamesNoChoice", {1, 0}, {MOUSE}, 0, 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryCollections, testing::ValuesIn(COLLECTION_CHOICES),
                         [](const auto& info) { return std::string(info.param.label); });

// Listing: one entry per mouse, the one opening picks, whatever the
// platform lists per collection or per interface.
struct ListedEntry {
    // Position on the bus, counted from 0 and including devices that are not listed: a Viper
    // plugged in third is mouse 2 even when the two before it are left out.
    hidsim::MouseHandle mouse;
    int interface;
    std::size_t collection;
    // Used to look up the catalogue record the listed mouse must point to; the path comes from the
    // other three members.
    std::uint16_t product_id;
};

struct MiceListing {
    const char* label;
    std::vector<Plugged> bus;
    std::vector<ListedEntry> listed;
};

void PrintTo(const MiceListing& listing, std::ostream* os) { *os << listing.label; }

class DiscoveryListing : public Discovery, public testing::WithParamInterface<MiceListing> {};

// Ties the two halves together: what list_mice reports must be exactly what opening then uses,
// first through open_mouse for each entry and then through open_device_by_id for the model of the
// first one.
TEST_P(DiscoveryListing, ListsEachMouseOnceAtTheEntryOpeningPicks) {
    plug(GetParam().bus);
    const std::vector<MouseEntry> mice = list_mice(api());
    std::vector<std::string> paths;
    for (const MouseEntry& mouse : mice) paths.push_back(mouse.entry.path);
    std::vector<std::string> expected;
    for (const ListedEntry& e : GetParam().listed) {
        expected.push_back(hidsim::entry_path(e.mouse, e.interface, e.collection));
    }
    // Fatal on purpose: the loop below indexes the mice, the paths and the expected entries with
    // one counter, which is valid only when the lengths agree.
    ASSERT_EQ(paths, expected);
    EXPECT_TRUE(hidsim::traffic().empty()) << "listing opens nothing";

    for (std::size_t i = 0; i < mice.size(); ++i) {
        EXPECT_EQ(mice[i].spec, find_device_spec(RAZER_VENDOR_ID, GetParam().listed[i].product_id));
        // Cleared in each round, so the list of opened paths holds this mouse's open alone.
        hidsim::clear_traffic();
        Result<Device> device = open_mouse(mice[i]);
        ASSERT_TRUE(device.has_value()) << device.error().message();
        EXPECT_EQ(opened_paths(), std::vector<std::string>{paths[i]});
        const Result<DpiPair> dpi = get_dpi(*device);
        EXPECT_TRUE(dpi.has_value()) << paths[i] << ": " << dpi.error().message();
    }
    // Opening by model picks the model's first listed mouse.
    if (!mice.empty()) {
        // When two mice of one model are listed, the model's ids can't tell them apart; the first
        // listed is taken. An empty listing has no front entry, hence the check around this.
        hidsim::clear_traffic();
        Result<Device> first = open_device_by_id(api(), RAZER_VENDOR_ID, mice.front().spec->product_id);
        ASSERT_TRUE(first.has_value()) << first.error().message();
        EXPECT_EQ(opened_paths(), std::vector<std::string>{paths.front()});
    }
}

// Listing keeps the order of the bus, unlike automatic selection: a Viper plugged in before a
// Basilisk V2 is listed first, though the Basilisk V2 would be opened first. Two units of one
// model with three collections each give two entries, not six, both at collection 2, the mouse
// collection.
const MiceListing MICE_LISTINGS[] = {
    {"ThreeCollectionsMouseLast",
     {{BASILISK_V2, {0}, RAZER_VENDOR_ID, std::nullopt, {KEYBOARD, CONSUMER, MOUSE}}},
     {{0, 0, 2, BASILISK_V2}}},
    {"TwoUnitsOfOneModelEachWithThreeCollections",
     {{BASILISK_V2, {0}, RAZER_VENDOR_ID, std::nullopt, {KEYBOARD, CONSUMER, MOUSE}},
      {BASILISK_V2, {0}, RAZER_VENDOR_ID, std::nullopt, {KEYBOARD, CONSUMER, MOUSE}}},
     {{0, 0, 2, BASILISK_V2}, {1, 0, 2, BASILISK_V2}}},
    {"BluetoothWithoutInterfaceBesideWired",
     {{VIPER, {-1}}, {BASILISK_V2}},
     {{0, -1, 0, VIPER}, {1, 0, 0, BASILISK_V2}}},
    {"BluetoothCollectionsWithoutInterface",
     {{VIPER, {-1}, RAZER_VENDOR_ID, std::nullopt, {CONSUMER, MOUSE}}},
     {{0, -1, 1, VIPER}}},
    {"CollectionRefusingFeatureReportsListedFirst",
     {{BASILISK_V2, {0}, RAZER_VENDOR_ID, std::nullopt, {KEYBOARD, MOUSE}}},
     {{0, 0, 1, BASILISK_V2}}},
    {"OtherInterfacesCollectionsLeftOut",
     {{BASILISK_V2, {1, 0}, RAZER_VENDOR_ID, std::nullopt, {KEYBOARD, MOUSE}}},
     {{0, 0, 1, BASILISK_V2}}},
    {"UncataloguedAndOtherVendorLeftOut",
     {{UNCATALOGUED}, {COBRA, {0}, OTHER_VENDOR}, {VIPER}},
     {{2, 0, 0, VIPER}}},
};

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryListing, testing::ValuesIn(MICE_LISTINGS),
                         [](const auto& info) { return std::string(info.param.label); });

struct NothingListed {
    const char* label;
    std::vector<Plugged> bus;
};

void PrintTo(const NothingListed& nothing, std::ostream* os) { *os << nothing.label; }

class DiscoveryNothingListed : public Discovery, public testing::WithParamInterface<NothingListed> {};

// Product id 0 in the error means that no known model was on the bus at all. A known model present
// only on the wrong interface is reported with its own id instead.
TEST_P(DiscoveryNothingListed, IsNotFoundWithProductZero) {
    plug(GetParam().bus);
    expect_not_found(open_first_supported(api()), RAZER_VENDOR_ID, 0x0000);
    EXPECT_TRUE(opened_paths().empty());
}

const NothingListed NOTHING_LISTED[] = {
    {"EmptyBus", {}},
    {"OnlyUncataloguedDevices", {{UNCATALOGUED}, {COBRA, {0}, OTHER_VENDOR}}},
};

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryNothingListed, testing::ValuesIn(NOTHING_LISTED),
                         [](const auto& info) { return std::string(info.param.label); });

// The Viper is on the bus but lacks interface 0, so both operations name its id in the error, and
// neither falls back to interface 1 or 2.
TEST_F(Discovery, OnlyInterfaceOtherThanTheRecordsIsNotOpened) {
    plug({{VIPER, {1, 2}}});
    expect_not_found(open_first_supported(api()), RAZER_VENDOR_ID, VIPER);
    expect_not_found(open_device_by_id(api(), RAZER_VENDOR_ID, VIPER), RAZER_VENDOR_ID, VIPER);
    EXPECT_TRUE(opened_paths().empty());
}

TEST_F(Discovery, OpensTheRecordsInterfaceAmongSeveral) {
    plug({{VIPER, {2, 0, 1}}});
    expect_opened(open_first_supported(api()), VIPER);
    // With several interfaces the simulated path ends in the interface number, so ".0" shows that
    // interface 0 was taken although interface 2 is listed first.
    EXPECT_EQ(opened_paths(), std::vector<std::string>{path_of(RAZER_VENDOR_ID, VIPER) + ".0"});
}

// Two entries of the same model on the same interface: the first listed one
// is opened, by either operation.
TEST_F(Discovery, InterfaceListedTwiceOpensItsFirstEntry) {
    // Set up by hand because plug() would give two mice of one model the same path, and the path
    // is what tells here which was opened.
    hidsim::MouseConfig first;
    first.product_id = VIPER;
    first.path = "/dev/sim-first";
    hidsim::MouseConfig second = first;
    second.path = "/dev/sim-second";
    hidsim::add_mouse(first);
    hidsim::add_mouse(second);
    api().refresh_device_list();
    hidsim::clear_traffic();

    // The returned device is a temporary that ends with this statement, so the second open starts
    // without the first device still held.
    expect_opened(open_first_supported(api()), VIPER);
    expect_opened(open_device_by_id(api(), RAZER_VENDOR_ID, VIPER), VIPER);
    EXPECT_EQ(opened_paths(), (std::vector<std::string>{"/dev/sim-first", "/dev/sim-first"}));
}

// Both operations work on the list as last refreshed and never enumerate.
// A device refers to its record for its whole life, so a temporary record
// (which would dangle) does not compile.
static_assert(std::is_constructible_v<Device, const DeviceSpec&, Transport>);
static_assert(!std::is_constructible_v<Device, DeviceSpec, Transport>);
// Checked apart from the plain temporary: a const temporary also binds to a const reference, and
// an overload that rejects only non-const ones would let it through.
static_assert(!std::is_constructible_v<Device, const DeviceSpec&&, Transport>);

TEST_F(Discovery, UsesTheCachedList) {
    // An empty bus still refreshes the cached list and clears the traffic. The mouse added next is
    // therefore on the bus but not in the list.
    plug({});
    hidsim::MouseConfig late;
    late.product_id = VIPER;
    hidsim::add_mouse(late);
    expect_not_found(open_first_supported(api()), RAZER_VENDOR_ID, 0x0000);
    expect_not_found(open_device_by_id(api(), RAZER_VENDOR_ID, VIPER), RAZER_VENDOR_ID, VIPER);
    // Neither lookup caused any traffic, so the missing mouse was decided from the cached list
    // alone. After the explicit refresh below the same call finds it.
    EXPECT_TRUE(hidsim::traffic().empty());

    api().refresh_device_list();
    expect_opened(open_first_supported(api()), VIPER);
}

// ---------------------------------------------------------------------------
// Opening one named model

TEST_F(Discovery, ByIdOpensTheNamedModelEvenWhenAnEarlierOneIsListed) {
    plug({{BASILISK_V2}, {COBRA}, {VIPER}});
    expect_opened(open_device_by_id(api(), RAZER_VENDOR_ID, COBRA), COBRA);
    EXPECT_EQ(opened_paths(), std::vector<std::string>{path_of(RAZER_VENDOR_ID, COBRA)});
}

struct ById {
    const char* label;
    std::vector<Plugged> bus;
    // The ids asked for, which need not belong to a device on the bus.
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    DeviceError expected;
};

void PrintTo(const ById& by_id, std::ostream* os) { *os << by_id.label; }

class DiscoveryByIdFailure : public Discovery, public testing::WithParamInterface<ById> {};

TEST_P(DiscoveryByIdFailure, FailsWithoutOpeningAnyOtherDevice) {
    plug(GetParam().bus);
    Result<Device> device = open_device_by_id(api(), GetParam().vendor_id, GetParam().product_id);
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(device.error(), GetParam().expected) << device.error().message();
    // A model outside the catalogue must be refused before any traffic. The other failures may try
    // the named device first, as the refused Cobra does, so for them the loop below checks only
    // that no other path was opened; it passes on an empty list.
    if (GetParam().expected.kind() == ErrorKind::UnsupportedDevice) {
        EXPECT_TRUE(hidsim::traffic().empty());
    }
    for (const std::string& path : opened_paths()) {
        EXPECT_EQ(path, path_of(GetParam().vendor_id, GetParam().product_id));
    }
}

const ById BY_ID_FAILURES[] = {
    // Uncatalogued identities are refused before anything is opened, even
    // when such a device is listed.
    {"UncataloguedProduct",
     {{UNCATALOGUED}, {VIPER}},
     RAZER_VENDOR_ID,
     UNCATALOGUED,
     DeviceError::unsupported_device(RAZER_VENDOR_ID, UNCATALOGUED)},
    {"OtherVendor",
     {{COBRA, {0}, OTHER_VENDOR}},
     OTHER_VENDOR,
     COBRA,
     DeviceError::unsupported_device(OTHER_VENDOR, COBRA)},
    {"CataloguedButAbsent",
     {{VIPER}},
     RAZER_VENDOR_ID,
     COBRA,
     DeviceError::not_found(RAZER_VENDOR_ID, COBRA)},
    {"EmptyBus", {}, RAZER_VENDOR_ID, COBRA, DeviceError::not_found(RAZER_VENDOR_ID, COBRA)},
    {"Refused",
     {{COBRA, {0}, RAZER_VENDOR_ID, "Permission denied"}, {VIPER}},
     RAZER_VENDOR_ID,
     COBRA,
     DeviceError::permission_denied()},
};

INSTANTIATE_TEST_SUITE_P(Discovery, DiscoveryByIdFailure, testing::ValuesIn(BY_ID_FAILURES),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Added models: seen by every lookup after the built-in rows, never above them.

ModelRecord added_record(std::uint16_t product_id, std::string name) {
    ModelRecord record;
    record.name = std::move(name);
    record.vendor_id = RAZER_VENDOR_ID;
    record.product_id = product_id;
    // The second value is the maximum DPI, 1600, which the lifetime test reads back through an
    // open device.
    record.dpi = DpiCaps{100, 1600, 3, 0x1f};
    return record;
}

class AddedDiscovery : public Discovery {
protected:
    // The context's added models: the uncatalogued id, a record that tries
    // to shadow the Viper, and a second record of the uncatalogued id.
    void add_models() {
        // Of the three records one survives: the Viper's id is already built in, and the third
        // repeats the id of the first, which wins. The context shares ownership of the set, so
        // nothing has to be kept by the test.
        api().set_added_models(std::make_shared<const AddedModels>(std::vector<ModelRecord>{
            added_record(UNCATALOGUED, "Razer Added"),
            added_record(VIPER, "Not The Viper"),
            added_record(UNCATALOGUED, "Razer Added Twice"),
        }));
    }
};

TEST_F(AddedDiscovery, LookupsSeeBuiltInRowsFirstAndEachIdOnce) {
    add_models();
    ASSERT_EQ(api().added_models()->records().size(), 1U) << "the Viper's and the repeated id's records drop";
    const DeviceSpec* added = find_model(api(), RAZER_VENDOR_ID, UNCATALOGUED);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, "Razer Added");
    EXPECT_TRUE(is_added_model(*added));
    // Lookup by name ignores letter case and gives the same record as lookup by id, not a copy.
    EXPECT_EQ(find_model_by_name(api(), "razer ADDED"), added);
    EXPECT_EQ(find_model(api(), RAZER_VENDOR_ID, VIPER), find_device_spec(RAZER_VENDOR_ID, VIPER));
    EXPECT_FALSE(is_added_model(*find_model(api(), RAZER_VENDOR_ID, VIPER)));
    EXPECT_EQ(find_model(api(), OTHER_VENDOR, UNCATALOGUED), nullptr);

    const std::vector<const DeviceSpec*> models = all_models(api());
    // One more than the built-in rows, with the added model at the back, so walking this list in
    // order tries built-in models first.
    ASSERT_EQ(models.size(), DEVICE_CATALOGUE_SIZE + 1);
    EXPECT_EQ(models.front(), &DEVICE_CATALOGUE.front());
    EXPECT_EQ(models.back(), added);

    // A null set is allowed and removes the added models. The pointer taken above must not be read
    // from here on, since the context no longer holds the set it points into.
    api().set_added_models(nullptr);
    EXPECT_EQ(find_model(api(), RAZER_VENDOR_ID, UNCATALOGUED), nullptr);
}

TEST_F(AddedDiscovery, AnAddedModelIsListedChosenAndOpenedAsABuiltInOne) {
    plug({{UNCATALOGUED}});
    // Before the models are added, the device counts as unknown and is not offered as a mouse.
    EXPECT_EQ(list_unknown_devices(api()).size(), 1U);
    EXPECT_TRUE(list_mice(api()).empty());
    expect_not_found(open_first_supported(api()), RAZER_VENDOR_ID, 0x0000);

    // No refresh is needed: the same cached entry moves from the unknown devices to the mice as
    // soon as the context has a record for it.
    add_models();
    EXPECT_TRUE(list_unknown_devices(api()).empty());
    const std::vector<MouseEntry> mice = list_mice(api());
    ASSERT_EQ(mice.size(), 1U);
    EXPECT_EQ(mice[0].spec->name, "Razer Added");
    Result<Device> device = open_first_supported(api());
    ASSERT_TRUE(device.has_value()) << device.error().message();
    EXPECT_EQ(device->device_spec().name, "Razer Added");
    EXPECT_TRUE(open_device_by_id(api(), RAZER_VENDOR_ID, UNCATALOGUED).has_value());
}

// The added model is first on the bus, yet the Viper is opened: added records come after the whole
// catalogue in the order of selection.
TEST_F(AddedDiscovery, ABuiltInModelPresentIsChosenBeforeAnAddedOne) {
    plug({{UNCATALOGUED}, {VIPER}});
    add_models();
    expect_opened(open_first_supported(api()), VIPER);
}

TEST_F(AddedDiscovery, AnOpenDeviceAndAListedMouseOutliveTheSetTheyCameFrom) {
    plug({{UNCATALOGUED}});
    add_models();
    // Both the listed mouse and the device below come from the first set, and must keep its
    // records alive by themselves once the context lets go of it.
    std::vector<MouseEntry> mice = list_mice(api());
    Result<Device> device = open_device_by_id(api(), RAZER_VENDOR_ID, UNCATALOGUED);
    ASSERT_TRUE(device.has_value()) << device.error().message();
    // A newer file replaces the set; the old records must stay readable.
    api().set_added_models(std::make_shared<const AddedModels>(std::vector<ModelRecord>{}));
    // These reads go to a record of the replaced set, so they would touch freed memory if the
    // device held only a plain reference into it.
    EXPECT_EQ(device->device_spec().name, "Razer Added");
    EXPECT_EQ(device->device_spec().dpi->max_dpi, 1600);
    ASSERT_EQ(mice.size(), 1U);
    EXPECT_EQ(mice[0].spec->name, "Razer Added");
    // Reopening takes no context, only the entry, so it works with the record the entry carries
    // even though a search in the context would no longer find that model.
    Result<Device> reopened = open_mouse(mice[0]);
    ASSERT_TRUE(reopened.has_value()) << reopened.error().message();
    EXPECT_EQ(reopened->device_spec().name, "Razer Added");
}

}  // namespace
}  // namespace vexil
