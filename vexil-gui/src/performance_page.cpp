// The Performance page: DPI, the DPI stage editor and the polling rate.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "page_parts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

// Passed to the DPI slider only; the stage sliders get no step. Steps are counted from the
// device's minimum, not from zero, so with a minimum of 100 a drag to 1234 lands on 1250.
constexpr int DPI_STEP = 50;
// Both the DPI slider's label and a measure: stage_row() adds its width to find where a row ends,
// so a longer text also widens the stage rows.
constexpr const char* DPI_TEXT = "counts per inch";
// Seeds the list when Add stage finds it empty; later stages start as a copy of the last one.
constexpr DpiPair FIRST_STAGE{800, 800};

void dpi_section(App& app, const DeviceSpec& spec, PendingChange& pending) {
    heading("DPI");
    if (!spec.dpi) {
        label("This device has no programmable DPI.");
        return;
    }
    fit_next_slider(DPI_TEXT);
    slider(DPI_TEXT, app.dpi_edit, spec.dpi->min_dpi, spec.dpi->max_dpi, DPI_STEP);
    // One slider serves both axes, so applying sends the same value for X and Y.
    pending.button("Apply DPI", [&] { return session::SetDpi{{app.dpi_edit, app.dpi_edit}}; });
}

// Add and remove act at once, so the rows below already show the change.
void stage_buttons(App& app, const DpiCaps& dpi) {
    Row row(frame_height());
    row.next(frame_height());
    // The button call comes first because it also draws: with the size test in front, a full list
    // would make the button vanish instead of ignoring the click.
    if (button("Add stage") && app.stage_edits.size() < dpi.max_stages) {
        app.stage_edits.push_back(app.stage_edits.empty() ? FIRST_STAGE : app.stage_edits.back());
    }
    row.next(frame_height());
    // The last remaining stage cannot be removed, so count below is at least 1.
    if (button("Remove last") && app.stage_edits.size() >= 2) {
        app.stage_edits.pop_back();
        const std::size_t count = app.stage_edits.size();
        // Active stages are numbered from 1. With stage 5 of 5 active, removing it leaves a count
        // of 4 and the choice moves to stage 4; a lower choice stays.
        if (app.active_stage_edit > count) {
            app.active_stage_edit = static_cast<std::uint8_t>(count);
        }
    }
}

void stage_row(App& app, const DpiCaps& dpi, std::size_t index) {
    const std::string name = fmt::format("Stage {}", index + 1);
    // The two sliders share what the radio button leaves of the width, and
    // the row ends where the DPI slider's text does, or at the edge.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = std::min(ImGui::GetContentRegionAvail().x,
                                 ImGui::CalcItemWidth() + style.ItemInnerSpacing.x + text_width(DPI_TEXT));
    // Two spacings are taken off, one after the radio button and one between the sliders: a width
    // of 400, a radio of 80 and a spacing of 8 leave 152 for each slider with its letter.
    const float share = (width - radio_width(name) - 2.0F * style.ItemSpacing.x) / 2.0F;
    DpiPair& stage = app.stage_edits[index];

    // Every row labels its sliders X and Y, so the index keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(index));
    {
        Row row(frame_height());
        row.next(frame_height());
        radio(name.c_str(), app.active_stage_edit, static_cast<std::uint8_t>(index + 1));
        row.next(frame_height());
        fit_next_slider("X", share);
        slider("X", stage.x, dpi.min_dpi, dpi.max_dpi);
        row.next(frame_height());
        fit_next_slider("Y", share);
        slider("Y", stage.y, dpi.min_dpi, dpi.max_dpi);
    }
    ImGui::PopID();
}

void stages_section(App& app, const DeviceSpec& spec, PendingChange& pending) {
    heading("DPI stages");
    if (!spec.dpi || spec.dpi->max_stages == 0) {
        label("This device does not expose DPI stages.");
        return;
    }
    stage_buttons(app, *spec.dpi);
    // The size is read after the buttons have run, so a stage removed in this frame is not
    // indexed.
    for (std::size_t i = 0; i < app.stage_edits.size(); ++i) {
        stage_row(app, *spec.dpi, i);
    }
    pending.button("Apply stages", [&] {
        return session::SetDpiStages{app.active_stage_edit, app.stage_edits};
    });
}

void polling_section(App& app, const DeviceSpec& spec, PendingChange& pending) {
    heading("Polling rate");
    if (!spec.polling) {
        return;
    }
    {
        // The inner scope ends the row before the Apply button is drawn, which puts the button
        // below the rates.
        Row row(text_height());
        for (const std::uint16_t rate : spec.polling->rates_hz) {
            row.next(text_height());
            selectable(fmt::format("{} Hz", rate).c_str(), app.polling_edit, rate);
        }
    }
    pending.button("Apply polling rate", [&] { return session::SetPollingRate{app.polling_edit}; });
}

}  // namespace

void show_performance_page(App& app) {
    if (!app.current_device) {
        return;
    }
    // Catalogue records outlive the device, so the reference stays valid
    // even if a command below drops it.
    const DeviceSpec& spec = app.current_device->device_spec();
    PendingChange pending;

    dpi_section(app, spec, pending);
    gap(16);
    stages_section(app, spec, pending);
    gap(16);
    polling_section(app, spec, pending);

    pending.run(app);
}

}  // namespace vexil::gui
