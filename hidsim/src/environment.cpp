// Setting the bus up from the environment, for the preloaded shared build.
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <ranges>
#include <set>
#include <utility>

#include "bus.hpp"
#include "log_file.hpp"

namespace hidsim {
namespace {

using Problem = std::string;

// Returns views into `text`, not copies, so the text must outlive the parts. Neighbouring
// separators give an empty part ("a,,b" gives "a", "" and "b"), while empty text gives no parts at
// all; callers that use front() rely on non-empty input.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (const auto part : std::views::split(text, separator)) parts.emplace_back(part.begin(), part.end());
    return parts;
}

// The whole text must be one number: a leftover character, an empty text or a value too large for
// T is an error. In base 16, "1f" gives 31, but "0x1f" fails because parsing stops at the 'x'.
template <typename T>
std::expected<T, Problem> number(std::string_view text, std::string_view key, int base = 10) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::unexpected(fmt::format("bad {} value '{}'", key, text));
    }
    return value;
}

// Scales 0-100 to 0-255, rounding to the nearest step; the +50 does the rounding. 50 gives (12750
// + 50) / 100 = 128, 1 gives 3 and 100 gives 255.
std::expected<std::uint8_t, Problem> percent_to_byte(std::string_view text, std::string_view key) {
    const auto percent = number<unsigned>(text, key);
    if (!percent || *percent > 100) return std::unexpected(fmt::format("bad {} value '{}'", key, text));
    return static_cast<std::uint8_t>((*percent * 255 + 50) / 100);
}

// The words are matched exactly, so "On" or "TRUE" is an error and not a false.
std::expected<bool, Problem> flag(std::string_view text, std::string_view key) {
    if (text == "1" || text == "on" || text == "yes" || text == "true") return true;
    if (text == "0" || text == "off" || text == "no" || text == "false") return false;
    return std::unexpected(fmt::format("bad {} value '{}'", key, text));
}

// A duration with its unit: "31ms", "800us" or "1s".
std::expected<std::chrono::nanoseconds, Problem> duration(std::string_view text, std::string_view key) {
    // "us" and "ms" must come before "s", since they end in "s" too: "31ms" tried as seconds would
    // leave "31m", which is no number.
    constexpr std::pair<std::string_view, std::chrono::nanoseconds> UNITS[] = {
        {"us", std::chrono::microseconds(1)},
        {"ms", std::chrono::milliseconds(1)},
        {"s", std::chrono::seconds(1)}};
    for (const auto& [unit, size] : UNITS) {
        if (text.ends_with(unit)) {
            // The count is a whole unsigned number, so "1.5ms" and "-1ms" are refused. Even the
            // largest 32-bit count in seconds, about 4.3e18 ns, fits the 64-bit nanosecond count.
            const auto count = number<std::uint32_t>(text.substr(0, text.size() - unit.size()), key);
            if (count) return *count * size;
            // Leaves number()'s shorter message behind for the one below, which shows the accepted
            // forms.
            break;
        }
    }
    return std::unexpected(fmt::format("bad {} value '{}' (like 31ms, 800us or 1s)", key, text));
}

// Serves both the name lookup and the plain "ids" key, which walks this table. A group left out
// here can't be named in "ids." or "absent", and "ids" would pass it by.
constexpr std::array<std::pair<std::string_view, Group>, 7> GROUP_NAMES{{
    {"firmware", Group::Firmware},
    {"serial", Group::Serial},
    {"dpi", Group::Dpi},
    {"polling", Group::Polling},
    {"idle", Group::Idle},
    {"battery", Group::Battery},
    {"lighting", Group::Lighting},
}};

std::expected<Group, Problem> group_named(std::string_view name) {
    const auto* found = std::ranges::find(GROUP_NAMES, name, &std::pair<std::string_view, Group>::first);
    if (found == GROUP_NAMES.end()) return std::unexpected(fmt::format("unknown group '{}'", name));
    return found->second;
}

// '/'-separated hex bytes: "1f/3f".
std::expected<std::set<std::uint8_t>, Problem> hex_bytes(std::string_view text, std::string_view key) {
    std::set<std::uint8_t> bytes;
    // "1f/3f" gives {0x1f, 0x3f} and repeats collapse in the set. One bad or empty part, as in
    // "1f/", fails the whole value, but an entirely empty value gives an empty set without an
    // error.
    for (const std::string_view part : split(text, '/')) {
        const auto byte = number<std::uint8_t>(part, key, 16);
        if (!byte) return std::unexpected(byte.error());
        bytes.insert(*byte);
    }
    return bytes;
}

// What "battery=on" and "battery=off" switch. The idle commands 0x03 and 0x83 share class 0x07 but
// are not listed, so a mouse with its battery commands off can still answer them.
constexpr std::array BATTERY_COMMANDS = {command_key(0x07, 0x80), command_key(0x07, 0x84),
                                         command_key(0x07, 0x81), command_key(0x07, 0x01)};

