// Pieces the pages share: their Apply buttons' one change per frame, and
// fitting a slider and the text after it into the width at hand.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "app.hpp"
#include "widgets.hpp"

namespace vexil::gui {

// The change a page's Apply buttons asked for in this frame. Each button
// names what it sends; the one clicked queues it while the page draws, and
// run() sends it once the page is drawn, so at most one command goes out
// per frame and never in the middle of drawing.
class PendingChange {
public:
    // Draws an Apply button; a click queues the change `make` builds from
    // the edit values as they stand after this frame's input.
    template <typename Make>
    void button(const char* text, Make&& make) {
        if (gui::button(text)) {
            change_ = std::forward<Make>(make)();
        }
    }

    // Sends the queued change through App::apply (which reports a failure
    // and patches the snapshot on success).
    void run(App& app) const {
        if (change_) {
            app.apply(*change_);
        }
    }

private:
    std::optional<session::Change> change_;
};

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
