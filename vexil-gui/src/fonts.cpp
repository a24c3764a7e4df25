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

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace vexil::gui {
namespace {

// The face the UI was drawn with; fontconfig's default sans-serif face
// stands in where it is not installed.
constexpr const char* PREFERRED_FAMILY = "DejaVu Sans";
constexpr const char* DEFAULT_FAMILY = "sans-serif";
// Sized so that the top bar with all four page selectors fits the window's
// minimum width.
constexpr float BODY_SIZE = 14.0F;
constexpr float HEADING_SIZE = 18.0F;
// ImGui's built-in font is drawn at its native size.
constexpr float BUILTIN_SIZE = 13.0F;
constexpr const char* BODY_NAME = "vexil body";

// Latin-1 plus the replacement character a garbled serial number decodes to.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0xFFFD, 0xFFFD, 0};

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, ConfigRelease>;
using FcPatternPtr = std::unique_ptr<FcPattern, PatternRelease>;

const char* as_text(const FcChar8* text) { return reinterpret_cast<const char*>(text); }
const FcChar8* as_fc(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

bool readable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// Whether any of the face's family names is `family` (fontconfig lists a
// family under several names, one per language).
bool has_family(const FcPattern& font, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(&font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, as_fc(family)) == 0) {
            return true;
        }
    }
    return false;
}

// fontconfig's best match for the family at this weight, when it is a
// TrueType file on disk; with `exact_family` only a face of that family.
std::optional<FontFace> match(FcConfig& config, const char* family, int weight, bool exact_family) {
    const FcPatternPtr pattern{FcPatternCreate()};
    if (pattern == nullptr) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, as_fc(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(&config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const FcPatternPtr font{FcFontMatch(&config, pattern.get(), &result)};
    if (font == nullptr || result != FcResultMatch) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    // ImGui rasterises with stb_truetype, which reads TrueType outlines.
    if (FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(font.get(), FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::strcmp(as_text(format), "TrueType") != 0 || (exact_family && !has_family(*font, family))) {
        return std::nullopt;
    }
    if (FcPatternGetInteger(font.get(), FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    FontFace face{.file = as_text(file), .index = index};
    if (!readable(face.file)) {
        return std::nullopt;
    }
    return face;
}

std::optional<FontFace> find_face(FcConfig& config, int weight) {
    if (auto face = match(config, PREFERRED_FAMILY, weight, true)) {
        return face;
    }
    return match(config, DEFAULT_FAMILY, weight, false);
}

ImFont* add_ttf(const FontFace& face, float size, const char* name) {
    ImFontConfig config;
    config.FontNo = face.index;
    std::snprintf(config.Name, sizeof(config.Name), "%s", name);
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(face.file.c_str(), size, &config, GLYPH_RANGES);
}

ImFont* add_builtin(float size) {
    ImFontConfig config;
    config.SizePixels = size;
    return ImGui::GetIO().Fonts->AddFontDefault(&config);
}

}  // namespace

UiFontFaces find_ui_fonts() {
    // A configuration of our own, released here, rather than fontconfig's
    // process-wide one.
    const FcConfigPtr config{FcInitLoadConfigAndFonts()};
    if (config == nullptr) {
        return {};
    }
    return {.body = find_face(*config, FC_WEIGHT_REGULAR), .heading = find_face(*config, FC_WEIGHT_BOLD)};
}

void load_fonts(const UiFontFaces& faces, float content_scale) {
    const float scale = content_scale > 0.0F ? content_scale : 1.0F;
    // ImGui asserts on a missing font file, so look before loading.
    if (faces.body && readable(faces.body->file)) {
        const FontFace& heading =
            faces.heading && readable(faces.heading->file) ? *faces.heading : *faces.body;
        add_ttf(*faces.body, BODY_SIZE * scale, BODY_NAME);
        add_ttf(heading, HEADING_SIZE * scale, "vexil heading");
    } else {
        add_builtin(BUILTIN_SIZE * scale);
        add_builtin(BUILTIN_SIZE * scale);
    }
    ImGui::GetStyle().ScaleAllSizes(scale);
}

void load_fonts(float content_scale) { load_fonts(find_ui_fonts(), content_scale); }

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
