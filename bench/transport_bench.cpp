// Transport::transact through hidsim, timed per exchange:
// - a wired mouse, reported against the fixed 800 us wait it contains: the
//   median and p99 as ratios (goal: at most 1.03 and 1.15) and the minimum,
//   which must never be below 800 us; a plain std::this_thread::sleep_for of
//   the same length is measured beside it for comparison;
// - the same exchange without and with the lock between processes
//   (BM_TransactLock/0 and /1): mean and spread against the 800 us floor;
// - a wireless receiver whose answer is ready D = 5, 31 and 400 ms after the
//   write, read again until then: the time past D (goal: at most 16 ms);
// - a whole connect of such a receiver at D = 31 ms (vexil::session::connect:
//   open and the ten reads of the connect-time snapshot), against its floor
//   of ten times D.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"
#include "vexil/session.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double WAIT_NS = std::chrono::duration<double, std::nano>(vexil::Transport::DELAY).count();

// Times `step` once per iteration, in nanoseconds, sorted; `tidy` runs
// after each step, untimed.
std::vector<double> time_each(
    benchmark::State& state, const std::function<void()>& step, const std::function<void()>& tidy = [] {}) {
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = Clock::now();
        step();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        state.PauseTiming();
        tidy();
        state.ResumeTiming();
    }
    std::ranges::sort(samples);
    return samples;
}

// The sample at quantile q of sorted samples.
double quantile(const std::vector<double>& sorted, double q) {
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// Times `step` and reports the spread against the 800 us wait.
void measure(
    benchmark::State& state, const std::function<void()>& step, const std::function<void()>& tidy = [] {}) {
    const auto samples = time_each(state, step, tidy);
    if (samples.empty()) return;
    state.counters["median_x800us"] = quantile(samples, 0.5) / WAIT_NS;
    state.counters["p99_x800us"] = quantile(samples, 0.99) / WAIT_NS;
    state.counters["min_x800us"] = samples.front() / WAIT_NS;
    state.counters["max_x800us"] = samples.back() / WAIT_NS;
    state.counters["min_us"] = samples.front() / 1000.0;
    double sum = 0;
    for (const double sample : samples) sum += sample;
    const double mean = sum / static_cast<double>(samples.size());
    double squares = 0;
    for (const double sample : samples) squares += (sample - mean) * (sample - mean);
    state.counters["mean_us"] = mean / 1000.0;
    state.counters["sd_us"] = std::sqrt(squares / static_cast<double>(samples.size())) / 1000.0;
}

// Reports sorted samples in milliseconds, and how far beyond `floor` they are.
void report_ms(benchmark::State& state, const std::vector<double>& samples, std::chrono::nanoseconds floor) {
    if (samples.empty()) return;
    const double floor_ms = std::chrono::duration<double, std::milli>(floor).count();
    state.counters["median_ms"] = quantile(samples, 0.5) / 1e6;
    state.counters["max_ms"] = samples.back() / 1e6;
    state.counters["median_past_floor_ms"] = quantile(samples, 0.5) / 1e6 - floor_ms;
    state.counters["max_past_floor_ms"] = samples.back() / 1e6 - floor_ms;
}

// A bus with one mouse of this product id behind a receiver answering `delay`
// after each write, busy until then; nullopt (and the benchmark skipped) when
// the bus does not open.
// With `device_dir`, the mouse's device file is there, and the transport
// locks it around each exchange.
std::optional<vexil::HidContext> receiver_bus(benchmark::State& state, std::uint16_t product_id,
                                              std::chrono::nanoseconds delay,
                                              const std::string& device_dir = {}) {
    hidsim::reset();
    hidsim::set_device_dir(device_dir);
    hidsim::MouseConfig config;
    config.product_id = product_id;
    config.receiver.delay = delay;
    hidsim::add_mouse(config);
    auto api = vexil::HidContext::create();
    if (!api) {
        state.SkipWithError(api.error().message().c_str());
        return std::nullopt;
    }
    // Listing is a step of its own: Transport::open finds the mouse in it.
    api->refresh_device_list();
    return std::move(*api);
}

// The mouse's transport; nullopt (and the benchmark skipped) when it does
// not open.
std::optional<vexil::Transport> open_transport(benchmark::State& state, const vexil::HidContext& api,
                                               std::uint16_t product_id) {
    auto transport = vexil::Transport::open(api, vexil::RAZER_VENDOR_ID, product_id, 0);
    if (!transport) {
        state.SkipWithError(transport.error().message().c_str());
        return std::nullopt;
    }
    return std::move(*transport);
}

// Get battery level.
vexil::Report battery_request() {
    vexil::Report request;
    request.transaction_id = 0x1f;
    request.data_size = 2;
    request.command_class = 0x07;
    request.command_id = 0x80;
    return request;
}

// One exchange with a wired mouse, which answers at once.
void measure_wired_transact(benchmark::State& state, const std::string& device_dir = {}) {
    auto api = receiver_bus(state, 0x00a3, std::chrono::nanoseconds(0), device_dir);
    if (!api) return;
    auto transport = open_transport(state, *api, 0x00a3);
    if (!transport) return;
    const vexil::Report request = battery_request();
    bool failed = false;
    measure(
        state,
        [&] {
            // Not const: newer Google Benchmark deprecates DoNotOptimize on a
            // const object that is not trivially copyable.
            auto reply = transport->transact(request);
            failed = failed || !reply;
            benchmark::DoNotOptimize(reply);
        },
        // The traffic log would otherwise grow with every exchange.
        [] { hidsim::clear_traffic(); });
    if (failed) state.SkipWithError("an exchange failed");
    hidsim::reset();
}

void BM_Transact(benchmark::State& state) { measure_wired_transact(state); }
BENCHMARK(BM_Transact)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The same exchange without (0) and with (1) the lock between processes,
// uncontended: the device file in a temporary folder, flocked around each
// exchange (a named mutex on Windows, taken either way). Goal: the
// difference within the noise of the 800 us floor.
void BM_TransactLock(benchmark::State& state) {
    const bool locked = state.range(0) != 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vexil_bench_lock_" + std::to_string(std::random_device{}()));
    if (locked) std::filesystem::create_directories(dir);
    measure_wired_transact(state, locked ? dir.string() : std::string());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_TransactLock)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_PlainSleepFor(benchmark::State& state) {
    measure(state, [] { std::this_thread::sleep_for(vexil::Transport::DELAY); });
}
BENCHMARK(BM_PlainSleepFor)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// One exchange with a receiver whose answer is ready state.range(0) ms after
// the write.
void BM_TransactLateReceiver(benchmark::State& state) {
    const std::chrono::milliseconds ready(state.range(0));
    auto api = receiver_bus(state, 0x006f, ready);
    if (!api) return;
    auto transport = open_transport(state, *api, 0x006f);
    if (!transport) return;
    const vexil::Report request = battery_request();
    bool failed = false;
    const auto samples = time_each(
        state,
        [&] {
            auto reply = transport->transact(request);
            failed = failed || !reply || reply->status != 0x02;
            benchmark::DoNotOptimize(reply);
        },
        [] { hidsim::clear_traffic(); });
    if (failed) state.SkipWithError("an exchange failed or ended busy");
    report_ms(state, samples, ready);
    hidsim::reset();
}
BENCHMARK(BM_TransactLateReceiver)->Arg(5)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactLateReceiver)->Arg(31)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactLateReceiver)->Arg(400)->Iterations(10)->Unit(benchmark::kMillisecond);

