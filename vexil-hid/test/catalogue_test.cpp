// The device catalogue: table-wide invariants, the lookup, and spot checks
// of single records written out by hand, column by column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vexil/hid.hpp"

namespace vexil {
namespace {

using enum EffectKind;
using ZoneList = std::vector<std::pair<std::string_view, int>>;
using EffectList = std::vector<EffectKind>;

// Copies the zones into name and id pairs, keeping their order, so that lists compare by content
// wherever they are stored. Order counts: the same zones in another sequence are a different list,
// both in EXPECT_EQ and as a map key.
ZoneList zones_of(const LightingCaps& lighting) {
    ZoneList zones;
    for (const Zone& zone : lighting.zones) {
        zones.emplace_back(zone.name, zone.led_id);
    }
    return zones;
}

// An owning copy in table order, comparable with the hand-written lists and usable as a map key;
// like zones_of, it treats a reordered list as a different one.
EffectList effects_of(const LightingCaps& lighting) {
    return {lighting.effects.begin(), lighting.effects.end()};
}

// Widens the rates to int so they compare directly with a std::vector<int> literal.
std::vector<int> rates_of(const PollingCaps& polling) {
    return {polling.rates_hz.begin(), polling.rates_hz.end()};
}

// ---------------------------------------------------------------------------
// Invariants over the whole table

TEST(Catalogue, HoldsOneNamedRecordPerIdentity) {
    // The product id alone is not the key: vendor and product together form the identity that
    // find_device_spec looks up.
    std::set<std::pair<int, int>> identities;
    std::set<std::string_view> names;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        SCOPED_TRACE(spec.name);
        // emplace returns false in second when the pair is already in the set, so the failure is
        // reported on the later of two equal rows, named by the trace above.
        EXPECT_TRUE(identities.emplace(spec.vendor_id, spec.product_id).second) << "duplicate identity";
        EXPECT_TRUE(names.insert(spec.name).second) << "duplicate name";
        EXPECT_TRUE(spec.name.starts_with("Razer ")) << spec.name;
        EXPECT_EQ(spec.vendor_id, 0x1532);
        EXPECT_NE(spec.product_id, 0x0000);
        EXPECT_EQ(spec.interface, 0);
    }
    // The sets hold distinct values only, so a duplicate lowers the count as well as failing in
    // the loop. Adding or removing a record means changing both totals, and the positions in
    // RECORDS if rows move.
    EXPECT_EQ(identities.size(), 111U);
    EXPECT_EQ(names.size(), 111U);
}

// The groups are optional, so each block checks its limits only where the group is present. That a
// group is present at all is checked elsewhere, by MISSING_GROUPS for two of them and by RECORDS
// for single rows.
TEST(Catalogue, GroupLimitsStayInRange) {
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        SCOPED_TRACE(spec.name);
        if (spec.dpi) {
            EXPECT_EQ(spec.dpi->min_dpi, 100);
            EXPECT_GE(spec.dpi->max_dpi, 2000);
            EXPECT_LE(spec.dpi->max_dpi, 45000);
            // Only 1 and 5 pass, not the values between. The unary plus promotes the count to int,
            // so a byte-sized field is printed as a number rather than as a character.
            EXPECT_TRUE(spec.dpi->max_stages == 1 || spec.dpi->max_stages == 5) << +spec.dpi->max_stages;
        }
        if (spec.idle) {
            EXPECT_EQ(spec.idle->min_seconds, 60);
            EXPECT_EQ(spec.idle->max_seconds, 900);
        }
        if (spec.polling) {
            // The sequence is compared too, so the rates must be listed in ascending order.
            EXPECT_EQ(rates_of(*spec.polling), (std::vector<int>{125, 500, 1000}));
        }
        if (spec.lighting) {
            EXPECT_FALSE(spec.lighting->zones.empty());
            EXPECT_FALSE(spec.lighting->effects.empty());
            // Made anew for each record: an effect may recur across records but not within one
            // list.
            std::set<EffectKind> distinct;
            for (EffectKind effect : spec.lighting->effects) {
                // Checks the numeric value of the enumerator, so a row using an effect numbered
                // above 6 fails until this limit is raised.
                EXPECT_LE(static_cast<int>(effect), 6);
                EXPECT_TRUE(distinct.insert(effect).second) << "effect listed twice";
            }
        }
    }
}

