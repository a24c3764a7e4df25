// The icon's digits: a stroke font drawn with a round pen, so the program
// needs no font file. Each glyph is a few straight strokes in a box one unit
// wide (the "1" narrower) and two high, y down.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "icon_canvas.hpp"

namespace vexil::tray {

struct Stroke {
    Point from;
    Point to;
};

// The strokes of '0'..'9' and '?' (other characters have none).
[[nodiscard]] std::span<const Stroke> glyph_strokes(char glyph);
// The glyph's width in units of the box.
[[nodiscard]] float glyph_width(char glyph);

// The text's width in units: its glyphs' widths added up.
[[nodiscard]] float text_units(std::string_view text);

// The text's strokes in pixels: centre lines `height` high and `unit` wide
// per unit of width, glyphs `gap` apart, centred on `centre`.
[[nodiscard]] std::vector<Stroke> text_strokes(std::string_view text, Point centre, float height, float unit,
                                               float gap);

}  // namespace vexil::tray
