// Pieces the pages share: running one write command through App, and
// fitting a slider and the text after it into the width at hand.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app.hpp"
#include "widgets.hpp"

namespace vexil::gui {

// Runs `command` on the open device and hands its outcome to
// App::handle_result under `label`; true on success, when the caller patches
// device_state. Does nothing (false) once the device is gone, as after a
// disconnect noticed earlier in the same frame.
template <typename Command>
bool run_command(App& app, std::string_view label, Command&& command) {
    if (!app.current_device) {
        return false;
    }
    return app.handle_result(label, std::forward<Command>(command)(*app.current_device));
}

// Sets the width of the next slider so that it and the visible text of its
// label fit `avail`: no wider than ImGui's default item width, and never so
// narrow that it stops being usable (the central area scrolls then).
inline void fit_next_slider(std::string_view label, float avail) {
    const float shown = text_width(label);
    const float text = shown > 0.0F ? ImGui::GetStyle().ItemInnerSpacing.x + shown : 0.0F;
    const float usable = 5.0F * frame_height();
    ImGui::SetNextItemWidth(std::max(std::min(ImGui::CalcItemWidth(), avail - text), usable));
}

inline void fit_next_slider(std::string_view label) {
    fit_next_slider(label, ImGui::GetContentRegionAvail().x);
}

}  // namespace vexil::gui