// A whole connect of a Lancehead receiver answering 31 ms after each write,
// through the session layer: refresh, open, then the ten reads of the
// connect-time snapshot. Floor: ten times 31 ms.
void BM_ConnectLateReceiver(benchmark::State& state) {
    constexpr std::uint16_t LANCEHEAD_RECEIVER = 0x006f;
    constexpr std::chrono::milliseconds READY{31};
    constexpr int EXCHANGES = 10;
    auto api = receiver_bus(state, LANCEHEAD_RECEIVER, READY);
    if (!api) return;
    const vexil::DeviceSelector selector{vexil::RAZER_VENDOR_ID, LANCEHEAD_RECEIVER};
    bool failed = false;
    const auto samples = time_each(
        state,
        [&] {
            const auto connection = vexil::session::connect(*api, selector);
            // Every value read: none of the snapshot's fields left empty.
            failed = failed || !connection || !connection->state.serial || !connection->state.firmware ||
                     !connection->state.dpi || !connection->state.polling_rate_hz ||
                     !connection->state.brightness || !connection->state.stages ||
                     !connection->state.battery || !connection->state.idle_seconds;
        },
        [] { hidsim::clear_traffic(); });
    if (failed) state.SkipWithError("the receiver did not connect with every value");
    report_ms(state, samples, EXCHANGES * READY);
    hidsim::reset();
}
BENCHMARK(BM_ConnectLateReceiver)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
