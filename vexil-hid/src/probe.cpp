// The probe of a device no record holds: which of the library's reads it
// answers, under which transaction id, and the record those answers support.
//
// Every request goes through a getter of this library with a candidate
// record, so the probe can send nothing a catalogued mouse is not already
// sent. It never calls a setter.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "collection.hpp"
#include "exchange_timing.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using Clock = std::chrono::steady_clock;

// The most exchanges one getter the probe calls makes (get_battery's three).
constexpr int MAX_EXCHANGES_PER_READ = 3;
// The longest one exchange can take: the transport gives up at its deadline.
constexpr auto LONGEST_EXCHANGE = exchange_timing::REREAD_DEADLINE;

constexpr std::array<std::uint16_t, 3> USUAL_POLLING_RATES{125, 500, 1000};
// A probed record offers the Static effect alone: nothing can be read to
// tell which others a mouse takes.
constexpr std::array PROBED_EFFECTS{EffectKind::Static};

// The transaction ids the catalogue uses for one group, the most common
// first (a tie: the lower id first).
template <typename IdOf>
std::vector<std::uint8_t> catalogue_ids(IdOf id_of) {
    std::map<std::uint8_t, int> counts;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        if (const std::optional<std::uint8_t> id = id_of(spec)) ++counts[*id];
    }
    std::vector<std::pair<std::uint8_t, int>> sorted(counts.begin(), counts.end());
    std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::uint8_t> ids;
    for (const auto& [id, count] : sorted) ids.push_back(id);
    return ids;
}

// `first`, then the group's catalogue ids without it.
std::vector<std::uint8_t> ids_to_try(std::uint8_t first, std::vector<std::uint8_t> group_ids) {
    std::erase(group_ids, first);
    group_ids.insert(group_ids.begin(), first);
    return group_ids;
}

// `first`, then the ids the catalogue uses for the group `caps` names.
template <typename Caps>
std::vector<std::uint8_t> group_ids(std::uint8_t first, std::optional<Caps> DeviceSpec::*caps) {
    return ids_to_try(first, catalogue_ids([caps](const DeviceSpec& s) -> std::optional<std::uint8_t> {
                          if (!(s.*caps)) return std::nullopt;
                          return (s.*caps)->transaction_id;
                      }));
}

// The usual idle range: the widest any record gives.
IdleCaps usual_idle_range() {
    IdleCaps range{UINT16_MAX, 0, 0};
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        if (!spec.idle) continue;
        range.min_seconds = std::min(range.min_seconds, spec.idle->min_seconds);
        range.max_seconds = std::max(range.max_seconds, spec.idle->max_seconds);
    }
    return range;
}

bool plausible_dpi(std::uint16_t dpi) { return dpi >= PROBE_DPI_MIN && dpi <= PROBE_DPI_MAX; }

bool plausible_stages(const DpiStages& stages) {
    return !stages.stages.empty() && stages.active >= 1 && stages.active <= stages.stages.size() &&
           std::ranges::all_of(stages.stages,
                               [](const DpiPair& s) { return plausible_dpi(s.x) && plausible_dpi(s.y); });
}

std::string percent_text(std::uint8_t percent) { return fmt::format("{} %", percent); }

// One probe of one opened interface: the candidate record the getters read
// through, what answered, and what the probe has spent.
class Prober {
public:
    Prober(DeviceSpec& candidate, Device& device, const ProbeOptions& options, Clock::time_point started,
           int spent_before)
        : candidate_(candidate),
          device_(device),
          options_(options),
          started_(started),
          spent_before_(spent_before) {}

    // The first of `ids` under which `read` (after `use` set the id in the
    // candidate) returns a value `plausible` accepts, with that value. A
    // read that runs to the transport's deadline ends the search: the
    // device is busy or asleep, and another id would wait as long.
    template <typename Use, typename Read, typename Plausible>
    auto first_answer(const std::vector<std::uint8_t>& ids, Use use, Read read, Plausible plausible)
        -> std::optional<std::pair<std::uint8_t, typename std::invoke_result_t<Read>::value_type>> {
        for (const std::uint8_t id : ids) {
            use(id);
            auto value = timed(read);
            if (value && plausible(*value)) return std::pair{id, std::move(*value)};
            if (group_ended_) break;
        }
        return std::nullopt;
    }