// Gathers the ids of one record, from the firmware id and whichever groups it has, and checks each
// against three allowed values. The serial id is treated apart, because one record uses 0x08
// there.
TEST(Catalogue, TransactionIdsComeFromTheKnownSet) {
    const std::set<int> group_ids{0xff, 0x3f, 0x1f};
    int serial_08 = 0;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        SCOPED_TRACE(spec.name);
        // The firmware id is not optional, so the list is never empty; an absent group adds
        // nothing.
        std::vector<int> ids{spec.firmware_transaction_id};
        if (spec.dpi) ids.push_back(spec.dpi->transaction_id);
        if (spec.idle) ids.push_back(spec.idle->transaction_id);
        if (spec.polling) ids.push_back(spec.polling->transaction_id);
        if (spec.lighting) ids.push_back(spec.lighting->transaction_id);
        if (spec.battery) ids.push_back(spec.battery->transaction_id);
        for (int id : ids) {
            EXPECT_TRUE(group_ids.contains(id)) << id;
        }
        // 0x08 is accepted for the serial number only. It is not in group_ids, so a group or
        // firmware id of 0x08 still fails above.
        if (spec.serial_transaction_id == 0x08) {
            ++serial_08;
        } else {
            EXPECT_TRUE(group_ids.contains(spec.serial_transaction_id)) << +spec.serial_transaction_id;
        }
    }
    // Exactly one record may carry 0x08; in RECORDS it is the Razer Naga X. A second one fails
    // here although each row passes on its own.
    EXPECT_EQ(serial_08, 1);
}

// Equal lists are one list: a row never carries a private copy.
TEST(Catalogue, OnlyTheNagaTrinityHasLightingQuirks) {
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        // Product 0x0067 is skipped rather than checked; its quirks are compared in its own row of
        // RECORDS. Records without lighting have no quirks to compare.
        if (spec.lighting && spec.product_id != 0x0067) {
            EXPECT_EQ(spec.lighting->quirks, LightingQuirks{}) << spec.name;
        }
    }
}

// Compares addresses as well as contents. Each map goes from a list's contents to the set of data
// pointers seen with those contents, so a set of size one means that all records with equal lists
// point at the same array.
TEST(Catalogue, SharesItsListsBetweenRecords) {
    // Addresses alone are enough here, since GroupLimitsStayInRange already holds every polling
    // group to the same rates.
    std::set<const std::uint16_t*> rate_lists;
    std::map<ZoneList, std::set<const Zone*>> zone_lists;
    std::map<EffectList, std::set<const EffectKind*>> effect_lists;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        if (spec.polling) rate_lists.insert(spec.polling->rates_hz.data());
        if (spec.lighting) {
            // operator[] creates an empty set the first time some contents are seen; later records
            // with the same contents add their pointer to it.
            zone_lists[zones_of(*spec.lighting)].insert(spec.lighting->zones.data());
            effect_lists[effects_of(*spec.lighting)].insert(spec.lighting->effects.data());
        }
    }
    EXPECT_EQ(rate_lists.size(), 1U);

    // Seven distinct contents in all, together with the seven found below, leaves no room for an
    // unexpected list.
    EXPECT_EQ(zone_lists.size(), 7U);
    for (const ZoneList& expected : std::vector<ZoneList>{
             {{"Logo", 0x04}},
             {{"Logo", 0x04}, {"Scroll", 0x01}},
             {{"Logo", 0x04}, {"Scroll", 0x01}, {"Right", 0x11}},
             {{"Logo", 0x04}, {"Scroll", 0x01}, {"Left", 0x10}, {"Right", 0x11}},
             {{"Scroll", 0x01}, {"Left", 0x10}},
             {{"Scroll", 0x01}},
             {{"Matrix", 0x00}},
         }) {
        // Has to come before the operator[] below, which would insert an empty set for missing
        // contents. ASSERT ends the test at the first missing list; the message gives the first
        // zone and the length, such as "Logo x2".
        ASSERT_TRUE(zone_lists.contains(expected)) << expected.front().first << " x" << expected.size();
        EXPECT_EQ(zone_lists[expected].size(), 1U) << expected.front().first << " x" << expected.size();
    }
    // The same reasoning as for the zones: five distinct lists, each of the five below present,
    // each stored once.
    EXPECT_EQ(effect_lists.size(), 5U);
    for (const EffectList& expected : std::vector<EffectList>{
             {Off, Static, Spectrum, BreathRandom, BreathSingle, BreathDual, Reactive},
             {Off, Static, Spectrum},
             {Static, Spectrum},
             {Off, Static, BreathSingle},
             {Static},
         }) {
        ASSERT_TRUE(effect_lists.contains(expected)) << expected.size();
        EXPECT_EQ(effect_lists[expected].size(), 1U) << expected.size();
    }
}

