// The tray icon, drawn by the program at the size the host asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <vexil/session.hpp>

namespace vexil::tray {

// What the icon shows: the Vexil mark without a mouse, else a battery with
// the level in digits (or "?" before any good reading), coloured by level,
// grey while the mouse sleeps, with a bolt while charging.
struct IconFace {
    bool vexil_mark = false;
    std::optional<std::uint8_t> level;
    bool charging = false;
    bool grey = false;
    bool operator==(const IconFace&) const = default;
};

[[nodiscard]] IconFace icon_face(const session::BatteryView& view);

// Square, straight (not premultiplied) ARGB, one 0xAARRGGBB word per pixel,
// rows top to bottom. Hosts want other byte orders; they convert.
struct Pixmap {
    int size = 0;
    std::vector<std::uint32_t> argb;
};

// The sizes drawn for hosts that take a list (the StatusNotifierItem's
// IconPixmap); a host asking for another size gets it drawn directly.
inline constexpr int ICON_SIZES[] = {22, 32, 48};

// Drawn for any size; made for 16 to 256 px. A size of 0 or less gives an
// empty pixmap.
[[nodiscard]] Pixmap render_icon(const IconFace& face, int size);

}  // namespace vexil::tray
