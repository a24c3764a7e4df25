// The UI's fonts: a TrueType body font and a larger heading font.
#pragma once

#include <imgui.h>

namespace vexil::gui {

// Adds the body font (first, so it is the default) and the heading font to
// the current ImGui context's atlas, rasterised for content_scale (1 on a
// normal screen, 2 on HiDPI), and scales the style to match. Falls back to
// ImGui's built-in font when the system font file is missing.
void load_fonts(float content_scale);

// The heading font, or the default font when none was loaded.
[[nodiscard]] ImFont* heading_font();

// The content scale the fonts were loaded for (1 when none were loaded), by
// which sizes given in points are multiplied.
[[nodiscard]] float ui_scale();

}  // namespace vexil::gui
