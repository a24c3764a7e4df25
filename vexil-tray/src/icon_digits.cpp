/*
 * Turns a short text into pen strokes in pixels. Constant tables hold each glyph's strokes in box
 * units, glyph_strokes picks a table and glyph_width says how far the glyph advances. text_strokes
 * measures the whole text first, because it needs the left edge that centres it, then walks the
 * glyphs from left to right, scaling and shifting their strokes. The results are centre lines
 * only, so the pen's thickness is not counted in any width here.
 */
#include "icon_digits.hpp"

#include <algorithm>
#include <array>

namespace vexil::tray {
namespace {

// Seven-segment shapes with round joints: they stay apart at 22 px, where a
// curved face would blur into a blob.
constexpr Point TL{0, 0};
constexpr Point TR{1, 0};
constexpr Point ML{0, 1};
constexpr Point MR{1, 1};
constexpr Point BL{0, 2};
constexpr Point BR{1, 2};

constexpr std::array ZERO{Stroke{TL, TR}, Stroke{TR, BR}, Stroke{BR, BL}, Stroke{BL, TL}};
// The stem stands at x = 0.4, the same value as NARROW, so the glyph ends exactly at its right
// edge; change the two together.
constexpr std::array ONE{Stroke{{0, 0.4F}, {0.4F, 0}}, Stroke{{0.4F, 0}, {0.4F, 2}}};
constexpr std::array TWO{Stroke{TL, TR}, Stroke{TR, MR}, Stroke{MR, ML}, Stroke{ML, BL}, Stroke{BL, BR}};
constexpr std::array THREE{Stroke{TL, TR}, Stroke{TR, BR}, Stroke{BR, BL}, Stroke{{0.2F, 1}, MR}};
constexpr std::array FOUR{Stroke{TL, ML}, Stroke{ML, MR}, Stroke{TR, BR}};
constexpr std::array FIVE{Stroke{TR, TL}, Stroke{TL, ML}, Stroke{ML, MR}, Stroke{MR, BR}, Stroke{BR, BL}};
constexpr std::array SIX{Stroke{TR, TL}, Stroke{TL, BL}, Stroke{BL, BR}, Stroke{BR, MR}, Stroke{MR, ML}};
constexpr std::array SEVEN{Stroke{TL, TR}, Stroke{TR, BR}};
constexpr std::array EIGHT{Stroke{TL, TR}, Stroke{TR, BR}, Stroke{BR, BL}, Stroke{BL, TL}, Stroke{ML, MR}};
constexpr std::array NINE{Stroke{MR, ML}, Stroke{ML, TL}, Stroke{TL, TR}, Stroke{TR, BR}, Stroke{BR, BL}};
// The dot is a stroke of no length: the pen's round end.
constexpr std::array QUESTION{Stroke{{0, 0.2F}, {0, 0}},
                              Stroke{TL, TR},
                              Stroke{TR, MR},
                              Stroke{MR, {0.5F, 1}},
                              Stroke{{0.5F, 1}, {0.5F, 1.35F}},
                              Stroke{{0.5F, 2}, {0.5F, 2}}};

constexpr float NARROW = 0.4F;

}  // namespace

// The spans point at the constant tables above, so they stay valid for the whole run of the
// program.
std::span<const Stroke> glyph_strokes(char glyph) {
    switch (glyph) {
        case '0':
            return ZERO;
        case '1':
            return ONE;
        case '2':
            return TWO;
        case '3':
            return THREE;
        case '4':
            return FOUR;
        case '5':
            return FIVE;
        case '6':
            return SIX;
        case '7':
            return SEVEN;
        case '8':
            return EIGHT;
        case '9':
            return NINE;
        case '?':
            return QUESTION;
        default:
            return {};
    }
}

// Characters without strokes also count as a full unit, so a space leaves a blank one box wide.
float glyph_width(char glyph) { return glyph == '1' ? NARROW : 1.0F; }

float text_units(std::string_view text) {
    float units = 0;
    for (const char glyph : text) {
        units += glyph_width(glyph);
    }
    return units;
}

std::vector<Stroke> text_strokes(std::string_view text, Point centre, float height, float unit, float gap) {
    // There is one gap fewer than there are glyphs. Empty text is handled apart because size() is
    // unsigned and 0 - 1 would wrap to a huge number.
    const float gaps = gap * static_cast<float>(text.empty() ? 0 : text.size() - 1);
    // For "12" with a unit of 10 and a gap of 4, the width is 1.4 * 10 + 4 = 18, so the text
    // starts 9 pixels left of the centre.
    float x = centre.x - (text_units(text) * unit + gaps) / 2;
    const float top = centre.y - height / 2;
    // Glyph boxes are two units high, so one unit is half the height.
    const float scale_y = height / 2;
    std::vector<Stroke> strokes;
    for (const char glyph : text) {
        for (const Stroke& stroke : glyph_strokes(glyph)) {
            strokes.push_back({{x + stroke.from.x * unit, top + stroke.from.y * scale_y},
                               {x + stroke.to.x * unit, top + stroke.to.y * scale_y}});
        }
        x += glyph_width(glyph) * unit + gap;
    }
    return strokes;
}

}  // namespace vexil::tray