    // Runs one getter, unless the budget cannot cover its worst case; notes
    // whether it ran to the deadline.
    template <typename Read>
    auto timed(Read read) -> std::invoke_result_t<Read> {
        if (!can_afford()) {
            cut_short_ = true;
            group_ended_ = true;
            return std::unexpected(DeviceError::command_timeout());
        }
        const Clock::time_point start = options_.now();
        auto value = read();
        const bool to_deadline = options_.now() - start >= LONGEST_EXCHANGE;
        if (to_deadline || (!value && value.error().past_deadline())) group_ended_ = true;
        return value;
    }

    // Starts a group: the previous one's deadline does not end it.
    void next_group() { group_ended_ = false; }
    [[nodiscard]] bool group_ended() const { return group_ended_; }
    [[nodiscard]] bool cut_short() const { return cut_short_; }
    [[nodiscard]] int spent() const { return spent_before_ + device_.transport().exchanges(); }

    void answered(ProbeGroup group, std::uint8_t id, std::string value) {
        answers_.push_back({group, id, std::move(value)});
    }
    [[nodiscard]] std::vector<ProbeAnswer>& answers() { return answers_; }

    DeviceSpec& candidate() { return candidate_; }
    Device& device() { return device_; }

private:
    [[nodiscard]] bool can_afford() const {
        if (spent() + MAX_EXCHANGES_PER_READ > PROBE_MAX_EXCHANGES) return false;
        return options_.now() - started_ + MAX_EXCHANGES_PER_READ * LONGEST_EXCHANGE <= PROBE_TIME_BUDGET;
    }

    DeviceSpec& candidate_;
    Device& device_;
    const ProbeOptions& options_;
    Clock::time_point started_;
    int spent_before_;
    bool group_ended_ = false;
    bool cut_short_ = false;
    std::vector<ProbeAnswer> answers_;
};

// What the device answered in each group; absent where it did not.
struct Findings {
    std::uint8_t firmware_id = 0;
    std::optional<std::uint8_t> serial_id;
    std::optional<std::uint8_t> dpi_id;
    std::uint16_t highest_dpi = 0;
    std::optional<std::uint8_t> stage_count;
    std::optional<std::uint8_t> polling_id;
    std::optional<std::uint8_t> idle_id;
    std::optional<std::uint8_t> battery_id;
    std::optional<std::uint8_t> lighting_id;
    std::vector<Zone> zones;
};

void read_serial(Prober& p, Findings& found) {
    p.next_group();
    const auto answer = p.first_answer(
        ids_to_try(found.firmware_id, catalogue_ids([](const DeviceSpec& s) -> std::optional<std::uint8_t> {
                       return s.serial_transaction_id;
                   })),
        [&](std::uint8_t id) { p.candidate().serial_transaction_id = id; },
        [&] { return get_serial(p.device()); }, [](const std::string& serial) { return !serial.empty(); });
    if (!answer) return;
    found.serial_id = answer->first;
    p.answered(ProbeGroup::Serial, answer->first, answer->second);
}

void read_dpi(Prober& p, Findings& found) {
    p.next_group();
    const auto answer = p.first_answer(
        group_ids(found.firmware_id, &DeviceSpec::dpi),
        [&](std::uint8_t id) {
            p.candidate().dpi = DpiCaps{PROBE_DPI_MIN, PROBE_DPI_MAX, 0, id};
        },
        [&] { return get_dpi(p.device()); },
        [](const DpiPair& dpi) { return plausible_dpi(dpi.x) && plausible_dpi(dpi.y); });
    if (!answer) {
        p.candidate().dpi.reset();
        return;
    }
    const auto [id, dpi] = *answer;
    found.dpi_id = id;
    found.highest_dpi = std::max(dpi.x, dpi.y);
    p.answered(ProbeGroup::Dpi, id, fmt::format("{}x{}", dpi.x, dpi.y));
    if (p.group_ended()) return;

    // The stages share the DPI group's transaction id.
    p.candidate().dpi = DpiCaps{PROBE_DPI_MIN, PROBE_DPI_MAX, 0, id};
    auto stages = p.timed([&] { return get_dpi_stages(p.device()); });
    if (!stages || !plausible_stages(*stages)) return;
    found.stage_count = static_cast<std::uint8_t>(stages->stages.size());
    std::vector<std::string> listed;
    for (const DpiPair& stage : stages->stages) {
        found.highest_dpi = std::max({found.highest_dpi, stage.x, stage.y});
        listed.push_back(stage.x == stage.y ? fmt::format("{}", stage.x)
                                            : fmt::format("{}x{}", stage.x, stage.y));
    }
    p.answered(ProbeGroup::Stages, id,
               fmt::format("{} (active {})", fmt::join(listed, ", "), stages->active));
}

