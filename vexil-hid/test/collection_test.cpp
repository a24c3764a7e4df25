// Which enumerated entries are one mouse: the collection part of a path,
// and the entry each unit opens.
#include "collection.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vexil/hid.hpp"

namespace vexil {
namespace {

struct UnitPathCase {
    const char* label;
    std::string path;
    std::string unit;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type; without it a failing case would print as raw bytes.
void PrintTo(const UnitPathCase& c, std::ostream* os) { *os << c.label; }

class UnitPath : public testing::TestWithParam<UnitPathCase> {};

TEST_P(UnitPath, RemovesOnlyTheCollectionPart) { EXPECT_EQ(unit_path(GetParam().path), GetParam().unit); }

// The part goes only as an ampersand, "col" in either case and exactly two hex digits: "&COL0A" is
// cut, while "&col1", "&col012" and "#col01" stay. The rest keeps its letter case, and a path
// without the part comes back unchanged.
const UnitPathCase UNIT_PATHS[] = {
    {"WindowsCollectionInTheMiddle", R"(\\?\hid#vid_1532&pid_0085&mi_00&col01#7&2a1b&0&0000#{4d1e55b2})",
     R"(\\?\hid#vid_1532&pid_0085&mi_00#7&2a1b&0&0000#{4d1e55b2})"},
    {"UpperCase", R"(\\?\HID#VID_1532&PID_0085&MI_00&COL0A#7&2A1B&0&0000#{4D1E55B2})",
     R"(\\?\HID#VID_1532&PID_0085&MI_00#7&2A1B&0&0000#{4D1E55B2})"},
    {"MixedCaseAtTheEnd", "/dev/sim&Col02", "/dev/sim"},
    {"Hidraw", "/dev/hidraw3", "/dev/hidraw3"},
    {"OneDigitIsNoCollection", "x&col1#y", "x&col1#y"},
    {"ThreeDigitsAreNoCollection", "x&col012#y", "x&col012#y"},
    {"NotAfterAnAmpersand", "x#col01#y", "x#col01#y"},
    {"Empty", "", ""},
};

// The label becomes part of the test's name, so each must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Collection, UnitPath, testing::ValuesIn(UNIT_PATHS),
                         [](const auto& info) { return std::string(info.param.label); });

HidDeviceEntry entry(std::string path, std::uint16_t usage_page, std::uint16_t usage, int interface = 0) {
    return {.vendor_id = RAZER_VENDOR_ID,
            .product_id = 0x0085,
            .interface_number = interface,
            .usage_page = usage_page,
            .usage = usage,
            .path = std::move(path),
            .serial_number = std::nullopt,
            .product = {}};
}

struct UnitsCase {
    const char* label;
    std::vector<HidDeviceEntry> devices;
    std::vector<std::size_t> chosen;  // indexes into devices, one per unit
    std::vector<int> collections;
};

void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.label; }

class Units : public testing::TestWithParam<UnitsCase> {};

TEST_P(Units, OneChoicePerUnit) {
    const UnitsCase& c = GetParam();
    const std::vector<UnitChoice> units = choose_units(c.devices);
    std::vector<std::size_t> chosen;
    std::vector<int> collections;
    for (const UnitChoice& unit : units) {
        // The choice points into the vector passed in, so subtracting its start gives the index.
        // This holds only while choose_units refers to the caller's entries and not to copies.
        chosen.push_back(static_cast<std::size_t>(unit.entry - c.devices.data()));
        collections.push_back(unit.collections);
    }
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(collections, c.collections);
}

// With the collection part removed, "a&col01#1" and "a&col02#1" both become "a#1", so four entries
// make two units of 2 collections, opened at indexes 1 and 3, the ones with page 1 usage 2. Empty
// paths can't tell units apart, so the interface number does: entries 0 and 1 form one unit, entry
// 2 another.
const UnitsCase UNITS[] = {
    // hidraw lists one node once per top-level usage, with one path.
    {"HidrawNodeListedPerUsage", {entry("/dev/hidraw1", 0x000c, 1), entry("/dev/hidraw1", 1, 2)}, {1}, {2}},
    {"WindowsCollectionsOfTwoUnits",
     {entry("a&col01#1", 1, 6), entry("a&col02#1", 1, 2), entry("a&col01#2", 1, 6), entry("a&col02#2", 1, 2)},
     {1, 3},
     {2, 2}},
    {"NoMouseCollectionTakesTheFirst", {entry("a&col01", 0xff00, 1), entry("a&col02", 0x000c, 1)}, {0}, {2}},
    {"EntriesWithoutPathPerInterface",
     {entry("", 1, 6, 0), entry("", 1, 2, 0), entry("", 1, 2, 1)},
     {1, 2},
     {2, 1}},
    {"Nothing", {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Collection, Units, testing::ValuesIn(UNITS),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vexil
