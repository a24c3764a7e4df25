// App: the configurator's whole run-time state, connection management and
// the per-frame entry the window shell calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vexil/hid.hpp>
#include <vexil/session.hpp>

namespace vexil::gui {

// The window's log target.
inline constexpr std::string_view GUI_LOG_TARGET = "vexil_gui";

using Clock = std::chrono::steady_clock;

// Shortest time between two automatic attempts, and longest wait between
// two frames.
inline constexpr std::chrono::seconds RECONNECT_INTERVAL{2};

using session::DeviceState;

enum class Tab : std::uint8_t { Overview, Performance, Lighting, Power };

class App {
public:
    // Creates the HID context (a failure is dropped silently) and makes the
    // first connection attempt. Needs no ImGui context. The models file is
    // read before every listing, so a model added or forgotten meanwhile
    // shows without a restart; an empty path reads none.
    App(std::optional<DeviceSelector> selector, Clock::time_point now,
        std::filesystem::path models_file = {});

    // One connection attempt; restarts the reconnect wait.
    void connect(Clock::time_point now);

    // Handles the outcome of a page's write command; true on success.
    bool handle_result(std::string_view label, const Result<void>& result);

    // Asks to connect this mouse instead of the current one; done after the
    // frame that asked, and from then on the choice stands for --device.
    void choose_mouse(const session::PresentMouse& mouse);

    // Makes the zone at this index of the record's zones the one the
    // Lighting page edits. A zone other than the first has its brightness
    // read the first time it is chosen in a connection.
    void choose_zone(std::size_t index);

    // Whether the Mouse selector has a choice to offer: a mouse present
    // other than the connected one, or, while none is connected, another
    // than the one every attempt tries.
    [[nodiscard]] bool has_other_mice() const;

    // The path of the connected mouse; empty without one.
    [[nodiscard]] std::string_view connected_path() const;

    // Sends one change to the open device through handle_result, patching
    // device_state on success; true on success. Does nothing (false) once
    // the device is gone, as after a disconnect noticed earlier in the same
    // frame.
    bool apply(const session::Change& change);

    // The per-frame entry: reconnect check, then the whole window. Returns
    // the longest the shell may wait before the next frame.
    [[nodiscard]] Clock::duration update(Clock::time_point now);

    // State shared with the frame and the pages, which read and edit it.
    std::optional<HidContext> hid;
    session::AddedModelsFile added_models;
    std::optional<DeviceSelector> selector;
    std::optional<Device> current_device;
    DeviceState device_state;
    // The unit picked in the Mouse selector (with the selector set to its
    // model), so that one of two mice of one model stays chosen.
    std::string chosen_path;
    std::optional<session::PresentMouse> pending_choice;
    // The supported mice present, listed at most every RECONNECT_INTERVAL.
    std::vector<session::PresentMouse> present_mice;
    // The Razer devices present that no record holds, listed with the mice;
    // the window never opens them.
    std::vector<UnknownDevice> unknown_devices;
    Clock::time_point last_listing;
    std::optional<std::string> error;
    // The kind of the library failure behind `error`, when one is.
    std::optional<ErrorKind> error_kind;
    Clock::time_point last_attempt;
    Tab tab = Tab::Overview;

    std::uint16_t dpi_edit = 800;
    std::vector<DpiPair> stage_edits;
    std::uint8_t active_stage_edit = 1;
    std::uint16_t polling_edit = 1000;
    std::uint8_t brightness_edit = 255;
    std::size_t zone_edit = 0;  // index into the record's lighting zones
    EffectKind effect_edit = EffectKind::Spectrum;
    Rgb color_edit{255, 0, 0};
    Rgb color2_edit{0, 255, 0};
    std::uint8_t speed_edit = session::DEFAULT_REACTIVE_SPEED;
    std::uint8_t threshold_edit = 15;
    std::uint16_t idle_edit = 600;
};

}  // namespace vexil::gui
