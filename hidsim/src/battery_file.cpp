// A battery a test changes while a program runs: a file the mouse re-reads
// at each level or charging request.
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#include "bus.hpp"

namespace hidsim::detail {
namespace {

// Lets a file on disk drive the battery a simulated mouse reports. Each request passes through
// apply_battery_file, which ignores all but the two battery reads, parses the file afresh and
// either overwrites the stored level and charging flag or reports the mouse asleep.
constexpr std::uint16_t GET_LEVEL = command_key(0x07, 0x80);
constexpr std::uint16_t GET_CHARGING = command_key(0x07, 0x84);
constexpr unsigned PERCENT_MAX = 100;
constexpr unsigned BYTE_MAX = 255;

struct FileState {
    bool asleep = false;
    std::uint8_t level = 0;  // device scale
    bool charging = false;
};

// "<percent>", "<percent> charging" or "asleep"; anything else is nullopt.
std::optional<FileState> parse(const std::string& text) {
    std::istringstream words(text);
    std::string first;
    std::string second;
    std::string extra;
    words >> first >> second >> extra;
    if (!extra.empty()) return std::nullopt;
    if (first == "asleep" && second.empty()) return FileState{.asleep = true};
    unsigned percent = 0;
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), percent);
    // from_chars can stop early, so the end check turns away text such as "50%"; "101" fails the
    // range check.
    if (first.empty() || error != std::errc{} || end != first.data() + first.size() || percent > PERCENT_MAX)
        return std::nullopt;
    if (!second.empty() && second != "charging") return std::nullopt;
    // Adding half the divisor rounds to nearest: 50 gives (12750 + 50) / 100 = 128.
    return FileState{.level = static_cast<std::uint8_t>((percent * BYTE_MAX + PERCENT_MAX / 2) / PERCENT_MAX),
                     .charging = second == "charging"};
}

}  // namespace

// Returns true only when the file says the mouse is asleep; false covers both an updated state and
// one left as it was.
bool apply_battery_file(MouseConfig& config, const ReportBytes& request) {
    const std::uint16_t key = command_key(request[6], request[7]);
    if (config.battery_file.empty() || (key != GET_LEVEL && key != GET_CHARGING)) return false;
    std::ifstream file(config.battery_file);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    const std::optional<FileState> state = parse(text.str());
    if (!state) return false;
    if (state->asleep) return true;
    config.state.battery_level = state->level;
    config.state.charging = state->charging;
    return false;
}

}  // namespace hidsim::detail