// The records without a group, named in full: a row that gains or loses a
// group by mistake shows up here.
struct MissingGroup {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ between the entries.
    const char* label;
    // A plain function pointer, which the lambdas in MISSING_GROUPS convert to because they
    // capture nothing.
    bool (*has)(const DeviceSpec&);
    std::set<std::string_view> without;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const MissingGroup& group, std::ostream* os) { *os << group.label; }

class CatalogueMissingGroup : public testing::TestWithParam<MissingGroup> {};

// Builds the set of names whose group is absent and compares whole sets, so it fails both when a
// listed record gains the group and when an unlisted one loses it.
TEST_P(CatalogueMissingGroup, IsMissingExactlyFromTheseRecords) {
    std::set<std::string_view> without;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        if (!GetParam().has(spec)) without.insert(spec.name);
    }
    EXPECT_EQ(without, GetParam().without);
}

// The names must match the catalogue exactly. Each one also has a row in RECORDS, with NO_DPI or a
// polling id of NONE, so a group added to one of these records has to be changed in both places.
const MissingGroup MISSING_GROUPS[] = {
    {"Dpi",
     [](const DeviceSpec& s) { return s.dpi.has_value(); },
     {"Razer Abyssus 1800", "Razer Abyssus 2014", "Razer DeathAdder 1800", "Razer DeathAdder 2013",
      "Razer Naga", "Razer Naga 2012", "Razer Naga Epic", "Razer Naga Hex", "Razer Naga Hex (Red)",
      "Razer Orochi 2011"}},
    {"Polling",
     [](const DeviceSpec& s) { return s.polling.has_value(); },
     {"Razer DeathAdder V3", "Razer DeathAdder V4 Pro (Wired)", "Razer DeathAdder V4 Pro (Wireless)",
      "Razer Diamondback Chroma", "Razer HyperPolling Wireless Dongle", "Razer Mamba Tournament Edition",
      "Razer Orochi 2011", "Razer Viper 8KHz", "Razer Viper Mini SE (Wired)",
      "Razer Viper Mini SE (Wireless)", "Razer Viper V3 Pro (Wireless)"}},
};

// The lambda supplies the name suffix, so the cases end in /Dpi and /Polling instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueMissingGroup, testing::ValuesIn(MISSING_GROUPS),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Lookup

TEST(FindDeviceSpec, FindsEveryRecordByItsOwnIdentity) {
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        // Compares pointers: the lookup must return the catalogue's own element, not an equal
        // copy. Two rows with one identity would also fail, since a single lookup cannot return
        // both addresses.
        EXPECT_EQ(find_device_spec(spec.vendor_id, spec.product_id), &spec) << spec.name;
    }
}

TEST(FindDeviceSpec, FindsCobra) {
    // The identity is written out here rather than taken from the table, so this also catches a
    // wrong id in the record, which the loop above cannot see.
    const DeviceSpec* spec = find_device_spec(0x1532, 0x00a3);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->name, "Razer Cobra");
}

