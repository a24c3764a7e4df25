// A program that exchanges with a simulated mouse, as a second program on
// the same mouse would, and the checker of what two of them logged.
//
//   lock_probe exchange <count> <ready file> <go file>
//       sets hidsim up from the environment (HIDSIM_MICE, HIDSIM_LOG,
//       HIDSIM_DEVICE_DIR), opens the first entry, creates <ready file>,
//       waits for <go file>, then makes <count> exchanges with a short pause
//       between them, as programs leave between their requests.
//   lock_probe check <count> <log> <log> apart|overlap
//       reads two HIDSIM_LOG files, each exchange from its write to the last
//       read before the next write, and checks that each log holds <count>
//       exchanges and that no exchange of one overlaps one of the other
//       (apart), or that some do (overlap).
// Exit status: 0 when it worked or the check holds, 1 otherwise, 2 on misuse.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace {

using namespace std::chrono_literals;

constexpr auto PAUSE_BETWEEN_EXCHANGES = 1ms;
constexpr auto LONGEST_WAIT_FOR_GO = 30s;

int count_argument(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value > 0 ? value : -1;
}

int exchange(int count, const std::filesystem::path& ready, const std::filesystem::path& go) {
    hidsim::configure_from_environment();
    auto api = vexil::HidContext::create();
    if (!api) {
        std::fprintf(stderr, "lock_probe: %s\n", api.error().message().c_str());
        return 1;
    }
    api->refresh_device_list();
    if (api->devices().empty()) {
        std::fprintf(stderr, "lock_probe: no simulated mouse (HIDSIM_MICE)\n");
        return 1;
    }
    auto transport = vexil::Transport::open_entry(api->devices().front());
    if (!transport) {
        std::fprintf(stderr, "lock_probe: %s\n", transport.error().message().c_str());
        return 1;
    }
    std::ofstream{ready};
    const auto give_up = std::chrono::steady_clock::now() + LONGEST_WAIT_FOR_GO;
    while (!std::filesystem::exists(go)) {
        if (std::chrono::steady_clock::now() > give_up) {
            std::fprintf(stderr, "lock_probe: no go file after 30 s\n");
            return 1;
        }
        std::this_thread::sleep_for(1ms);
    }
    vexil::Report battery_level;
    battery_level.transaction_id = 0x1f;
    battery_level.data_size = 2;
    battery_level.command_class = 0x07;
    battery_level.command_id = 0x80;
    for (int i = 0; i < count; ++i) {
        if (const auto reply = transport->transact(battery_level); !reply) {
            std::fprintf(stderr, "lock_probe: exchange %d: %s\n", i + 1, reply.error().message().c_str());
            return 1;
        }
        std::this_thread::sleep_for(PAUSE_BETWEEN_EXCHANGES);
    }
    return 0;
}

struct Span {
    std::int64_t first = 0;  // the write, monotonic ns
    std::int64_t last = 0;   // the exchange's last read
};

// The exchanges in one log: "<ns> <kind> <path> <bytes>" per line.
std::vector<Span> exchanges_in(const std::filesystem::path& log) {
    std::vector<Span> spans;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::int64_t at = 0;
        std::string kind;
        if (!(fields >> at >> kind)) continue;
        if (kind == "write") spans.push_back({at, at});
        if (kind == "read" && !spans.empty()) spans.back().last = at;
    }
    return spans;
}

// How many pairs of exchanges, one from each list, overlap in time.
int overlaps(const std::vector<Span>& a, const std::vector<Span>& b) {
    int count = 0;
    for (const Span& x : a) {
        for (const Span& y : b) {
            if (x.first <= y.last && y.first <= x.last) ++count;
        }
    }
    return count;
}

int check(int count, const std::filesystem::path& a_log, const std::filesystem::path& b_log,
          std::string_view expect) {
    const auto a = exchanges_in(a_log);
    const auto b = exchanges_in(b_log);
    const auto complete = [](const Span& s) { return s.last > s.first; };
    for (const auto& [log, spans] : {std::pair{&a_log, &a}, std::pair{&b_log, &b}}) {
        if (std::ssize(*spans) != count || !std::ranges::all_of(*spans, complete)) {
            std::fprintf(stderr, "lock_probe: %s holds %zu exchanges, expected %d, each with a read\n",
                         log->string().c_str(), spans->size(), count);
            return 1;
        }
    }
    const int found = overlaps(a, b);
    std::printf("%d overlapping pairs among %d exchanges each\n", found, count);
    if (expect == "apart" && found != 0) {
        std::fprintf(stderr, "lock_probe: %d exchanges overlapped although the lock keeps them apart\n",
                     found);
        return 1;
    }
    if (expect == "overlap" && found == 0) {
        std::fprintf(stderr, "lock_probe: no exchanges overlapped without the lock: the test cannot fail\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "exchange" && count_argument(args[1]) > 0) {
        return exchange(count_argument(args[1]), args[2], args[3]);
    }
    if (args.size() == 5 && args[0] == "check" && count_argument(args[1]) > 0 &&
        (args[4] == "apart" || args[4] == "overlap")) {
        return check(count_argument(args[1]), args[2], args[3], args[4]);
    }
    std::fprintf(stderr,
                 "usage: lock_probe exchange <count> <ready file> <go file>\n"
                 "       lock_probe check <count> <log> <log> apart|overlap\n");
    return 2;
}