// Applies one key=value pair to a mouse being configured.
std::expected<void, Problem> apply(MouseConfig& config, bool& interfaces_given, std::string_view key,
                                   std::string_view value) {
    MouseState& state = config.state;
    // Stores a parsed value or passes its error on, leaving the field untouched on failure. It is
    // generic so that plain and optional fields can share it.
    const auto assign = [](auto& field, const auto& parsed) -> std::expected<void, Problem> {
        if (!parsed) return std::unexpected(parsed.error());
        field = *parsed;
        return {};
    };
    if (key == "interface") {
        const auto parsed = number<int>(value, key);
        if (!parsed) return std::unexpected(parsed.error());
        // The first "interface" key replaces the default list and later ones append to it:
        // "interface=1,interface=2" gives {1, 2}. The flag belongs to parse_mouse, so each entry
        // starts afresh.
        if (!interfaces_given) config.interfaces.clear();
        interfaces_given = true;
        config.interfaces.push_back(*parsed);
        return {};
    }
    if (key == "battery") {
        // The words are tried before the percentage, which would refuse them. "off" makes answer()
        // reply "not supported" to these commands; a number sets the level and leaves the support
        // alone.
        if (value == "on" || value == "off") {
            for (const auto command : BATTERY_COMMANDS) {
                if (value == "off") {
                    config.unsupported_commands.insert(command);
                } else {
                    config.unsupported_commands.erase(command);
                }
            }
            return {};
        }
        return assign(state.battery_level, percent_to_byte(value, key));
    }
    if (key == "charging") return assign(state.charging, flag(value, key));
    if (key == "threshold") return assign(state.low_threshold, percent_to_byte(value, key));
    if (key == "idle") return assign(state.idle_seconds, number<std::uint16_t>(value, key));
    if (key == "unplug_after") return assign(config.unplug_after, number<int>(value, key));
    if (key == "delay") return assign(config.receiver.delay, duration(value, key));
    if (key == "late") {
        if (value == "busy")
            config.receiver.late = Receiver::Late::Busy;
        else if (value == "stale")
            config.receiver.late = Receiver::Late::Stale;
        else
            return std::unexpected(fmt::format("bad late value '{}' (busy or stale)", value));
        return {};
    }
    if (key == "product") {
        // Each char becomes one wide character, with no decoding; ASCII names come through
        // unchanged.
        config.product = std::wstring(value.begin(), value.end());
        return {};
    }
    if (key == "ids" || key.starts_with("ids.")) {
        const auto ids = hex_bytes(value, key);
        if (!ids) return std::unexpected(ids.error());
        // Pairs apply in order and the last one wins: "ids=1f,ids.dpi=3f" leaves 0x3f for dpi and
        // 0x1f elsewhere, while the reverse order leaves 0x1f for every group in the table.
        if (key == "ids") {
            for (const auto& [name, group] : GROUP_NAMES) config.transaction_ids[group] = *ids;
            return {};
        }
        const auto group = group_named(key.substr(4));
        if (!group) return std::unexpected(group.error());
        config.transaction_ids[*group] = *ids;
        return {};
    }
    if (key == "absent") {
        for (const std::string_view name : split(value, '/')) {
            const auto group = group_named(name);
            if (!group) return std::unexpected(group.error());
            config.absent_groups.insert(*group);
        }
        return {};
    }
    // Once this is set, group_status() refuses lighting requests for an LED id outside the set.
    if (key == "leds") {
        const auto leds = hex_bytes(value, key);
        if (!leds) return std::unexpected(leds.error());
        config.led_ids = *leds;
        return {};
    }
    if (key == "asleep") return assign(config.asleep, flag(value, key));
    if (key == "open_error") {
        config.faults.open_error = std::string(value);
        return {};
    }
    if (key == "serial") {
        // 22 is also the size of the serial field in the mouse's reply, where longer text would be
        // cut.
        if (value.size() > 22)
            return std::unexpected(fmt::format("serial '{}' is longer than 22 bytes", value));
        state.serial = std::string(value);
        return {};
    }
    if (key == "dpi") {
        // Without an 'x' the position is npos, so the first substr takes the whole text and y
        // copies x: "800" gives 800 by 800, "1600x800" gives 1600 by 800. Both halves are checked
        // before either is stored.
        const auto x_at = value.find('x');
        const auto x = number<std::uint16_t>(value.substr(0, x_at), key);
        const auto y =
            x_at == std::string_view::npos ? x : number<std::uint16_t>(value.substr(x_at + 1), key);
        if (!x || !y) return std::unexpected(fmt::format("bad dpi value '{}'", value));
        state.dpi_x = *x;
        state.dpi_y = *y;
        return {};
    }
    // The state holds the code that travels in the report, not the rate, so each accepted rate is
    // mapped here: 500 becomes 0x02.
    if (key == "polling") {
        if (value == "1000")
            state.polling_code = 0x01;
        else if (value == "500")
            state.polling_code = 0x02;
        else if (value == "125")
            state.polling_code = 0x08;
        else
            return std::unexpected(fmt::format("bad polling value '{}' (1000, 500 or 125)", value));
        return {};
    }
    if (key == "firmware") {
        // Exactly two parts are needed. Any other number of parts yields an empty problem, which
        // the message below replaces, so "1" and "1.5.2" fail the same way as "1.x".
        const auto parts = split(value, '.');
        const auto major =
            parts.size() == 2 ? number<std::uint8_t>(parts[0], key) : std::unexpected(Problem{});
        const auto minor =
            parts.size() == 2 ? number<std::uint8_t>(parts[1], key) : std::unexpected(Problem{});
        if (!major || !minor)
            return std::unexpected(fmt::format("bad firmware value '{}' (like 1.5)", value));
        state.firmware_major = *major;
        state.firmware_minor = *minor;
        return {};
    }
    return std::unexpected(fmt::format("unknown key '{}'", key));
}

