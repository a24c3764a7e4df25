// One whole Transport::transact through hidsim, timed per exchange and
// reported against the fixed 800 us wait it contains: the median and p99 as
// ratios (goal: at most 1.03 and 1.15) and the minimum, which must never be
// below 800 us. A plain std::this_thread::sleep_for of the same length is
// measured beside it for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double WAIT_NS = std::chrono::duration<double, std::nano>(vexil::Transport::DELAY).count();

// Times `step` once per iteration and reports the spread as counters;
// `tidy` runs after each step, untimed.
void measure(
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
    if (samples.empty()) return;
    std::ranges::sort(samples);
    const auto at = [&](double q) {
        return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
    };
    state.counters["median_x800us"] = at(0.5) / WAIT_NS;
    state.counters["p99_x800us"] = at(0.99) / WAIT_NS;
    state.counters["min_x800us"] = samples.front() / WAIT_NS;
    state.counters["max_x800us"] = samples.back() / WAIT_NS;
    state.counters["min_us"] = samples.front() / 1000.0;
}

void BM_Transact(benchmark::State& state) {
    hidsim::reset();
    hidsim::MouseConfig config;
    config.product_id = 0x00a3;
    hidsim::add_mouse(config);
    auto api = vexil::HidContext::create();
    if (!api) {
        state.SkipWithError(api.error().message().c_str());
        return;
    }
    auto transport = vexil::Transport::open(*api, vexil::RAZER_VENDOR_ID, 0x00a3, 0);
    if (!transport) {
        state.SkipWithError(transport.error().message().c_str());
        return;
    }
    vexil::Report request;  // get battery level
    request.transaction_id = 0x1f;
    request.data_size = 2;
    request.command_class = 0x07;
    request.command_id = 0x80;
    bool failed = false;
    measure(
        state,
        [&] {
            const auto reply = transport->transact(request);
            failed = failed || !reply;
            benchmark::DoNotOptimize(reply);
        },
        // The traffic log would otherwise grow with every exchange.
        [] { hidsim::clear_traffic(); });
    if (failed) state.SkipWithError("an exchange failed");
    hidsim::reset();
}
BENCHMARK(BM_Transact)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_PlainSleepFor(benchmark::State& state) {
    measure(state, [] { std::this_thread::sleep_for(vexil::Transport::DELAY); });
}
BENCHMARK(BM_PlainSleepFor)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
