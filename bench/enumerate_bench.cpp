// One real hid_enumerate(0, 0) with hidapi's hidraw backend, as the window
// runs it every 2 s to keep its list of mice current. Needs no mouse: it
// measures the walk over whatever HID devices this machine has.
#include <benchmark/benchmark.h>
#include <hidapi/hidapi.h>

namespace {

void BM_RealEnumerate(benchmark::State& state) {
    if (hid_init() != 0) {
        state.SkipWithError("hid_init failed");
        return;
    }
    std::int64_t devices = 0;
    for (auto _ : state) {
        hid_device_info* list = hid_enumerate(0, 0);
        for (const hid_device_info* info = list; info != nullptr; info = info->next) ++devices;
        hid_free_enumeration(list);
    }
    state.counters["devices"] =
        benchmark::Counter(static_cast<double>(devices), benchmark::Counter::kAvgIterations);
    hid_exit();
}
BENCHMARK(BM_RealEnumerate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
