// The UI's fonts: a TrueType body font and a larger heading font, and the
// style scaled with them.
#pragma once

#include <imgui.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vexil::gui {

// A font face on disk: the file (UTF-8) and the face's index within it (0
// unless the file is a collection).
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

// The platform's UI faces, in regular and bold; each is absent when the
// system has none. On Linux fontconfig is asked for "DejaVu Sans", then for
// the default sans-serif face, and only TrueType faces that exist on disk
// count. On Windows it is Segoe UI from the system fonts folder.
[[nodiscard]] UiFontFaces find_ui_fonts();

// The faces `body_file` and `heading_file` in `folder`, each present only
// when it can be read.
[[nodiscard]] UiFontFaces faces_in_folder(const std::filesystem::path& folder, const char* body_file,
                                          const char* heading_file);

// Whether a file (UTF-8 path) can be opened for reading.
[[nodiscard]] bool readable_file(const std::string& path);

// The window's style at scale 1: ImGui's dark colours, with the sizes the
// layout is made for set explicitly, so they are the same with every Dear
// ImGui version (1.86 makes the default GrabMinSize 10, 1.90 makes it 12).
[[nodiscard]] ImGuiStyle base_style();

// Replaces the fonts of the current ImGui context's atlas with the body font
// (first, so it is the default) and the heading font, rasterised for
// content_scale (1 on a normal screen, 2 on HiDPI) at whole pixels: each
// size times the scale, rounded down as Dear ImGui 1.90 and later round it
// themselves, so the text is the same size with every version. A missing
// heading face falls back to the body face; a missing or unreadable body face
// to ImGui's built-in font. The style is left alone.
void load_fonts(const UiFontFaces& faces, float content_scale);

// The fonts and the style of the current ImGui context for one content
// scale, rebuilt when the window moves to a monitor with another scale.
class UiScaler {
public:
    // `faces` are loaded at every scale; `base` is the style at scale 1.
    UiScaler(UiFontFaces faces, const ImGuiStyle& base);

    // Unless they are already made for content_scale (a scale of 0 or less
    // counts as 1): loads the fonts for it and sets the style to the base
    // style scaled by it, so scales never compound. True when the atlas was
    // replaced; a renderer must then upload its texture again. Call between
    // frames, never between NewFrame and Render.
    bool set_scale(float content_scale);

    // The scale the fonts and style are made for; nullopt before the first
    // set_scale.
    [[nodiscard]] std::optional<float> scale() const { return scale_; }

private:
    UiFontFaces faces_;
    ImGuiStyle base_;
    std::optional<float> scale_;
};

// The heading font, or the default font when none was loaded.
[[nodiscard]] ImFont* heading_font();

// The configuration of each font in the current ImGui context's atlas, in
// the order the fonts were added.
[[nodiscard]] const ImVector<ImFontConfig>& font_configs();

// The size in pixels `font` was loaded at.
[[nodiscard]] float loaded_size(const ImFont& font);

// How much the body font grew for the content scale it was loaded for (its
// whole-pixel size over its size at scale 1; 1 when none were loaded), by
// which sizes given in points are multiplied, so gaps grow with the text.
[[nodiscard]] float ui_scale();

}  // namespace vexil::gui
