// The UI's fonts, loaded into the current ImGui context's atlas.
//
// HiDPI: the fonts are rasterised at size * content_scale and the style's
// sizes are scaled by the same factor, so glyphs are drawn one texel per
// pixel (sharp) and every padding, spacing and gap grows with them. The
// layout is then in pixels; fixed sizes the UI asks for in points (gaps) are
// multiplied by ui_scale(). Scaling the font down again with FontGlobalScale
// would keep points but blur the text wherever the window system does not
// scale the framebuffer (X11).
#include "fonts.hpp"

#include <cstdio>
#include <cstring>

namespace vexil::gui {
namespace {

constexpr const char* BODY_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* HEADING_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Sized so that the top bar with all four page selectors fits the window's
// minimum width.
constexpr float BODY_SIZE = 14.0F;
constexpr float HEADING_SIZE = 18.0F;
// ImGui's built-in font is drawn at its native size.
constexpr float BUILTIN_SIZE = 13.0F;
constexpr const char* BODY_NAME = "vexil body";

// Latin-1 plus the replacement character a garbled serial number decodes to.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0xFFFD, 0xFFFD, 0};

bool readable(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

ImFont* add_ttf(const char* path, float size, const char* name) {
    ImFontConfig config;
    std::snprintf(config.Name, sizeof(config.Name), "%s", name);
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(path, size, &config, GLYPH_RANGES);
}

ImFont* add_builtin(float size) {
    ImFontConfig config;
    config.SizePixels = size;
    return ImGui::GetIO().Fonts->AddFontDefault(&config);
}

}  // namespace

void load_fonts(float content_scale) {
    const float scale = content_scale > 0.0F ? content_scale : 1.0F;
    // ImGui asserts on a missing font file, so look before loading.
    if (readable(BODY_FILE)) {
        add_ttf(BODY_FILE, BODY_SIZE * scale, BODY_NAME);
        add_ttf(readable(HEADING_FILE) ? HEADING_FILE : BODY_FILE, HEADING_SIZE * scale, "vexil heading");
    } else {
        add_builtin(BUILTIN_SIZE * scale);
        add_builtin(BUILTIN_SIZE * scale);
    }
    ImGui::GetStyle().ScaleAllSizes(scale);
}

ImFont* heading_font() {
    const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
    if (fonts.Size > 1) {
        return fonts[1];
    }
    return fonts.Size == 1 ? fonts[0] : nullptr;
}

float ui_scale() {
    // The atlas keeps each font's configuration from the moment it is added.
    const ImVector<ImFontConfig>& configs = ImGui::GetIO().Fonts->ConfigData;
    if (configs.Size == 0) {
        return 1.0F;
    }
    const ImFontConfig& body = configs[0];
    const float base = std::strcmp(body.Name, BODY_NAME) == 0 ? BODY_SIZE : BUILTIN_SIZE;
    return body.SizePixels / base;
}

}  // namespace vexil::gui
