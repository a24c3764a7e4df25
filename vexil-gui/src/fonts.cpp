// The UI's fonts, loaded into the current ImGui context's atlas; the faces
// themselves are found by the platform's file (src/linux/fonts.cpp through
// fontconfig, src/win32/fonts.cpp).
//
// HiDPI: the fonts are rasterised at size * content_scale (rounded down to
// whole pixels) and the style's sizes are scaled by the same factor, so
// glyphs are drawn one texel per pixel (sharp) and every padding, spacing and
// gap grows with them. The layout is then in pixels; fixed sizes the UI asks
// for in points (gaps) are multiplied by ui_scale(). Scaling the font down again with FontGlobalScale
// would keep points but blur the text wherever the window system does not
// scale the framebuffer (X11).
#include "fonts.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace vexil::gui {
namespace {

// Sized so that the top bar with all four page selectors fits the window's
// minimum width.
constexpr float BODY_SIZE = 14.0F;
constexpr float HEADING_SIZE = 18.0F;
// ImGui's built-in font is drawn at its native size.
constexpr float BUILTIN_SIZE = 13.0F;
constexpr const char* BODY_NAME = "vexil body";

// Latin-1 plus the replacement character a garbled serial number decodes to.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0xFFFD, 0xFFFD, 0};

std::filesystem::path utf8_path(const std::string& text) { return {std::u8string(text.begin(), text.end())}; }

std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

ImFont* add_ttf(const FontFace& face, float size, const char* name) {
    ImFontConfig config;
    // An int before Dear ImGui 1.92, unsigned from it.
    config.FontNo = static_cast<decltype(config.FontNo)>(face.index);
    std::snprintf(config.Name, sizeof(config.Name), "%s", name);
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(face.file.c_str(), size, &config, GLYPH_RANGES);
}

ImFont* add_builtin(float size) {
    ImFontConfig config;
    config.SizePixels = size;
    return ImGui::GetIO().Fonts->AddFontDefault(&config);
}

float sane_scale(float content_scale) { return content_scale > 0.0F ? content_scale : 1.0F; }

// A font size at a content scale in whole pixels, rounded down as Dear ImGui
// 1.90 and later round it when building the atlas.
float scaled_pixels(float size, float scale) { return std::floor(size * scale); }

}  // namespace

ImGuiStyle base_style() {
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    // The sliders' grab: Dear ImGui 1.86's default; 1.90's is 12.
    style.GrabMinSize = 10.0F;
    return style;
}

bool readable_file(const std::string& path) {
    const std::ifstream file(utf8_path(path), std::ios::binary);
    return file.is_open();
}

UiFontFaces faces_in_folder(const std::filesystem::path& folder, const char* body_file,
                            const char* heading_file) {
    const auto face = [&folder](const char* name) -> std::optional<FontFace> {
        FontFace found{.file = utf8_text(folder / name)};
        if (!readable_file(found.file)) {
            return std::nullopt;
        }
        return found;
    };
    return {.body = face(body_file), .heading = face(heading_file)};
}

void load_fonts(const UiFontFaces& faces, float content_scale) {
    const float scale = sane_scale(content_scale);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    // ImGui asserts on a missing font file, so look before loading.
    if (faces.body && readable_file(faces.body->file)) {
        const FontFace& heading =
            faces.heading && readable_file(faces.heading->file) ? *faces.heading : *faces.body;
        add_ttf(*faces.body, scaled_pixels(BODY_SIZE, scale), BODY_NAME);
        add_ttf(heading, scaled_pixels(HEADING_SIZE, scale), "vexil heading");
    } else {
        add_builtin(scaled_pixels(BUILTIN_SIZE, scale));
        add_builtin(scaled_pixels(BUILTIN_SIZE, scale));
    }
}

UiScaler::UiScaler(UiFontFaces faces, const ImGuiStyle& base) : faces_(std::move(faces)), base_(base) {}

bool UiScaler::set_scale(float content_scale) {
    const float scale = sane_scale(content_scale);
    if (scale_ == scale) {
        return false;
    }
    load_fonts(faces_, scale);
    ImGuiStyle& style = ImGui::GetStyle();
    style = base_;
    style.ScaleAllSizes(scale);
    scale_ = scale;
    return true;
}

ImFont* heading_font() {
    const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
    if (fonts.Size > 1) {
        return fonts[1];
    }
    return fonts.Size == 1 ? fonts[0] : nullptr;
}

// Dear ImGui 1.92 renamed the atlas's ConfigData to Sources, and a font's
// FontSize, the size it was added at, to LegacySize.
#if IMGUI_VERSION_NUM < 19200
const ImVector<ImFontConfig>& font_configs() { return ImGui::GetIO().Fonts->ConfigData; }

float loaded_size(const ImFont& font) { return font.FontSize; }
#else
const ImVector<ImFontConfig>& font_configs() { return ImGui::GetIO().Fonts->Sources; }

float loaded_size(const ImFont& font) { return font.LegacySize; }
#endif

float ui_scale() {
    // The atlas keeps each font's configuration from the moment it is added.
    const ImVector<ImFontConfig>& configs = font_configs();
    if (configs.Size == 0) {
        return 1.0F;
    }
    const ImFontConfig& body = configs[0];
    const float base = std::strcmp(body.Name, BODY_NAME) == 0 ? BODY_SIZE : BUILTIN_SIZE;
    return body.SizePixels / base;
}

}  // namespace vexil::gui