// The entry must not be empty, because front() needs a first field; parse_mice() skips empty ones.
// The first field is the product id in hex and the rest are applied left to right:
// "00aa,dpi=800,battery=50" gives id 0xaa, 800 by 800 and level 128. The first error discards the
// whole mouse.
std::expected<MouseConfig, Problem> parse_mouse(std::string_view entry) {
    const auto fields = split(entry, ',');
    const auto product = number<std::uint16_t>(fields.front(), "product id", 16);
    if (!product) return std::unexpected(fmt::format("bad product id '{}'", fields.front()));
    MouseConfig config;
    config.product_id = *product;
    bool interfaces_given = false;
    for (const auto field : fields | std::views::drop(1)) {
        // Splits at the first '=', so a value may itself contain one.
        const auto equals = field.find('=');
        if (equals == std::string_view::npos)
            return std::unexpected(fmt::format("'{}' is not key=value", field));
        if (auto applied = apply(config, interfaces_given, field.substr(0, equals), field.substr(equals + 1));
            !applied) {
            return std::unexpected(applied.error());
        }
    }
    return config;
}

}  // namespace

// A bad entry costs that entry alone: the others are kept in their order, and the reason goes to
// `warnings` unless that is null. Empty entries, such as the one after a trailing ';', are skipped
// silently.
std::vector<MouseConfig> parse_mice(std::string_view text, std::vector<std::string>* warnings) {
    std::vector<MouseConfig> mice;
    for (const auto entry : split(text, ';')) {
        if (entry.empty()) continue;
        auto parsed = parse_mouse(entry);
        if (parsed) {
            mice.push_back(std::move(*parsed));
        } else if (warnings != nullptr) {
            warnings->push_back(
                fmt::format("hidsim: skipping HIDSIM_MICE entry '{}': {}", entry, parsed.error()));
        }
    }
    return mice;
}

void configure_from_environment() {
    detail::Bus& bus = detail::bus();
    if (bus.configured) return;
    // Set before the work starts. Several hidapi functions call this on every use, and without the
    // flag each call would add the mice again.
    bus.configured = true;
    if (const char* dir = std::getenv("HIDSIM_DEVICE_DIR"); dir != nullptr && *dir != '\0')
        set_device_dir(dir);
    if (const char* mice = std::getenv("HIDSIM_MICE")) {
        std::vector<std::string> warnings;
        // HIDSIM_BATTERY_FILE: "<percent>", "<percent> charging" or "asleep",
        // re-read at each level or charging request.
        const char* battery_file = std::getenv("HIDSIM_BATTERY_FILE");
        // The battery file, when given, is shared by every mouse in the list.
        for (auto& config : parse_mice(mice, &warnings)) {
            if (battery_file != nullptr) config.battery_file = battery_file;
            add_mouse(std::move(config));
        }
        for (const auto& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    }
    // Just the exact text "1" turns this on; once the variable is set, any other value turns it
    // off.
    if (const char* fails = std::getenv("HIDSIM_INIT_FAILS")) bus.init_fails = std::string_view(fails) == "1";
    if (const char* log = std::getenv("HIDSIM_LOG"); log != nullptr && *log != '\0') {
        // A log that cannot be opened leaves a negative descriptor and a warning, and the
        // simulation carries on without it.
        bus.log_fd = detail::open_log_file(log);
        if (bus.log_fd < 0) std::fprintf(stderr, "hidsim: cannot open HIDSIM_LOG file '%s'\n", log);
    }
}

}  // namespace hidsim
