// Headless harness: the real App and frame over an ImGui context without a
// window. Widgets are found by label through the recorder and clicked with
// real ImGui input, so ImGui's own hit-testing decides what a click hits.
//
//   hidsim::reset();
//   hidsim::add_mouse({.product_id = 0x007c});
//   Harness h;               // App constructed, first attempt made
//   h.frame();               // one frame at h.now
//   h.click("Performance");  // press and release over the selector
//   h.set_slider("counts per inch", 1600);
//   h.click("Apply DPI");
//   h.now += 2s;             // the test clock only moves when told to
#pragma once

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "widgets.hpp"

namespace vexil::gui::test {

// Simulated mice: hidsim's default state with one thing changed.
using hidsim::refusing_mouse;
using hidsim::sim_mouse;
using hidsim::vanishing_mouse;

class Harness {
public:
    static inline const ImVec2 DEFAULT_DISPLAY{720.0F, 520.0F};

    // Creates the ImGui context (fonts at scale 1, atlas built), installs the
    // recorder and constructs the App, which makes its first attempt at `now`.
    explicit Harness(std::optional<DeviceSelector> selector = std::nullopt, ImVec2 display = DEFAULT_DISPLAY,
                     std::filesystem::path models_file = {});
    // Without an App: every frame draws `scene` in one window filling the
    // display (for testing widgets alone).
    explicit Harness(std::function<void()> scene, ImVec2 display = DEFAULT_DISPLAY);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    [[nodiscard]] App& app() { return *app_; }
    // What ImGui last put on the clipboard: the harness's own, never the
    // system's.
    [[nodiscard]] const std::string& clipboard() const { return context_.clipboard; }
    [[nodiscard]] const WidgetRecorder& recorder() const { return recorder_; }

    // One frame of App::update at `now` (or of the scene); returns the wait
    // App::update asked for (zero for a scene).
    Clock::duration frame();
    // `count` frames.
    Clock::duration frames(int count);

    // What the latest frame drew.
    [[nodiscard]] const WidgetRecord* find(std::string_view label) const;
    [[nodiscard]] std::vector<const WidgetRecord*> find_all(std::string_view label) const;
    [[nodiscard]] bool shows(std::string_view label) const { return find(label) != nullptr; }
    // Visible texts of every widget of a kind, in drawing order.
    [[nodiscard]] std::vector<std::string> texts(WidgetKind kind) const;

    // Draws one frame (so a window's scroll bar appearing after the first
    // frame cannot move the target), moves the mouse onto the first widget
    // labelled `label` in it, then presses and releases the primary button
    // over the next frames (four frames in all; actions run in the release
    // frame, whose records stay in the recorder). True when the widget
    // reported the click. False without a click when no widget of that label
    // was drawn or its centre lies off the display.
    bool click(std::string_view label);
    // Clicks the `index`-th widget of that label (for repeated labels).
    bool click(std::string_view label, std::size_t index);
    // Clicks at a point, over three frames.
    void click_at(ImVec2 point);

    // Ctrl+clicks a slider, types `value` and presses Enter, as a user
    // entering an exact number. True when the slider was found (drawn, on
    // the display) in a first frame.
    bool set_slider(std::string_view label, int value);
    // Presses on a slider's track at `fraction` (0 = left end, 1 = right
    // end) and releases. True when the slider was found in a first frame.
    bool press_slider(std::string_view label, float fraction);

    // The test clock handed to App; starts well after the clock's epoch.
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    ImVec2 display;

private:
    struct Context {
        Context();
        ~Context();
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;
        ImGuiContext* context;
        std::string clipboard;
    };

    bool on_display(ImVec2 point) const;
    // Presses and releases Enter over two frames.
    void enter_frames();

    Context context_;
    WidgetRecorder recorder_;
    RecorderScope scope_{recorder_};
    std::function<void()> scene_;
    std::optional<App> app_;
};

}  // namespace vexil::gui::test