void read_polling(Prober& p, Findings& found) {
    p.next_group();
    const auto answer = p.first_answer(
        group_ids(found.firmware_id, &DeviceSpec::polling),
        [&](std::uint8_t id) {
            p.candidate().polling = PollingCaps{USUAL_POLLING_RATES, id};
        },
        [&] { return get_polling_rate(p.device()); }, [](std::uint16_t) { return true; });
    p.candidate().polling.reset();
    if (!answer) return;
    found.polling_id = answer->first;
    p.answered(ProbeGroup::Polling, answer->first, fmt::format("{} Hz", answer->second));
}

void read_idle(Prober& p, Findings& found) {
    p.next_group();
    const IdleCaps usual = usual_idle_range();
    const auto answer = p.first_answer(
        group_ids(found.firmware_id, &DeviceSpec::idle),
        [&](std::uint8_t id) {
            p.candidate().idle = IdleCaps{usual.min_seconds, usual.max_seconds, id};
        },
        [&] { return get_idle_time(p.device()); },
        [&](std::uint16_t seconds) { return seconds >= usual.min_seconds && seconds <= usual.max_seconds; });
    p.candidate().idle.reset();
    if (!answer) return;
    found.idle_id = answer->first;
    p.answered(ProbeGroup::Idle, answer->first, fmt::format("{} s", answer->second));
}

void read_battery(Prober& p, Findings& found) {
    p.next_group();
    const auto answer = p.first_answer(
        group_ids(found.firmware_id, &DeviceSpec::battery),
        [&](std::uint8_t id) { p.candidate().battery = BatteryCaps{id}; },
        [&] { return get_battery(p.device()); }, [](const BatteryStatus&) { return true; });
    p.candidate().battery.reset();
    if (!answer) return;
    const BatteryStatus& battery = answer->second;
    found.battery_id = answer->first;
    p.answered(ProbeGroup::Battery, answer->first,
               fmt::format("{}, {}, low at {}", percent_text(battery.level_percent),
                           battery.charging ? "charging" : "not charging",
                           percent_text(battery.low_threshold_percent)));
}

// Under each id in turn, the brightness of every catalogue LED id; the
// first id under which any zone answers is the group's, and the zones that
// answered under it are the device's.
void read_lighting(Prober& p, Findings& found) {
    p.next_group();
    const std::vector<std::uint8_t> ids = ids_to_try(
        found.firmware_id, catalogue_ids([](const DeviceSpec& s) -> std::optional<std::uint8_t> {
            if (!s.lighting) return std::nullopt;
            return s.lighting->quirks.brightness_transaction_id.value_or(s.lighting->transaction_id);
        }));
    for (const std::uint8_t id : ids) {
        for (const Zone& zone : catalogue_zones()) {
            p.candidate().lighting = LightingCaps{std::span(&zone, 1), PROBED_EFFECTS, id};
            auto brightness = p.timed([&] { return get_brightness(p.device(), zone); });
            if (brightness) {
                found.zones.push_back(zone);
                p.answered(ProbeGroup::Lighting, id, fmt::format("{}: {}", zone.name, *brightness));
            }
            if (p.group_ended()) break;
        }
        if (!found.zones.empty()) {
            found.lighting_id = id;
            break;
        }
        if (p.group_ended()) break;
    }
    p.candidate().lighting.reset();
}