struct Unknown {
    const char* label;
    std::uint16_t vendor_id;
    std::uint16_t product_id;
};

void PrintTo(const Unknown& unknown, std::ostream* os) { *os << unknown.label; }

class FindDeviceSpecUnknown : public testing::TestWithParam<Unknown> {};

// An unknown identity is an ordinary result, reported as a null pointer, so callers must test for
// it.
TEST_P(FindDeviceSpecUnknown, FindsNothing) {
    EXPECT_EQ(find_device_spec(GetParam().vendor_id, GetParam().product_id), nullptr);
}

// Near misses around real identities. 0x0066 is next to the catalogued 0x0067, and 0x00a3 is the
// Razer Cobra, so pairing it with another vendor or swapping the two ids shows that both halves
// are compared, each in its own place.
const Unknown UNKNOWN_IDENTITIES[] = {
    {"ProductZero", 0x1532, 0x0000},         {"ProductFfff", 0x1532, 0xffff},
    {"UncataloguedProduct", 0x1532, 0x0066}, {"OtherVendorCataloguedProduct", 0x046d, 0x00a3},
    {"VendorZero", 0x0000, 0x00a3},          {"VendorAndProductSwapped", 0x00a3, 0x1532},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, FindDeviceSpecUnknown, testing::ValuesIn(UNKNOWN_IDENTITIES),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Spot checks: one record each, every column written out by hand.

struct Dpi {
    // The minimum has no field, because MatchesItsRow expects 100 for every record that has this
    // group.
    int max_dpi;
    int max_stages;
    int id;
};
struct Lights {
    ZoneList zones;
    EffectList effects;
    int id;
    // Defaulted so that rows can leave it out, which then demands default quirks. The Razer Naga
    // Trinity row sets it: its brightness id is 0x3f while its lighting id is 0x1f.
    LightingQuirks quirks{};
};
using Id = std::optional<int>;  // a group's transaction id; nullopt: group absent
constexpr Id NONE = std::nullopt;
constexpr std::optional<Dpi> NO_DPI = std::nullopt;
const std::optional<Lights> NO_LIGHTS = std::nullopt;

// The rows of RECORDS fill these fields by position, so the order here must match the column
// comment there. Idle, polling and battery share one type, and swapping two of them would still
// compile.
struct Record {
    std::string_view name;
    // An index, not a key: inserting a catalogue row raises the position of every later one by
    // one. The last row listed is at 110, which fits the total of 111.
    std::size_t position;  // row in the table, from 0
    int product_id;
    std::optional<Dpi> dpi;
    Id idle;
    Id polling;
    std::optional<Lights> lighting;
    Id battery;
    int firmware_id;
    int serial_id;
};

void PrintTo(const Record& record, std::ostream* os) { *os << record.name; }

class CatalogueRecord : public testing::TestWithParam<Record> {};

// Finds the row by position and then compares it column by column. For each optional group,
// presence is asserted first and the contents are compared only if the group is expected.
TEST_P(CatalogueRecord, MatchesItsRow) {
    const Record& expected = GetParam();
    // at() throws for a position past the end, so a shortened table gives a failing test instead
    // of a read out of bounds.
    const DeviceSpec& spec = DEVICE_CATALOGUE.at(expected.position);
    EXPECT_EQ(spec.name, expected.name);
    EXPECT_EQ(spec.vendor_id, 0x1532);
    EXPECT_EQ(spec.product_id, expected.product_id);
    EXPECT_EQ(spec.interface, 0);

    // Must be an ASSERT: the block below dereferences spec.dpi after testing only expected.dpi.
    // The same holds for the other groups.
    ASSERT_EQ(spec.dpi.has_value(), expected.dpi.has_value());
    if (expected.dpi) {
        EXPECT_EQ(spec.dpi->min_dpi, 100);
        EXPECT_EQ(spec.dpi->max_dpi, expected.dpi->max_dpi);
        EXPECT_EQ(spec.dpi->max_stages, expected.dpi->max_stages);
        EXPECT_EQ(spec.dpi->transaction_id, expected.dpi->id);
    }
    ASSERT_EQ(spec.idle.has_value(), expected.idle.has_value());
    if (expected.idle) {
        EXPECT_EQ(spec.idle->min_seconds, 60);
        EXPECT_EQ(spec.idle->max_seconds, 900);
        EXPECT_EQ(spec.idle->transaction_id, *expected.idle);
    }
    ASSERT_EQ(spec.polling.has_value(), expected.polling.has_value());
    if (expected.polling) {
        // The rates and, above, the idle limits are the same for every record that has the group,
        // so the rows carry only the transaction id.
        EXPECT_EQ(rates_of(*spec.polling), (std::vector<int>{125, 500, 1000}));
        EXPECT_EQ(spec.polling->transaction_id, *expected.polling);
    }
    ASSERT_EQ(spec.lighting.has_value(), expected.lighting.has_value());
    if (expected.lighting) {
        EXPECT_EQ(zones_of(*spec.lighting), expected.lighting->zones);
        // Order matters here too: a row with the right effects in another sequence fails.
        EXPECT_EQ(effects_of(*spec.lighting), expected.lighting->effects);
        EXPECT_EQ(spec.lighting->transaction_id, expected.lighting->id);
        EXPECT_EQ(spec.lighting->quirks, expected.lighting->quirks);
    }
    ASSERT_EQ(spec.battery.has_value(), expected.battery.has_value());
    if (expected.battery) {
        EXPECT_EQ(spec.battery->transaction_id, *expected.battery);
    }
    // Every record has these two ids, so they are compared without a presence check.
    EXPECT_EQ(spec.firmware_transaction_id, expected.firmware_id);
    EXPECT_EQ(spec.serial_transaction_id, expected.serial_id);
}

// Must follow the catalogue's own order, since the lists are compared element by element.
const EffectList ALL{Off, Static, Spectrum, BreathRandom, BreathSingle, BreathDual, Reactive};
const EffectList OFF_STATIC_SPECTRUM{Off, Static, Spectrum};
const ZoneList LOGO{{"Logo", 0x04}};
const ZoneList LOGO_SCROLL{{"Logo", 0x04}, {"Scroll", 0x01}};
const ZoneList LOGO_SCROLL_LEFT_RIGHT{{"Logo", 0x04}, {"Scroll", 0x01}, {"Left", 0x10}, {"Right", 0x11}};

// clang-format off
const Record RECORDS[] = {
    // name, position, pid, dpi {max, stages, id}, idle, polling, lighting, battery, firmware, serial
    {"Razer Abyssus 1800", 0, 0x0020, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Abyssus 2014", 2, 0x0042, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Abyssus Essential", 4, 0x006b, Dpi{7200, 1, 0xff}, NONE, 0xff, Lights{LOGO, ALL, 0x3f}, NONE, 0xff, 0xff},
    {"Razer Atheris (Receiver)", 6, 0x0062, Dpi{7200, 5, 0x1f}, 0xff, 0x1f, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Basilisk", 7, 0x0064, Dpi{16000, 1, 0x3f}, NONE, 0x3f, Lights{LOGO_SCROLL, ALL, 0x3f}, NONE, 0x3f, 0x3f},
    {"Razer Basilisk Ultimate (Receiver)", 11, 0x0088, Dpi{26000, 1, 0x1f}, 0xff, 0x1f, Lights{LOGO_SCROLL_LEFT_RIGHT, ALL, 0x1f}, 0x1f, 0x1f, 0x1f},
    {"Razer Basilisk V2", 13, 0x0085, Dpi{26000, 1, 0x1f}, NONE, 0x1f, Lights{LOGO_SCROLL, ALL, 0x1f}, NONE, 0x1f, 0x1f},
    {"Razer Basilisk V3", 14, 0x0099, Dpi{26000, 5, 0x1f}, NONE, 0x1f, Lights{LOGO_SCROLL, {Static, Spectrum}, 0x1f}, NONE, 0x1f, 0x1f},
    {"Razer Basilisk V3 35K", 15, 0x00cb, Dpi{35000, 5, 0x1f}, NONE, 0x1f, Lights{LOGO_SCROLL, OFF_STATIC_SPECTRUM, 0x1f}, NONE, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro 35K Phantom Green (Wired)", 16, 0x00d6, Dpi{35000, 5, 0x1f}, 0x1f, 0x1f, Lights{{{"Scroll", 0x01}}, OFF_STATIC_SPECTRUM, 0x1f}, 0x1f, 0x1f, 0x1f},
    {"Razer Basilisk X HyperSpeed", 23, 0x0083, Dpi{16000, 5, 0xff}, 0xff, 0xff, NO_LIGHTS, 0xff, 0xff, 0xff},
    {"Razer Cobra", 24, 0x00a3, Dpi{8500, 5, 0xff}, NONE, 0xff, Lights{LOGO, ALL, 0x1f}, NONE, 0xff, 0xff},
    {"Razer DeathAdder 1800", 27, 0x0038, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer DeathAdder 2013", 29, 0x0037, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer DeathAdder Essential", 33, 0x006e, Dpi{6400, 5, 0xff}, NONE, 0xff, Lights{LOGO_SCROLL, {Off, Static, BreathSingle}, 0x3f}, NONE, 0xff, 0xff},
    {"Razer DeathAdder V2 Lite", 37, 0x00a1, Dpi{8500, 5, 0x1f}, NONE, 0x1f, Lights{LOGO, ALL, 0x1f}, NONE, 0x1f, 0x1f},
    {"Razer DeathAdder V2 Pro (Wireless)", 40, 0x007d, Dpi{20000, 5, 0x3f}, 0xff, 0x3f, Lights{LOGO, ALL, 0x3f}, 0x3f, 0x3f, 0x3f},
    {"Razer DeathAdder V3", 42, 0x00b2, Dpi{30000, 5, 0x1f}, NONE, NONE, NO_LIGHTS, NONE, 0x1f, 0x1f},
    {"Razer DeathAdder V4 Pro (Wired)", 49, 0x00be, Dpi{45000, 5, 0x1f}, 0x1f, NONE, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer DeathAdder V4 Pro (Wireless)", 50, 0x00bf, Dpi{45000, 5, 0x1f}, 0x1f, NONE, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Diamondback Chroma", 51, 0x004c, Dpi{16000, 1, 0xff}, NONE, NONE, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer HyperPolling Wireless Dongle", 52, 0x00b3, Dpi{30000, 5, 0x1f}, 0x1f, NONE, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Lancehead Wireless 2018 (Receiver)", 57, 0x006f, Dpi{16000, 5, 0x3f}, 0xff, 0x3f, Lights{LOGO_SCROLL_LEFT_RIGHT, ALL, 0x3f}, 0x1f, 0x3f, 0x3f},
    {"Razer Lancehead Wireless 2018 (Wired)", 58, 0x0070, Dpi{16000, 5, 0x3f}, 0xff, 0x3f, Lights{LOGO_SCROLL_LEFT_RIGHT, ALL, 0x3f}, 0x1f, 0x3f, 0x3f},
    {"Razer Mamba 2012 (Wired)", 59, 0x0024, Dpi{6400, 1, 0xff}, 0xff, 0xff, NO_LIGHTS, 0xff, 0xff, 0xff},
    {"Razer Mamba Elite", 63, 0x006c, Dpi{16000, 5, 0x1f}, NONE, 0xff, Lights{LOGO_SCROLL_LEFT_RIGHT, ALL, 0x1f}, NONE, 0x1f, 0xff},
    {"Razer Mamba Tournament Edition", 64, 0x0046, Dpi{16000, 1, 0xff}, NONE, NONE, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Mamba Wireless 2018 (Wired)", 66, 0x0073, Dpi{16000, 1, 0x3f}, 0xff, 0x3f, Lights{LOGO_SCROLL, ALL, 0x3f}, 0x3f, 0x3f, 0x3f},
    {"Razer Naga", 67, 0x0015, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Naga 2012", 68, 0x002e, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Naga Epic", 71, 0x001f, NO_DPI, 0xff, 0xff, NO_LIGHTS, 0xff, 0xff, 0xff},
    {"Razer Naga Hex", 74, 0x0041, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Naga Hex (Red)", 75, 0x0036, NO_DPI, NONE, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Naga Hex V2", 76, 0x0050, Dpi{16000, 1, 0x3f}, NONE, 0x3f, NO_LIGHTS, NONE, 0x3f, 0x3f},
    {"Razer Naga Left-Handed Edition 2020", 77, 0x008d, Dpi{16000, 1, 0x1f}, NONE, 0x1f, Lights{{{"Logo", 0x04}, {"Scroll", 0x01}, {"Right", 0x11}}, ALL, 0x1f}, NONE, 0x1f, 0x1f},
    {"Razer Naga Trinity", 80, 0x0067, Dpi{16000, 1, 0xff}, NONE, 0xff, Lights{{{"Matrix", 0x00}}, {Static}, 0x1f, {.brightness_transaction_id = 0x3f, .static_as_colour_row = true}}, NONE, 0xff, 0xff},
    {"Razer Naga X", 84, 0x0096, Dpi{18000, 5, 0x1f}, NONE, 0x1f, Lights{{{"Scroll", 0x01}, {"Left", 0x10}}, ALL, 0x1f}, NONE, 0x1f, 0x08},
    {"Razer Orochi 2011", 85, 0x0013, NO_DPI, NONE, NONE, NO_LIGHTS, NONE, 0xff, 0xff},
    {"Razer Orochi Chroma", 87, 0x0048, Dpi{8200, 1, 0xff}, 0xff, 0xff, NO_LIGHTS, NONE, 0xff, 0xff},
    // Every group on 0x1f, idle included: the mouse times out idle requests carrying 0xff.
    {"Razer Orochi V2 (Bluetooth)", 88, 0x0095, Dpi{18000, 5, 0x1f}, 0x1f, 0x1f, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Orochi V2 (Receiver)", 89, 0x0094, Dpi{18000, 5, 0x1f}, 0x1f, 0x1f, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Pro Click V2 (Wireless)", 96, 0x00d1, Dpi{30000, 5, 0x1f}, 0x1f, 0x1f, Lights{{{"Matrix", 0x00}}, OFF_STATIC_SPECTRUM, 0x1f}, 0x1f, 0x1f, 0x1f},
    {"Razer Viper", 99, 0x0078, Dpi{20000, 5, 0xff}, NONE, 0xff, Lights{LOGO, ALL, 0x3f}, NONE, 0xff, 0xff},
    {"Razer Viper 8KHz", 100, 0x0091, Dpi{20000, 5, 0xff}, NONE, NONE, Lights{LOGO, ALL, 0x1f}, NONE, 0xff, 0xff},
    {"Razer Viper Mini SE (Wired)", 102, 0x009e, Dpi{30000, 5, 0x1f}, 0x1f, NONE, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Viper Mini SE (Wireless)", 103, 0x009f, Dpi{30000, 5, 0x1f}, 0x1f, NONE, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Viper V2 Pro (Wired)", 106, 0x00a5, Dpi{30000, 5, 0x1f}, 0x1f, 0x1f, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
    {"Razer Viper V3 Pro (Wireless)", 110, 0x00c1, Dpi{35000, 5, 0x1f}, 0x1f, NONE, NO_LIGHTS, 0x1f, 0x1f, 0x1f},
};
// clang-format on

std::string test_name(std::string_view model) {
    std::string name;
    // Drops the first word, so "Razer Naga Hex (Red)" becomes "NagaHexRed". Without a space, find
    // returns npos, npos + 1 wraps to 0 and the whole name is kept.
    for (char c : model.substr(model.find(' ') + 1)) {
        // GoogleTest rejects spaces and brackets in test names. The cast matters because isalnum
        // is undefined for negative values, which a plain char can hold.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

// The shortened names must stay distinct, as GoogleTest refuses duplicates; two models differing
// only in punctuation or spacing would collide.
INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueRecord, testing::ValuesIn(RECORDS),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
}  // namespace vexil
