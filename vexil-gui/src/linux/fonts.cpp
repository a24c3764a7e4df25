// The UI's faces on Linux, found through fontconfig.
#include "fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>
#include <optional>

namespace vexil::gui {
namespace {

// The face the UI was drawn with; fontconfig's default sans-serif face
// stands in where it is not installed.
constexpr const char* PREFERRED_FAMILY = "DejaVu Sans";
constexpr const char* DEFAULT_FAMILY = "sans-serif";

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
    if (!readable_file(face.file)) {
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

}  // namespace vexil::gui
