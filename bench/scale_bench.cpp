// A content scale change: the fonts rasterised again and the style rescaled
// (the CPU half of what the window does when it moves to a monitor with
// another scale; the texture upload comes on top). Read the _median rows.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "fonts.hpp"

namespace {

void BM_ScaleChange(benchmark::State& state) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::StyleColorsDark();
    vexil::gui::UiScaler scaler{vexil::gui::find_ui_fonts(), ImGui::GetStyle()};
    const float to = static_cast<float>(state.range(0)) / 100.0F;
    bool at_one = true;
    for (auto _ : state) {
        // Alternates between 1 and `to`, so every step reloads.
        scaler.set_scale(at_one ? to : 1.0F);
        at_one = !at_one;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        benchmark::DoNotOptimize(pixels);
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(BM_ScaleChange)->Arg(150)->Arg(200)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
