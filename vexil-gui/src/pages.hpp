// The window's parts: the frame around the pages, and one function per page.
#pragma once

#include "app.hpp"

namespace vexil::gui {

// Top bar, status line and central area (no-device screen or the page).
void draw_frame(App& app, Clock::time_point now);

// The "Mouse" drop-down, when a supported mouse other than the connected
// one is present.
bool mouse_selector(App& app);  // true when drawn

// The Razer devices present that no record holds, each with the command
// that adds it.
void unknown_devices_list(const App& app);

void show_overview_page(App& app);
void show_performance_page(App& app);
void show_lighting_page(App& app);
void show_power_page(App& app);

}  // namespace vexil::gui
