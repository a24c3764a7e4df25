// Grouping enumerated entries into units and choosing the entry to open.
#include "collection.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <string>

namespace vexil {
namespace {

// Sorts the flat list of enumerated entries into units by building a text key for each entry and
// looking it up in a map, keeping one entry per unit to open. The resulting units can then be
// matched against ids and an interface, or logged. A unit points into the caller's entries instead
// of copying them, so that storage must outlive the units and stay in place.
constexpr std::uint16_t GENERIC_DESKTOP_PAGE = 0x0001;
constexpr std::uint16_t MOUSE_USAGE = 0x0002;

bool is_hex_digit(char c) noexcept {
    const char lower = ascii_lower(c);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'f');
}

// The key that makes entries one unit. A path names the unit; without one,
// the ids, interface and serial number do.
std::string unit_key(const HidDeviceEntry& entry) {
    // The differing prefixes keep a path key from ever equalling an ids key.
    if (!entry.path.empty()) return "path:" + unit_path(entry.path);
    std::string key =
        fmt::format("ids:{:04x}:{:04x}:{}:", entry.vendor_id, entry.product_id, entry.interface_number);
    if (entry.serial_number) {
        // The comma after each hex value keeps character boundaries distinct: L"AB" adds "41,42,".
        for (const wchar_t c : *entry.serial_number)
            key += fmt::format("{:x},", static_cast<std::uint32_t>(c));
    }
    return key;
}

}  // namespace

// Drops each collection mark and copies everything else unchanged, so "x&Col01#7" and "x&col02#7"
// both give "x#7", while "x&col012" stays whole.
std::string unit_path(std::string_view path) {
    static constexpr std::string_view MARK = "&col";
    std::string unit;
    unit.reserve(path.size());
    std::size_t i = 0;
    while (i < path.size()) {
        const std::string_view rest = path.substr(i);
        // "&colNN" with two hex digits, not followed by another: the
        // collection's number, which Windows puts inside the path.
        if (rest.size() >= MARK.size() + 2 && equal_ignoring_ascii_case(rest.substr(0, MARK.size()), MARK) &&
            is_hex_digit(rest[MARK.size()]) && is_hex_digit(rest[MARK.size() + 1]) &&
            (rest.size() == MARK.size() + 2 || !is_hex_digit(rest[MARK.size() + 2]))) {
            i += MARK.size() + 2;
            continue;
        }
        unit += path[i++];
    }
    return unit;
}

bool is_mouse_collection(const HidDeviceEntry& entry) noexcept {
    return entry.usage_page == GENERIC_DESKTOP_PAGE && entry.usage == MOUSE_USAGE;
}

int interface_of(const HidDeviceEntry& entry) noexcept { return std::max(entry.interface_number, 0); }

std::vector<UnitChoice> choose_units(std::span<const HidDeviceEntry> devices) {
    std::vector<UnitChoice> units;
    std::map<std::string, std::size_t> index_of;
    for (const HidDeviceEntry& entry : devices) {
        // A new key stores the index that the push_back below will fill; a known key keeps its old
        // one. Indexes stay valid when the vector grows.
        const auto [found, inserted] = index_of.try_emplace(unit_key(entry), units.size());
        if (inserted) units.push_back({&entry, 0});
        UnitChoice& unit = units[found->second];
        ++unit.collections;
        // Replaces the entry only until a mouse collection is held, so later ones just raise the
        // count.
        if (!is_mouse_collection(*unit.entry) && is_mouse_collection(entry)) unit.entry = &entry;
    }
    return units;
}

bool is_unit_of(std::span<const HidDeviceEntry> devices, const UnitChoice& unit, std::uint16_t vendor_id,
                std::uint16_t product_id, int interface) {
    const auto has_ids = [&](const HidDeviceEntry& e) {
        return e.vendor_id == vendor_id && e.product_id == product_id;
    };
    // Must come before the search below: once the unit's own entry matches, and it lies in
    // devices, find_if cannot return the end iterator that would be dereferenced.
    if (!has_ids(*unit.entry)) return false;
    if (interface < 0) interface = interface_of(*std::ranges::find_if(devices, has_ids));
    return interface_of(*unit.entry) == interface;
}

void log_collection_choice(const HidDeviceEntry& chosen, int collections) {
    if (collections < 2) return;
    // spdlog::get returns null when no logger has that name, and then nothing is logged.
    if (const auto log = spdlog::get(std::string(TRANSPORT_LOG_TARGET))) {
        log->debug("{:04x}:{:04x} interface {} lists {} collections; using usage page {:04x} usage {:04x}{}",
                   chosen.vendor_id, chosen.product_id, interface_of(chosen), collections, chosen.usage_page,
                   chosen.usage,
                   is_mouse_collection(chosen) ? "" : " (no mouse collection: the first listed)");
    }
}

}  // namespace vexil
