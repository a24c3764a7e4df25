// The configurator's two hot paths, headless over hidsim:
// - one connection attempt (refresh, open, the ten connect-time reads) of a
//   mouse with every capability group, against its floor of ten 800 us
//   waits (goal: at most 1.05 times the floor), beside ten plain 800 us
//   sleeps;
// - one frame of the window without a device: top bar, status line and the
//   no-device screen (goal: at most 50 us).
// Each runs in repetitions; read the _median rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "app.hpp"
#include "headless.hpp"
#include "hidsim/hidsim.hpp"

namespace {

using vexil::gui::test::Harness;

constexpr int CONNECT_EXCHANGES = 10;
constexpr double FLOOR_SECONDS =
    CONNECT_EXCHANGES * std::chrono::duration<double>(vexil::Transport::DELAY).count();

// Wall time per iteration as a multiple of the ten waits (a plain ratio,
// though the console prints it with an "s").
void report_against_floor(benchmark::State& state) {
    state.counters["x_floor"] = benchmark::Counter(
        FLOOR_SECONDS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Connect(benchmark::State& state) {
    hidsim::reset();
    hidsim::add_mouse(vexil::gui::test::sim_mouse(0x007c));  // every capability group
    Harness harness;
    vexil::gui::App& app = harness.app();
    for (auto _ : state) {
        app.connect(harness.now);
    }
    if (!app.current_device) {
        state.SkipWithError("the simulated mouse did not connect");
    }
    report_against_floor(state);
}
BENCHMARK(BM_Connect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TenPlainWaits(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < CONNECT_EXCHANGES; ++i) {
            std::this_thread::sleep_for(vexil::Transport::DELAY);
        }
    }
    report_against_floor(state);
}
BENCHMARK(BM_TenPlainWaits)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FrameWithoutDevice(benchmark::State& state) {
    hidsim::reset();
    Harness harness;
    // The real window has no recorder; measure the frame as it draws there.
    ImGui::GetIO().UserData = nullptr;
    harness.frames(3);  // let the windows settle their sizes
    for (auto _ : state) {
        harness.frame();
    }
}
BENCHMARK(BM_FrameWithoutDevice)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One frame of a connected, untouched window at the moment its list of mice
// is due (every 2 s): the listing plus the frame, against the frame alone.
void BM_IdleFrameConnected(benchmark::State& state) {
    const bool listing_due = state.range(0) != 0;
    hidsim::reset();
    hidsim::add_mouse(vexil::gui::test::sim_mouse(0x007c));
    Harness harness;
    ImGui::GetIO().UserData = nullptr;
    harness.frames(3);
    for (auto _ : state) {
        if (listing_due) harness.now += vexil::gui::RECONNECT_INTERVAL;
        harness.frame();
    }
}
BENCHMARK(BM_IdleFrameConnected)
    ->ArgName("listing_due")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
