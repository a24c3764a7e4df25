// The built-in catalogue of supported mice, the models added to it at run
// time, and the one lookup over both.
//
// One row per model in a fixed order: automatic selection tries the rows
// from the top, so the order is part of the data. Rows share their polling,
// zone and effect lists; every list below exists once.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vexil/hid.hpp"

namespace vexil {
namespace {

// The lower DPI bound and both idle limits are the same for every built-in row, so they have no
// column in the table. record() adds them only when the group itself is present; a row supplies
// just the DPI maximum and the stage count.
constexpr std::uint16_t MIN_DPI = 100;
constexpr std::uint16_t MIN_IDLE_SECONDS = 60;
constexpr std::uint16_t MAX_IDLE_SECONDS = 900;
constexpr int INTERFACE = 0;

// Every row with yes in the poll column gets this one list. It lives at namespace scope, so a view
// of it stays valid for the whole run.
constexpr std::array<std::uint16_t, 3> POLLING_RATES{125, 500, 1000};

// Each zone pairs a name, which find_zone() looks up, with the LED id. A new zone must also go
// into ALL_ZONES: the compile-time check further down rejects a row that uses an unlisted zone,
// and rejects two listed zones with the same LED id.
constexpr Zone ZONE_LOGO{"Logo", 0x04};
constexpr Zone ZONE_SCROLL{"Scroll", 0x01};
constexpr Zone ZONE_LEFT{"Left", 0x10};
constexpr Zone ZONE_RIGHT{"Right", 0x11};
// Zero is a real LED id here, so a zero id must not be read as "no zone". Whether a row has
// lighting depends on its zone list being empty, not on the ids in it.
constexpr Zone ZONE_MATRIX{"Matrix", 0x00};

// Every zone above, in the order the rows first use them.
constexpr std::array ALL_ZONES{ZONE_LOGO, ZONE_SCROLL, ZONE_LEFT, ZONE_RIGHT, ZONE_MATRIX};

// The array types and sizes are deduced from the initialisers, so adding a zone to a list needs no
// count to be changed. Changing a list changes every row that names it: a model that differs needs
// a list of its own, as LOGO_SCROLL_RIGHT is for the Naga Left-Handed Edition 2020.
constexpr std::array LOGO{ZONE_LOGO};
constexpr std::array LOGO_SCROLL{ZONE_LOGO, ZONE_SCROLL};
constexpr std::array LOGO_SCROLL_RIGHT{ZONE_LOGO, ZONE_SCROLL, ZONE_RIGHT};
constexpr std::array LOGO_SCROLL_LEFT_RIGHT{ZONE_LOGO, ZONE_SCROLL, ZONE_LEFT, ZONE_RIGHT};
constexpr std::array SCROLL_LEFT{ZONE_SCROLL, ZONE_LEFT};
constexpr std::array SCROLL{ZONE_SCROLL};
constexpr std::array MATRIX{ZONE_MATRIX};
// The empty list is what switches lighting off: record() tests zones.empty() and then leaves the
// whole lighting group out, including the lighting transaction id.
constexpr std::span<const Zone> NO_ZONES{};

using enum EffectKind;
// The effect lists below are subsets chosen per model. A row can only offer what its list holds,
// so the Basilisk V3 row with STATIC_SPECTRUM has no Off, while the Basilisk V3 35K row with
// OFF_STATIC_SPECTRUM does.
constexpr std::array ALL_EFFECTS{Off, Static, Spectrum, BreathRandom, BreathSingle, BreathDual, Reactive};
constexpr std::array OFF_STATIC_SPECTRUM{Off, Static, Spectrum};
constexpr std::array STATIC_SPECTRUM{Static, Spectrum};
constexpr std::array OFF_STATIC_BREATH{Off, Static, BreathSingle};
constexpr std::array STATIC_ONLY{Static};
// Goes together with NO_ZONES. record() looks only at the zones to decide on lighting, so an
// effect list beside NO_ZONES is dropped, while this empty list beside real zones would give a
// lighting group that offers no effects.
constexpr std::span<const EffectKind> NO_EFFECTS{};

// DPI column: the maximum DPI and stage count; NO_DPI when the group is absent.
struct Dpi {
    // Zero marks the group as absent, so a row that supports DPI must give a nonzero maximum. The
    // 16-bit type holds up to 65535; the highest row uses 45000, and a larger constant in the
    // braces would not compile.
    std::uint16_t max_dpi = 0;
    // Not consulted when deciding presence: only max_dpi is, so a stage count next to a zero
    // maximum is discarded.
    std::uint8_t max_stages = 0;
};
constexpr Dpi NO_DPI{};

// Idle, polling and battery columns: whether the group is present.
enum class Has : bool { no, yes };
using enum Has;

// Transaction-id column: one byte for every group and both reads, then the
// groups that differ, e.g. txn(0x3f).idle(0xff).
struct TransactionIds {
    // The order of these fields is fixed by txn(), which fills them by position. The DPI and
    // firmware ids have no setter below, so in every row they equal the byte given to txn().
    std::uint8_t dpi_id, idle_id, polling_id, lighting_id, battery_id, firmware_id, serial_id;

