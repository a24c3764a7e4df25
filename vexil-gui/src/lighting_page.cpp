// The Lighting page: brightness and effect of the first lighting zone.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "page_parts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

void brightness_section(App& app, const Zone& zone, PendingChange& pending) {
    heading(fmt::format("Brightness ({})", zone.name));
    fit_next_slider("##brightness");
    slider("##brightness", app.brightness_edit, 0, 255);
    pending.button("Apply brightness", [&] { return session::SetBrightness{zone, app.brightness_edit}; });
}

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
    if (spec.lighting->zones.empty()) {
        return;
    }
    // Only the first zone is reachable from the window.
    const Zone zone = spec.lighting->zones.front();
    PendingChange pending;

    brightness_section(app, zone, pending);
    gap(16);
    effect_section(app, zone, *spec.lighting, pending);

    pending.run(app);
}

}  // namespace vexil::gui
