// The window around the pages: top bar, status line and central area.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "fonts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

const ImVec4 ERROR_COLOR{1.0F, 128.0F / 255.0F, 128.0F / 255.0F, 1.0F};
constexpr float MIN_BAR_HEIGHT = 20.0F;

// Fixed, full-width, non-resizable panes; only the central one scrolls.
constexpr ImGuiWindowFlags PANE_FLAGS =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
constexpr ImGuiWindowFlags BAR_FLAGS =
    PANE_FLAGS | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

bool offers_power(const App& app) {
    if (!app.current_device) {
        return false;
    }
    const DeviceSpec& spec = app.current_device->device_spec();
    return spec.battery.has_value() || spec.idle.has_value();
}

bool permission_was_denied(const App& app) { return app.error_kind == ErrorKind::PermissionDenied; }

void begin_pane(const char* id, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::Begin(id, nullptr, flags);
}

float bar_height(float content_height) {
    return std::max(MIN_BAR_HEIGHT, content_height + 2.0F * ImGui::GetStyle().WindowPadding.y);
}

void top_bar(App& app, Clock::time_point now) {
    // A little tighter than elsewhere, so the row with all four selectors
    // still fits the window's minimum width.
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x * 0.75F, spacing.y));
    const float height = std::max(heading_height(), frame_height());
    Row row(height);
    row.next(heading_height());
    heading("Vexil Configurator");
    row.next(height);
    vertical_separator(height);
    row.next(text_height());
    selectable("Overview", app.tab, Tab::Overview);
    row.next(text_height());
    selectable("Performance", app.tab, Tab::Performance);
    row.next(text_height());
    selectable("Lighting", app.tab, Tab::Lighting);
    if (offers_power(app)) {
        row.next(text_height());
        selectable("Power", app.tab, Tab::Power);
    }
    row.next_at_right(frame_height(), button_width("Reconnect"));
    if (button("Reconnect")) {
        app.connect(now);
    }
    ImGui::PopStyleVar();
}

// The status line's text and whether it is an error.
std::pair<std::string, bool> status_text(const App& app) {
    if (app.error) {
        return {*app.error, true};
    }
    if (!app.current_device) {
        return {"No device connected", false};
    }
    return {fmt::format("Connected: {}", app.device_state.name), false};
}

void no_device_screen(App& app) {
    gap(40);
    heading("No supported Razer device found", Align::Centre);
    gap(8);
    label("Plug in a supported device. Reconnect attempts run automatically.", Align::Centre);
    gap(8);
    if (permission_was_denied(app)) {
        for (const std::string_view line : session::permission_hint()) {
            label(line, Align::Centre);
        }
    }
    // Waiting for a chosen mouse that is gone: another may be picked here.
    if (app.has_other_mice()) {
        gap(16);
        mouse_selector(app);
    }
    if (!app.unknown_devices.empty()) {
        gap(16);
        unknown_devices_list(app);
    }
}

void page(App& app) {
    switch (app.tab) {
        case Tab::Overview:
            show_overview_page(app);
            break;
        case Tab::Performance:
            show_performance_page(app);
            break;
        case Tab::Lighting:
            show_lighting_page(app);
            break;
        case Tab::Power:
            show_power_page(app);
            break;
    }
}

}  // namespace

void draw_frame(App& app, Clock::time_point now) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 origin = viewport->WorkPos;
    const float width = viewport->WorkSize.x;
    // Both bars are placed before the central area, which gets exactly what
    // remains whatever the page contains.
    const float top_height = bar_height(std::max(heading_height(), frame_height()));
    begin_pane("##top_bar", origin, ImVec2(width, top_height), BAR_FLAGS);
    top_bar(app, now);
    ImGui::End();

    // Read after the top bar, whose "Reconnect" may have changed the state.
    // A long error wraps and the bar grows to hold it.
    const auto [status, is_error] = status_text(app);
    const float text_width = width - 2.0F * ImGui::GetStyle().WindowPadding.x;
    const float status_height = bar_height(std::max(text_height(), wrapped_height(status, text_width)));
    const float central_height = std::max(0.0F, viewport->WorkSize.y - top_height - status_height);
    begin_pane("##status_bar", ImVec2(origin.x, origin.y + top_height + central_height),
               ImVec2(width, status_height), BAR_FLAGS);
    wrapped_label(status, is_error ? std::optional<ImVec4>(ERROR_COLOR) : std::nullopt);
    ImGui::End();

    begin_pane("##central", ImVec2(origin.x, origin.y + top_height), ImVec2(width, central_height),
               PANE_FLAGS | ImGuiWindowFlags_HorizontalScrollbar);
    if (app.current_device) {
        page(app);
    } else {
        no_device_screen(app);
    }
    ImGui::End();
}

}  // namespace vexil::gui