    // Each setter returns a changed copy, which is what lets calls be chained in a row. For
    // example, txn(0x3f).idle(0xff).battery(0x1f) ends with idle 0xff, battery 0x1f and the other
    // five ids still 0x3f.
    constexpr TransactionIds idle(std::uint8_t id) const { return with(&TransactionIds::idle_id, id); }
    constexpr TransactionIds polling(std::uint8_t id) const { return with(&TransactionIds::polling_id, id); }
    constexpr TransactionIds lighting(std::uint8_t id) const {
        return with(&TransactionIds::lighting_id, id);
    }
    constexpr TransactionIds battery(std::uint8_t id) const { return with(&TransactionIds::battery_id, id); }
    // Changes only the id for reading the serial number; the firmware id keeps the common byte.
    // The Naga X row, txn(0x1f).serial(0x08), therefore reads the serial with 0x08 and the
    // firmware with 0x1f.
    constexpr TransactionIds serial(std::uint8_t id) const { return with(&TransactionIds::serial_id, id); }

private:
    // The one place that writes an id after txn(). The pointer to member picks the field, and the
    // write goes to a copy, so the object the setter was called on stays as it was. If the same
    // setter is chained twice, the later value wins.
    constexpr TransactionIds with(std::uint8_t TransactionIds::*field, std::uint8_t id) const {
        TransactionIds copy = *this;
        copy.*field = id;
        return copy;
    }
};

// One value per field of TransactionIds. A field added to the struct needs a value added here too,
// because aggregate initialisation would otherwise quietly leave the last field at zero.
constexpr TransactionIds txn(std::uint8_t id) { return {id, id, id, id, id, id, id}; }

// A capability group present only when its column says so.
template <typename Caps>
constexpr std::optional<Caps> group(bool present, Caps caps) {
    // The caller builds caps before the flag is looked at, so an absent group is first filled and
    // then thrown away. A NO_DPI row, for instance, builds DpiCaps with a maximum of 0 and ends up
    // with an empty optional. Callers must test the optional rather than look for zero values
    // inside it.
    return present ? std::optional<Caps>{caps} : std::nullopt;
}

// One catalogue row, in the order of the columns above.
constexpr DeviceSpec record(std::string_view name, std::uint16_t product_id, Dpi dpi, Has idle, Has polling,
                            std::span<const Zone> zones, std::span<const EffectKind> effects, Has battery,
                            TransactionIds ids) {
    // Turns the columns into optional groups. The Orochi Chroma row, for example, gives DPI 100 to
    // 8200 with 1 stage, idle 60 to 900 seconds and the shared polling rates, all with id 0xff,
    // while NO_ZONES and no leave lighting and battery empty. Ids of absent groups vanish with the
    // group, but the firmware and serial ids are plain fields and are kept for every row.
    return DeviceSpec{
        .name = name,
        .vendor_id = RAZER_VENDOR_ID,
        .product_id = product_id,
        .interface = INTERFACE,
        .dpi = group(dpi.max_dpi != 0, DpiCaps{MIN_DPI, dpi.max_dpi, dpi.max_stages, ids.dpi_id}),
        .idle = group(idle == yes, IdleCaps{MIN_IDLE_SECONDS, MAX_IDLE_SECONDS, ids.idle_id}),
        .polling = group(polling == yes, PollingCaps{POLLING_RATES, ids.polling_id}),
        .lighting = group(!zones.empty(), LightingCaps{zones, effects, ids.lighting_id}),
        .battery = group(battery == yes, BatteryCaps{ids.battery_id}),
        .firmware_transaction_id = ids.firmware_id,
        .serial_transaction_id = ids.serial_id,
    };
}

// The same row with its lighting quirks.
constexpr DeviceSpec with_quirks(DeviceSpec spec, LightingQuirks quirks) {
    // The row must already have lighting, that is, at least one zone, because the optional is
    // dereferenced without a test. Only the quirks are replaced: the Naga Trinity row keeps 0x1f
    // as its lighting id and gains 0x3f for brightness.
    spec.lighting->quirks = quirks;
    return spec;
}

// The Naga Trinity answers brightness on its own transaction id and takes
// a static colour as a colour row.
constexpr LightingQuirks NAGA_TRINITY_LIGHTING{.brightness_transaction_id = 0x3f,
                                               .static_as_colour_row = true};

}  // namespace

// clang-format off
constexpr std::array<DeviceSpec, DEVICE_CATALOGUE_SIZE> DEVICE_CATALOGUE{{
//         name                                                  pid     dpi, stages idle poll zones                   effects              bat  transaction ids
    record("Razer Abyssus 1800",                                 0x0020, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Abyssus 2000",                                 0x005e, {2000, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Abyssus 2014",                                 0x0042, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Abyssus Elite (D.Va Edition)",                 0x006a, {7200, 1},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0xff).lighting(0x3f)),
    record("Razer Abyssus Essential",                            0x006b, {7200, 1},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0xff).lighting(0x3f)),
    record("Razer Abyssus V2",                                   0x005b, {5000, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Atheris (Receiver)",                           0x0062, {7200, 5},  yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f).idle(0xff)),
    record("Razer Basilisk",                                     0x0064, {16000, 1}, no,  yes, LOGO_SCROLL,            ALL_EFFECTS,         no,  txn(0x3f)),
    record("Razer Basilisk Essential",                           0x0065, {6400, 5},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0x3f)),
    record("Razer Basilisk Mobile (Receiver)",                   0x00d4, {18000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Basilisk Mobile (Wired)",                      0x00d3, {18000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Basilisk Ultimate (Receiver)",                 0x0088, {26000, 1}, yes, yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         yes, txn(0x1f).idle(0xff)),
    record("Razer Basilisk Ultimate (Wired)",                    0x0086, {26000, 1}, yes, yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         yes, txn(0x1f).idle(0xff)),
    record("Razer Basilisk V2",                                  0x0085, {26000, 1}, no,  yes, LOGO_SCROLL,            ALL_EFFECTS,         no,  txn(0x1f)),
    record("Razer Basilisk V3",                                  0x0099, {26000, 5}, no,  yes, LOGO_SCROLL,            STATIC_SPECTRUM,     no,  txn(0x1f)),
    record("Razer Basilisk V3 35K",                              0x00cb, {35000, 5}, no,  yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, no,  txn(0x1f)),
    record("Razer Basilisk V3 Pro 35K Phantom Green (Wired)",    0x00d6, {35000, 5}, yes, yes, SCROLL,                 OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Basilisk V3 Pro 35K Phantom Green (Wireless)", 0x00d7, {35000, 5}, yes, yes, SCROLL,                 OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Basilisk V3 Pro 35K (Wired)",                  0x00cc, {35000, 5}, yes, yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Basilisk V3 Pro 35K (Wireless)",               0x00cd, {35000, 5}, yes, yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Basilisk V3 Pro (Wired)",                      0x00aa, {30000, 5}, yes, yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Basilisk V3 Pro (Wireless)",                   0x00ab, {30000, 5}, yes, yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Basilisk V3 X HyperSpeed",                     0x00b9, {18000, 5}, yes, yes, SCROLL,                 ALL_EFFECTS,         yes, txn(0x1f)),
    record("Razer Basilisk X HyperSpeed",                        0x0083, {16000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Cobra",                                        0x00a3, {8500, 5},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0xff).lighting(0x1f)),
    record("Razer Cobra Pro (Wired)",                            0x00af, {30000, 5}, yes, yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Cobra Pro (Wireless)",                         0x00b0, {30000, 5}, yes, yes, LOGO_SCROLL,            OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer DeathAdder 1800",                              0x0038, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer DeathAdder 2000",                              0x004f, {2000, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer DeathAdder 2013",                              0x0037, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer DeathAdder 3500",                              0x0054, {3500, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer DeathAdder Chroma",                            0x0043, {10000, 1}, no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer DeathAdder Elite",                             0x005c, {16000, 5}, no,  yes, LOGO_SCROLL,            ALL_EFFECTS,         no,  txn(0x3f)),
    record("Razer DeathAdder Essential",                         0x006e, {6400, 5},  no,  yes, LOGO_SCROLL,            OFF_STATIC_BREATH,   no,  txn(0xff).lighting(0x3f)),
    record("Razer DeathAdder Essential (2021)",                  0x0098, {6400, 5},  no,  yes, LOGO_SCROLL,            OFF_STATIC_BREATH,   no,  txn(0xff).lighting(0x3f)),
    record("Razer DeathAdder Essential (White Edition)",         0x0071, {6400, 5},  no,  yes, LOGO_SCROLL,            OFF_STATIC_BREATH,   no,  txn(0xff).lighting(0x3f)),
    record("Razer DeathAdder V2",                                0x0084, {20000, 5}, no,  yes, LOGO_SCROLL,            ALL_EFFECTS,         no,  txn(0x3f)),
    record("Razer DeathAdder V2 Lite",                           0x00a1, {8500, 5},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0x1f)),
    record("Razer DeathAdder V2 Mini",                           0x008c, {8500, 5},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0x3f)),
    record("Razer DeathAdder V2 Pro (Wired)",                    0x007c, {20000, 5}, yes, yes, LOGO,                   ALL_EFFECTS,         yes, txn(0x3f).idle(0xff)),
    record("Razer DeathAdder V2 Pro (Wireless)",                 0x007d, {20000, 5}, yes, yes, LOGO,                   ALL_EFFECTS,         yes, txn(0x3f).idle(0xff)),
    record("Razer DeathAdder V2 X HyperSpeed",                   0x009c, {14000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V3",                                0x00b2, {30000, 5}, no,  no,  NO_ZONES,               NO_EFFECTS,          no,  txn(0x1f)),
    record("Razer DeathAdder V3 HyperSpeed (Wired)",             0x00c4, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V3 HyperSpeed (Wireless)",          0x00c5, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V3 Pro (Wired)",                    0x00b6, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V3 Pro (Wired, alt PID)",           0x00c2, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V3 Pro (Wireless)",                 0x00b7, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V3 Pro (Wireless, alt PID)",        0x00c3, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V4 Pro (Wired)",                    0x00be, {45000, 5}, yes, no,  NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer DeathAdder V4 Pro (Wireless)",                 0x00bf, {45000, 5}, yes, no,  NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Diamondback Chroma",                           0x004c, {16000, 1}, no,  no,  NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer HyperPolling Wireless Dongle",                 0x00b3, {30000, 5}, yes, no,  NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Imperator 2012",                               0x002f, {6400, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Lancehead Tournament Edition",                 0x0060, {16000, 5}, no,  yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         no,  txn(0x3f)),
    record("Razer Lancehead (Wired)",                            0x0059, {16000, 5}, yes, yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         yes, txn(0x3f).idle(0xff)),
    record("Razer Lancehead (Wireless)",                         0x005a, {16000, 5}, yes, yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         yes, txn(0x3f).idle(0xff)),
    record("Razer Lancehead Wireless 2018 (Receiver)",           0x006f, {16000, 5}, yes, yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         yes, txn(0x3f).idle(0xff).battery(0x1f)),
    record("Razer Lancehead Wireless 2018 (Wired)",              0x0070, {16000, 5}, yes, yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         yes, txn(0x3f).idle(0xff).battery(0x1f)),
    record("Razer Mamba 2012 (Wired)",                           0x0024, {6400, 1},  yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Mamba 2012 (Wireless)",                        0x0025, {6400, 1},  yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Mamba 2015 (Wired)",                           0x0044, {16000, 1}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Mamba 2015 (Wireless)",                        0x0045, {16000, 1}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Mamba Elite",                                  0x006c, {16000, 5}, no,  yes, LOGO_SCROLL_LEFT_RIGHT, ALL_EFFECTS,         no,  txn(0x1f).polling(0xff).serial(0xff)),
    record("Razer Mamba Tournament Edition",                     0x0046, {16000, 1}, no,  no,  NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Mamba Wireless 2018 (Receiver)",               0x0072, {16000, 1}, yes, yes, LOGO_SCROLL,            ALL_EFFECTS,         yes, txn(0x3f).idle(0xff)),
    record("Razer Mamba Wireless 2018 (Wired)",                  0x0073, {16000, 1}, yes, yes, LOGO_SCROLL,            ALL_EFFECTS,         yes, txn(0x3f).idle(0xff)),
    record("Razer Naga",                                         0x0015, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Naga 2012",                                    0x002e, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Naga 2014",                                    0x0040, {8200, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Naga Chroma",                                  0x0053, {16000, 1}, no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Naga Epic",                                    0x001f, NO_DPI,     yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Naga Epic Chroma",                             0x003e, {8200, 1},  yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Naga Epic Chroma Dock",                        0x003f, {8200, 1},  yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Naga Hex",                                     0x0041, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Naga Hex (Red)",                               0x0036, NO_DPI,     no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Naga Hex V2",                                  0x0050, {16000, 1}, no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0x3f)),
    record("Razer Naga Left-Handed Edition 2020",                0x008d, {16000, 1}, no,  yes, LOGO_SCROLL_RIGHT,      ALL_EFFECTS,         no,  txn(0x1f)),
    record("Razer Naga Pro (Wired)",                             0x008f, {20000, 5}, yes, yes, LOGO_SCROLL,            ALL_EFFECTS,         yes, txn(0x1f)),
    record("Razer Naga Pro (Wireless)",                          0x0090, {20000, 5}, yes, yes, LOGO_SCROLL,            ALL_EFFECTS,         yes, txn(0x1f)),
    with_quirks(
    record("Razer Naga Trinity",                                 0x0067, {16000, 1}, no,  yes, MATRIX,                 STATIC_ONLY,         no,  txn(0xff).lighting(0x1f)),
        NAGA_TRINITY_LIGHTING),
    record("Razer Naga V2 HyperSpeed (Receiver)",                0x00b4, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Naga V2 Pro (Wired)",                          0x00a7, {30000, 5}, yes, yes, LOGO,                   ALL_EFFECTS,         yes, txn(0x1f)),
    record("Razer Naga V2 Pro (Wireless)",                       0x00a8, {30000, 5}, yes, yes, LOGO,                   ALL_EFFECTS,         yes, txn(0x1f)),
    record("Razer Naga X",                                       0x0096, {18000, 5}, no,  yes, SCROLL_LEFT,            ALL_EFFECTS,         no,  txn(0x1f).serial(0x08)),
    record("Razer Orochi 2011",                                  0x0013, NO_DPI,     no,  no,  NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Orochi 2013",                                  0x0039, {6400, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Orochi Chroma",                                0x0048, {8200, 1},  yes, yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    // Orochi V2: idle takes 0x1f like the other groups; with 0xff the mouse times out (0x04).
    record("Razer Orochi V2 (Bluetooth)",                        0x0095, {18000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Orochi V2 (Receiver)",                         0x0094, {18000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Ouroboros 2012",                               0x0032, {8200, 1},  yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0xff)),
    record("Razer Pro Click Mini (Receiver)",                    0x009a, {12000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Pro Click (Receiver)",                         0x0077, {16000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f).idle(0xff)),
    record("Razer Pro Click V2 Vertical Edition (Wired)",        0x00c7, {30000, 5}, yes, yes, MATRIX,                 OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Pro Click V2 Vertical Edition (Wireless)",     0x00c8, {30000, 5}, yes, yes, MATRIX,                 OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Pro Click V2 (Wired)",                         0x00d0, {30000, 5}, yes, yes, MATRIX,                 OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Pro Click V2 (Wireless)",                      0x00d1, {30000, 5}, yes, yes, MATRIX,                 OFF_STATIC_SPECTRUM, yes, txn(0x1f)),
    record("Razer Pro Click (Wired)",                            0x0080, {16000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f).idle(0xff)),
    record("Razer Taipan",                                       0x0034, {8200, 1},  no,  yes, NO_ZONES,               NO_EFFECTS,          no,  txn(0xff)),
    record("Razer Viper",                                        0x0078, {20000, 5}, no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0xff).lighting(0x3f)),
    record("Razer Viper 8KHz",                                   0x0091, {20000, 5}, no,  no,  LOGO,                   ALL_EFFECTS,         no,  txn(0xff).lighting(0x1f)),
    record("Razer Viper Mini",                                   0x008a, {8500, 5},  no,  yes, LOGO,                   ALL_EFFECTS,         no,  txn(0xff).lighting(0x3f)),
    record("Razer Viper Mini SE (Wired)",                        0x009e, {30000, 5}, yes, no,  NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Viper Mini SE (Wireless)",                     0x009f, {30000, 5}, yes, no,  NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Viper Ultimate (Wired)",                       0x007a, {20000, 5}, yes, yes, LOGO,                   ALL_EFFECTS,         yes, txn(0xff).lighting(0x3f)),
    record("Razer Viper Ultimate (Wireless)",                    0x007b, {20000, 5}, yes, yes, LOGO,                   ALL_EFFECTS,         yes, txn(0xff).lighting(0x3f)),
    record("Razer Viper V2 Pro (Wired)",                         0x00a5, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Viper V2 Pro (Wireless)",                      0x00a6, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Viper V3 HyperSpeed",                          0x00b8, {30000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Viper V3 Pro (Wired)",                         0x00c0, {35000, 5}, yes, yes, NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
    record("Razer Viper V3 Pro (Wireless)",                      0x00c1, {35000, 5}, yes, no,  NO_ZONES,               NO_EFFECTS,          yes, txn(0x1f)),
}};
// clang-format on

// A short table leaves default rows at the end; catch that at compile time.
static_assert(std::ranges::none_of(DEVICE_CATALOGUE,
                                   [](const DeviceSpec& spec) { return spec.name.empty(); }));

// Scans from the top and returns the first match, so if two rows ever had the same ids the upper
// one would win and the lower one could not be reached this way. The result points into the
// constant table, so it stays valid for the whole run and must not be freed. Null means only that
// the model is not built in; find_model() goes on to the added ones.
const DeviceSpec* find_device_spec(std::uint16_t vendor_id, std::uint16_t product_id) noexcept {
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        // Both ids have to match, since a product id has meaning only within its vendor. record()
        // gives every row the same vendor id, so a query for another vendor runs through the whole
        // table and returns null.
        if (spec.vendor_id == vendor_id && spec.product_id == product_id) {
            return &spec;
        }
    }
    return nullptr;
}

// Finds a built-in row by its catalogue name, leaving the treatment of letter case to
// equal_ignoring_ascii_case. Wired and wireless variants are separate rows with separate names, so
// the caller has to give the suffix as well. No built-in name is empty, which the assertion above
// guarantees.
const DeviceSpec* find_device_spec_by_name(std::string_view name) noexcept {
    const auto found = std::ranges::find_if(
        DEVICE_CATALOGUE, [&](const DeviceSpec& spec) { return equal_ignoring_ascii_case(spec.name, name); });
    // The end iterator refers to no row and must not be dereferenced, so it is turned into null
    // first. Otherwise &*found converts the iterator into a plain pointer to the row itself, not
    // to a copy.
    return found == DEVICE_CATALOGUE.end() ? nullptr : &*found;
}

// Covers the zones of the built-in table only. Zones that come with added models are not merged
// in; they are reached through the lighting group of the model's own spec.
std::span<const Zone> catalogue_zones() noexcept { return ALL_ZONES; }

// Every zone a row uses is in ALL_ZONES, and no two share an LED id.
static_assert([] {
    // The lambda is called on the spot inside static_assert, so both checks run during compilation
    // and cost nothing at run time. Returning false stops the build.
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        // Rows made with NO_ZONES have no lighting group, and reading through the empty optional
        // would not be valid.
        if (!spec.lighting) continue;
        for (const Zone& zone : spec.lighting->zones) {
            if (std::ranges::find(ALL_ZONES, zone) == ALL_ZONES.end()) return false;
        }
    }
    // Compares each pair of zones once. Starting j at i + 1 keeps a zone from being compared with
    // itself, which would always look like a clash; with five zones this makes ten comparisons.
    for (std::size_t i = 0; i < ALL_ZONES.size(); ++i) {
        for (std::size_t j = i + 1; j < ALL_ZONES.size(); ++j) {
            if (ALL_ZONES[i].led_id == ALL_ZONES[j].led_id) return false;
        }
    }
    return true;
}());

// Gives a model added at run time the same DeviceSpec form as a built-in row, so later code need
// not tell them apart. The spec refers to data held by the record instead of owning it, so the
// record must outlive the spec and must not move in memory meanwhile. The AddedModels constructor
// arranges its steps around this.
DeviceSpec device_spec_of(const ModelRecord& record) noexcept {
    // DPI, idle and battery carry over as they are, present or absent. Polling and lighting start
    // out empty because their capability types differ from the record's and have to be built from
    // its parts below.
    DeviceSpec spec{
        .name = record.name,
        .vendor_id = record.vendor_id,
        .product_id = record.product_id,
        .interface = record.interface,
        .dpi = record.dpi,
        .idle = record.idle,
        .polling = std::nullopt,
        .lighting = std::nullopt,
        .battery = record.battery,
        .firmware_transaction_id = record.firmware_transaction_id,
        .serial_transaction_id = record.serial_transaction_id,
    };
    // Unlike a built-in row, which always gets the shared POLLING_RATES, an added model brings its
    // own list of rates.
    if (record.polling) spec.polling = PollingCaps{record.polling->rates_hz, record.polling->transaction_id};
    if (record.lighting) {
        // Quirks travel with the record here, so an added model needs no counterpart to
        // with_quirks(). A record without lighting skips this and leaves the group empty, just as
        // NO_ZONES does for a built-in row.
        spec.lighting = LightingCaps{record.lighting->zones, record.lighting->effects,
                                     record.lighting->transaction_id, record.lighting->quirks};
    }
    return spec;
}

// Keeps the records whose ids are new, in the order given, and then derives one spec from each.
// Given a new model X, X again, and a record with the ids of the built-in Razer Viper, only the
// first X is kept. Dropped records are skipped without an error. Names are not compared, so a
// record may share a name with another model as long as its ids differ.
AddedModels::AddedModels(std::vector<ModelRecord> records) {
    for (ModelRecord& record : records) {
        // Compares against the records kept so far, so of several entries with the same ids the
        // first one wins. The lambda refers to the current record and is used only before that
        // record is moved away.
        const auto same_ids = [&](const ModelRecord& kept) {
            return kept.vendor_id == record.vendor_id && kept.product_id == record.product_id;
        };
        // The built-in table is asked first, which means an added record can never replace or
        // shadow a built-in model's ids.
        if (find_device_spec(record.vendor_id, record.product_id) != nullptr ||
            std::ranges::any_of(records_, same_ids))
            continue;
        // Must stay the last use of record in the loop, since its contents now belong to records_.
        // The vector was taken by value, so moving out of it affects nothing but this
        // constructor's own copy.
        records_.push_back(std::move(record));
    }
    // Built only once records_ stops growing: the specs view its elements.
    specs_.reserve(records_.size());
    // The loop variable has to be a reference: a spec made from a copy would refer to data that is
    // gone after each pass. The specs end up in the same order as the records, which is the order
    // the lookups and all_models() follow.
    for (const ModelRecord& record : records_) specs_.push_back(device_spec_of(record));
}

// Looks up a model by ids across both sources. A built-in result is valid for the whole run, but
// an added one belongs to the added models held by the context and must not be used after they are
// gone. Null means neither source knows the ids.
const DeviceSpec* find_model(const HidContext& api, std::uint16_t vendor_id,
                             std::uint16_t product_id) noexcept {
    // The AddedModels constructor drops records whose ids are built in, so the two sources do not
    // overlap and this order cannot change which model is found. It only spares the second search.
    if (const DeviceSpec* built_in = find_device_spec(vendor_id, product_id)) return built_in;
    // A context may have no added models at all; this has to be tested before specs() is called
    // through it.
    if (!api.added_models()) return nullptr;
    const auto specs = api.added_models()->specs();
    const auto found = std::ranges::find_if(specs, [&](const DeviceSpec& spec) {
        return spec.vendor_id == vendor_id && spec.product_id == product_id;
    });
    return found == specs.end() ? nullptr : &*found;
}

// Here, unlike in find_model(), the order of the two searches decides the result. An added model
// with its own ids may carry the name of a built-in one; this function then returns the built-in
// row, and the added model can be reached only by its ids. Among added models with equal names,
// the first one is returned.
const DeviceSpec* find_model_by_name(const HidContext& api, std::string_view name) noexcept {
    if (const DeviceSpec* built_in = find_device_spec_by_name(name)) return built_in;
    if (!api.added_models()) return nullptr;
    const auto specs = api.added_models()->specs();
    const auto found = std::ranges::find_if(
        specs, [&](const DeviceSpec& spec) { return equal_ignoring_ascii_case(spec.name, name); });
    return found == specs.end() ? nullptr : &*found;
}

// Lists the built-in rows in table order, followed by the added models in the order they were
// kept. Since automatic selection depends on the order of the rows, added models come after all
// built-in ones. The vector holds plain pointers and owns no specs, so the pointers to added
// models last only as long as the context's added models do.
std::vector<const DeviceSpec*> all_models(const HidContext& api) {
    std::vector<const DeviceSpec*> models;
    // Zero stands both for a context without added models and for one whose list is empty. The
    // test on added further down therefore also ensures that added_models() is not dereferenced
    // when there is nothing behind it.
    const std::size_t added = api.added_models() ? api.added_models()->specs().size() : 0;
    // The final size is known, so one allocation is enough for both loops.
    models.reserve(DEVICE_CATALOGUE.size() + added);
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) models.push_back(&spec);
    if (added > 0) {
        for (const DeviceSpec& spec : api.added_models()->specs()) models.push_back(&spec);
    }
    return models;
}

// Decides by the address of spec, not by its contents. Callers must pass the object that a lookup
// or all_models() pointed to: a local copy of a built-in row lies outside the table and would
// count as added.
bool is_added_model(const DeviceSpec& spec) noexcept {
    // Built-in rows are the elements of one array; anything else was added.
    // std::less orders any two pointers, also those into different objects.
    const std::less<const DeviceSpec*> before;
    // The table covers the half-open range from data() to data() plus size(). The first row is not
    // before the start and the last row is before the end, so both give false; an address equal to
    // the end is already outside and gives true.
    return before(&spec, DEVICE_CATALOGUE.data()) ||
           !before(&spec, DEVICE_CATALOGUE.data() + DEVICE_CATALOGUE.size());
}

// Searches only the zones of the given model, not all known ones, so asking for the Scroll zone on
// a model whose list is LOGO returns null. The result points into the zone list behind lighting
// and is valid only as long as that list: for the whole run with a built-in row, and as long as
// its record with an added one.
const Zone* find_zone(const LightingCaps& lighting, std::string_view name) noexcept {
    for (const Zone& zone : lighting.zones) {
        if (equal_ignoring_ascii_case(zone.name, name)) {
            return &zone;
        }
    }
    return nullptr;
}

}  // namespace vexil
