// The Lighting page: brightness and effect of one lighting zone, the first
// unless another is chosen.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "page_parts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

// The slider edits app.brightness_edit, while the button's change goes to `pending`, which
// show_lighting_page runs once both sections are drawn. The 0 to 255 range matches the 8-bit
// brightness in DeviceState.
void brightness_section(App& app, const Zone& zone, PendingChange& pending) {
    heading(fmt::format("Brightness ({})", zone.name));
    fit_next_slider("##brightness");
    slider("##brightness", app.brightness_edit, 0, 255);
    pending.button("Apply brightness", [&] { return session::SetBrightness{zone, app.brightness_edit}; });
}

// Walks session::EFFECTS rather than the device's own list, so the choices keep the same order on
// every mouse and the device only decides which are left out.
void effect_choices(App& app, const LightingCaps& lighting) {
    WrapRow row;
    for (const session::EffectInfo& effect : session::EFFECTS) {
        if (std::ranges::find(lighting.effects, effect.kind) == lighting.effects.end()) {
            continue;
        }
        const std::string label(effect.label);
        row.next(text_width(label.c_str()));
        selectable(label.c_str(), app.effect_edit, effect.kind);
    }
}

// The colour and speed controls of the chosen kind, offered by the device
// or not: a kind it lacks is refused when applied.
void effect_controls(App& app) {
    const session::EffectInfo& effect = session::effect_info(app.effect_edit);
    // Two colours are tested first, so an effect flagged for both gets the pair rather than the
    // single button. Both branches edit color_edit, so the first colour carries over when the kind
    // changes.
    if (effect.takes_color2) {
        Row row(frame_height());
        row.next(frame_height());
        color_button("##color", app.color_edit);
        row.next(frame_height());
        color_button("##color2", app.color2_edit);
    } else if (effect.takes_color) {
        color_button("##color", app.color_edit);
    }
    if (effect.takes_speed) {
        fit_next_slider("speed");
        slider("speed", app.speed_edit, REACTIVE_SPEED_MIN, REACTIVE_SPEED_MAX);
    }
}

void effect_section(App& app, const Zone& zone, const LightingCaps& lighting, PendingChange& pending) {
    heading("Effect");
    effect_choices(app, lighting);
    gap(8);
    effect_controls(app);
    // All four edit values are passed whatever the kind, including those whose controls are
    // hidden; effect_of receives the kind along with them.
    pending.button("Apply effect", [&] {
        return session::SetEffect{
            zone, session::effect_of(app.effect_edit, app.color_edit, app.color2_edit, app.speed_edit)};
    });
}

}  // namespace

void show_lighting_page(App& app) {
    if (!app.current_device) {
        return;
    }
    const DeviceSpec& spec = app.current_device->device_spec();
    if (!spec.lighting) {
        label("This device has no programmable lighting.");
        return;
    }
    // Must come before the clamp below: with no zones, size() - 1 would wrap around to the largest
    // size_t and the index would run past the end.
    if (spec.lighting->zones.empty()) {
        return;
    }
    const std::span<const Zone> zones = spec.lighting->zones;
    // Clamped because zone_edit may exceed this device's zones: with 2 zones, a zone_edit of 3
    // gives min(3, 1) = 1, the last one.
    const Zone zone = zones[std::min(app.zone_edit, zones.size() - 1)];
    PendingChange pending;

    // A zone chosen here takes effect after this frame's drawing, which
    // still shows the zone it started with.
    std::optional<std::size_t> zone_choice;
    if (zones.size() > 1) {
        std::vector<std::string> names;
        for (const Zone& z : zones) names.emplace_back(z.name);
        std::size_t index = app.zone_edit;
        if (combo("Zone", index, names)) zone_choice = index;
        gap(4);
    }
    brightness_section(app, zone, pending);
    gap(16);
    effect_section(app, zone, *spec.lighting, pending);

    // Runs before the zone switch, since the pending change was built for the zone drawn in this
    // frame.
    pending.run(app);
    if (zone_choice) {
        app.choose_zone(*zone_choice);
    }
}

}  // namespace vexil::gui
