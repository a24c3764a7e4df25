// The UI's fonts: a TrueType body font and a larger heading font.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

namespace vexil::gui {

// A font face on disk: the file and the face's index within it (0 unless the
// file is a collection).
struct FontFace {
    std::string file;
    int index = 0;
    bool operator==(const FontFace&) const = default;
};

// The body and heading faces to rasterise; an absent face means ImGui's
// built-in font.
struct UiFontFaces {
    std::optional<FontFace> body;
    std::optional<FontFace> heading;
};

// Asks fontconfig for "DejaVu Sans", then for the default sans-serif face,
// in regular and bold. Only TrueType faces that exist on disk count; each
// face is absent when fontconfig has none.
[[nodiscard]] UiFontFaces find_ui_fonts();

// Adds the body font (first, so it is the default) and the heading font to
// the current ImGui context's atlas, rasterised for content_scale (1 on a
// normal screen, 2 on HiDPI), and scales the style to match. A missing
// heading face falls back to the body face; a missing or unreadable body
// face to ImGui's built-in font.
void load_fonts(const UiFontFaces& faces, float content_scale);
// The same with the faces fontconfig finds.
void load_fonts(float content_scale);

// The heading font, or the default font when none was loaded.
[[nodiscard]] ImFont* heading_font();

// The content scale the fonts were loaded for (1 when none were loaded), by
// which sizes given in points are multiplied.
[[nodiscard]] float ui_scale();

}  // namespace vexil::gui
