// The probe of an unknown device against simulated ones, timed: how many
// exchanges it spends and how long it takes, above all with a device that
// answers every read only at the transport's 500 ms deadline (the probe's
// worst case in time). A plain timing program, so it also runs on Windows.
//
//   vexil_probe_timing
//
// Prints one line per device: exchanges, wall time, and whether a record
// came out. Goals: at most 60 exchanges and 10 s for each.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Device {
    const char* name;
    const char* mice;  // as HIDSIM_MICE gives them
};

}  // namespace

int main() {
    const std::vector<Device> devices{
        {"answers every id at once", "00e0"},
        {"answers nothing but firmware, under its last id",
         "00e0,ids.firmware=3f,absent=serial/dpi/polling/idle/battery/lighting"},
        {"every read answered at the 500 ms deadline", "00e0,delay=500ms"},
        {"every read answered at the deadline, 0x3f only", "00e0,delay=500ms,ids=3f"},
        {"asleep (every read busy past the deadline)", "00e0,asleep=1"},
        {"asleep, three interfaces", "00e0,asleep=1,interface=0,interface=1,interface=2"},
    };
    bool within = true;
    for (const Device& device : devices) {
        hidsim::reset();
        for (hidsim::MouseConfig& config : hidsim::parse_mice(device.mice))
            hidsim::add_mouse(std::move(config));
        auto api = vexil::HidContext::create();
        if (!api) {
            std::fprintf(stderr, "hid_init failed\n");
            return 1;
        }
        api->refresh_device_list();
        const Clock::time_point start = Clock::now();
        const auto result = vexil::probe_device(*api, {vexil::RAZER_VENDOR_ID, 0x00e0});
        const std::chrono::duration<double> took = Clock::now() - start;
        if (!result) {
            std::fprintf(stderr, "%s: %s\n", device.name, result.error().message().c_str());
            return 1;
        }
        within = within && result->exchanges <= vexil::PROBE_MAX_EXCHANGES && took < vexil::PROBE_TIME_BUDGET;
        std::printf("%-50s %3d exchanges  %6.2f s  %s%s\n", device.name, result->exchanges, took.count(),
                    result->record ? "record" : "did not answer", result->cut_short ? " (cut short)" : "");
    }
    std::printf("%s\n", within ? "within 60 exchanges and 10 s" : "OVER the probe's budget");
    return within ? 0 : 1;
}