// The record the findings support, with the limits the device cannot tell.
ModelRecord propose(const Findings& found, const HidDeviceEntry& entry, const ProbeOptions& options) {
    const DeviceSpec* like = options.like;
    ModelRecord record;
    if (options.name) {
        record.name = *options.name;
    } else if (!entry.product.empty()) {
        record.name = entry.product;
    } else {
        record.name = "Razer " + vid_pid_text(entry.vendor_id, entry.product_id);
    }
    record.vendor_id = entry.vendor_id;
    record.product_id = entry.product_id;
    record.interface = interface_of(entry);
    record.firmware_transaction_id = found.firmware_id;
    record.serial_transaction_id = found.serial_id.value_or(found.firmware_id);
    if (found.dpi_id) {
        const bool like_dpi = like != nullptr && like->dpi;
        const std::uint16_t max_dpi = options.max_dpi.value_or(
            like_dpi ? like->dpi->max_dpi : std::max(found.highest_dpi, PROBE_DPI_MIN));
        record.dpi = DpiCaps{
            .min_dpi = like_dpi ? std::min(like->dpi->min_dpi, max_dpi) : PROBE_DPI_MIN,
            .max_dpi = max_dpi,
            .max_stages = !found.stage_count ? std::uint8_t{0}
                          : like_dpi         ? like->dpi->max_stages
                                             : *found.stage_count,
            .transaction_id = *found.dpi_id,
        };
    }
    if (found.polling_id) {
        const bool like_polling = like != nullptr && like->polling;
        const auto rates =
            like_polling ? like->polling->rates_hz : std::span<const std::uint16_t>(USUAL_POLLING_RATES);
        record.polling = ModelRecord::Polling{{rates.begin(), rates.end()}, *found.polling_id};
    }
    if (found.idle_id) {
        const IdleCaps range = like != nullptr && like->idle ? *like->idle : usual_idle_range();
        record.idle = IdleCaps{range.min_seconds, range.max_seconds, *found.idle_id};
    }
    if (found.battery_id) record.battery = BatteryCaps{*found.battery_id};
    if (found.lighting_id) {
        ModelRecord::Lighting lighting{.zones = found.zones,
                                       .effects = {PROBED_EFFECTS.begin(), PROBED_EFFECTS.end()},
                                       .transaction_id = *found.lighting_id,
                                       .quirks = {}};
        if (like != nullptr && like->lighting) {
            lighting.effects.assign(like->lighting->effects.begin(), like->lighting->effects.end());
            // The brightness id is the one the device answered to; only the
            // way a static colour is sent is copied.
            lighting.quirks.static_as_colour_row = like->lighting->quirks.static_as_colour_row;
        }
        record.lighting = std::move(lighting);
    }
    return record;
}

// The entries to try: the units listed with these ids on the device first
// listed with them (the same serial number), interface 0 first, then the
// others in the order listed.
std::vector<HidDeviceEntry> entries_to_try(const HidContext& api, DeviceSelector ids) {
    std::vector<HidDeviceEntry> entries;
    for (const UnitChoice& unit : choose_units(api.devices())) {
        const HidDeviceEntry& entry = *unit.entry;
        if (entry.vendor_id != ids.vendor_id || entry.product_id != ids.product_id) continue;
        if (!entries.empty() && entry.serial_number != entries.front().serial_number) continue;
        entries.push_back(entry);
    }
    std::ranges::stable_partition(entries, [](const HidDeviceEntry& e) { return interface_of(e) == 0; });
    return entries;
}

}  // namespace

Result<ProbeResult> probe_device(const HidContext& api, DeviceSelector ids, const ProbeOptions& options) {
    const std::vector<HidDeviceEntry> entries = entries_to_try(api, ids);
    if (entries.empty()) return std::unexpected(DeviceError::not_found(ids.vendor_id, ids.product_id));

    const std::vector<std::uint8_t> firmware_ids = catalogue_ids(
        [](const DeviceSpec& s) -> std::optional<std::uint8_t> { return s.firmware_transaction_id; });
    const Clock::time_point started = options.now();
    ProbeResult result;
    for (const HidDeviceEntry& entry : entries) {
        Result<Transport> transport = Transport::open_entry(entry);
        if (!transport) {
            if (&entry == &entries.front()) return std::unexpected(std::move(transport.error()));
            continue;
        }
        DeviceSpec candidate;
        candidate.vendor_id = entry.vendor_id;
        candidate.product_id = entry.product_id;
        candidate.interface = interface_of(entry);
        Device device(candidate, std::move(*transport));
        Prober p(candidate, device, options, started, result.exchanges);

        const auto firmware = p.first_answer(
            firmware_ids, [&](std::uint8_t id) { candidate.firmware_transaction_id = id; },
            [&] { return get_firmware_version(device); }, [](const FirmwareVersion&) { return true; });
        if (firmware) {
            Findings found;
            found.firmware_id = firmware->first;
            p.answered(ProbeGroup::Firmware, firmware->first,
                       fmt::format("{}.{}", firmware->second.major, firmware->second.minor));
            candidate.serial_transaction_id = found.firmware_id;
            read_serial(p, found);
            read_dpi(p, found);
            read_polling(p, found);
            read_idle(p, found);
            read_battery(p, found);
            read_lighting(p, found);
            result.record = propose(found, entry, options);
        }
        result.exchanges = p.spent();
        result.cut_short = result.cut_short || p.cut_short();
        std::ranges::move(p.answers(), std::back_inserter(result.answers));
        if (result.record || result.cut_short) break;
    }
    return result;
}

}  // namespace vexil
