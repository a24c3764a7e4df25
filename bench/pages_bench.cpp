// One headless frame of each page (top bar and status line included) for a
// mouse that fills every page: five DPI stages, all seven effects with the
// Reactive controls shown, a battery and an idle time. Goal: a median of at
// most 100 us per frame. Read the _median rows.
#include <benchmark/benchmark.h>

#include "app.hpp"
#include "headless.hpp"
#include "hidsim/hidsim.hpp"

namespace {

using vexil::gui::Tab;
using vexil::gui::test::Harness;

void BM_PageFrame(benchmark::State& state) {
    hidsim::reset();
    hidsim::MouseConfig mouse = vexil::gui::test::sim_mouse(0x007d);  // Razer DeathAdder V2 Pro (Wireless)
    mouse.state.stages = {{400, 400}, {800, 800}, {1600, 1600}, {3200, 3200}, {6400, 6400}};
    mouse.state.battery_level = 186;
    hidsim::add_mouse(mouse);
    Harness harness;
    vexil::gui::App& app = harness.app();
    if (!app.current_device) {
        state.SkipWithError("the simulated mouse did not connect");
        return;
    }
    app.tab = static_cast<Tab>(state.range(0));
    app.effect_edit = vexil::EffectKind::Reactive;
    // The real window has no recorder; measure the frame as it draws there.
    ImGui::GetIO().UserData = nullptr;
    harness.frames(3);  // let the windows and the grid settle their sizes
    for (auto _ : state) {
        harness.frame();
    }
    state.SetLabel(state.range(0) == 0   ? "Overview"
                   : state.range(0) == 1 ? "Performance"
                   : state.range(0) == 2 ? "Lighting"
                                         : "Power");
}
BENCHMARK(BM_PageFrame)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
