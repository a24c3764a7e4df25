#include "icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "icon_canvas.hpp"
#include "icon_digits.hpp"
#include "icon_mark.hpp"

namespace vexil::tray {
namespace {

constexpr Colour OUTLINE{0.09F, 0.09F, 0.10F, 1};
constexpr Colour DIGITS{1, 1, 1, 1};
constexpr Colour GREEN{0.20F, 0.78F, 0.33F, 1};
constexpr Colour AMBER{1.0F, 0.70F, 0.0F, 1};
constexpr Colour RED{0.94F, 0.20F, 0.17F, 1};
constexpr Colour GREY{0.62F, 0.62F, 0.62F, 1};
constexpr Colour BOLT{1.0F, 0.91F, 0.25F, 1};
constexpr Colour GREY_BOLT{0.85F, 0.85F, 0.85F, 1};

Colour level_colour(const IconFace& face) {
    if (face.grey || !face.level) {
        return GREY;
    }
    if (*face.level > 50) {
        return GREEN;
    }
    return *face.level >= 20 ? AMBER : RED;
}

// The bolt in a box one unit square, y down.
constexpr std::array<Point, 7> BOLT_SHAPE{{{0.62F, 0.0F},
                                           {0.08F, 0.58F},
                                           {0.44F, 0.58F},
                                           {0.30F, 1.0F},
                                           {0.92F, 0.38F},
                                           {0.56F, 0.38F},
                                           {0.82F, 0.0F}}};

// Where things go, in pixels, for an icon `size` wide.
struct Layout {
    float outline;  // the dark edge around the battery, the digits and the bolt
    float pen;      // the digits' stroke width, at most
    Bounds body;    // the battery, its outline included
    float radius;
    Bounds nub;
    Bounds bolt;
    Bounds text;  // where the digits (pens included) fit
};

Layout layout(int size, bool charging) {
    const auto s = static_cast<float>(size);
    // Whole pixels for the outline, the pen and the battery's edges, so that
    // small icons stay sharp.
    const float outline = std::round(std::max(1.0F, s * 0.04F));
    // The digits' outline meets the battery's at the sides, where width is
    // scarce; above and below, the colour shows in a margin.
    const float margin = std::round(std::max(1.0F, s * 0.04F));
    const Bounds body{std::round(s * 0.01F), std::round(s * 0.08F), std::round(s * 0.87F),
                      std::round(s * 0.92F)};
    const float inset = outline * 2;
    return {
        .outline = outline,
        .pen = std::round(std::max(2.0F, s * 0.09F)),
        .body = body,
        .radius = s * 0.1F,
        .nub = {body.right - outline * 2, std::round(s * 0.33F), std::round(s * 0.99F),
                std::round(s * 0.67F)},
        // The bolt stands in for the nub, taller than the battery.
        .bolt = {s * 0.7F, 0, s, s},
        .text = {body.left + inset, body.top + inset + margin,
                 (charging ? std::round(s * 0.74F) : body.right) - inset, body.bottom - inset - margin},
    };
}

// A pen of an even width is sharp on pixel edges, an odd one on pixel
// centres.
Point snapped(Point p, float pen) {
    const float offset = std::fmod(pen, 2.0F) / 2;
    return {std::round(p.x - offset) + offset, std::round(p.y - offset) + offset};
}

Bounds grown(Bounds box, float by) { return {box.left - by, box.top - by, box.right + by, box.bottom + by}; }

void draw_battery(Canvas& canvas, const Layout& at, Colour colour) {
    const Bounds inside = grown(at.body, -at.outline);
    const float radius = std::max(0.0F, at.radius - at.outline);
    canvas.paint(at.nub, OUTLINE, [&](Point p) { return rounded_box_distance(p, at.nub, at.outline); });
    canvas.paint(at.body, OUTLINE, [&](Point p) { return rounded_box_distance(p, at.body, at.radius); });
    canvas.paint(inside, colour, [&](Point p) { return rounded_box_distance(p, inside, radius); });
}

void draw_bolt(Canvas& canvas, const Layout& at, Colour colour) {
    std::array<Point, BOLT_SHAPE.size()> bolt{};
    std::ranges::transform(BOLT_SHAPE, bolt.begin(), [&](Point p) {
        return Point{at.bolt.left + p.x * (at.bolt.right - at.bolt.left),
                     at.bolt.top + p.y * (at.bolt.bottom - at.bolt.top)};
    });
    const auto distance = [&](Point p) { return polygon_distance(p, bolt); };
    canvas.paint(grown(at.bolt, at.outline), OUTLINE, [&](Point p) { return distance(p) - at.outline; });
    canvas.paint(at.bolt, colour, distance);
}

void draw_text(Canvas& canvas, const Layout& at, const std::string& text) {
    // Glyphs are half as wide as high, or narrower where the text must fit;
    // neighbours share one outline between their strokes. Narrow glyphs get a thinner pen, down to
    // MIN_PEN, so a "0" keeps a hole of at least MIN_HOLE.
    constexpr float MIN_PEN = 1.0F;
    constexpr float MIN_HOLE = 1.0F;
    const float box_width = at.text.right - at.text.left;
    const float box_height = at.text.bottom - at.text.top;
    const auto gaps = static_cast<float>(text.size() - 1);
    float pen = at.pen;
    float unit = 0;
    for (;; pen = std::max(MIN_PEN, pen - 1)) {
        const float fit = (box_width - pen - gaps * (pen + at.outline)) / text_units(text);
        unit = std::min((box_height - pen) / 2, fit);
        if (unit - pen - at.outline * 2 >= MIN_HOLE || pen <= MIN_PEN) {
            break;
        }
    }
    const float half_pen = pen / 2;
    std::vector<Stroke> strokes =
        text_strokes(text, {(at.text.left + at.text.right) / 2, (at.text.top + at.text.bottom) / 2},
                     box_height - pen, unit, pen + at.outline);
    for (Stroke& stroke : strokes) {
        stroke = {snapped(stroke.from, pen), snapped(stroke.to, pen)};
    }
    const auto distance = [&](Point p) {
        float nearest = INFINITY;
        for (const Stroke& stroke : strokes) {
            nearest = std::min(nearest, segment_distance(p, stroke.from, stroke.to));
        }
        return nearest - half_pen;
    };
    canvas.paint(grown(at.text, at.outline), OUTLINE, [&](Point p) { return distance(p) - at.outline; });
    canvas.paint(at.text, DIGITS, distance);
}

}  // namespace

IconFace icon_face(const session::BatteryView& view) {
    if (view.mouse != session::BatteryView::Mouse::Present) {
        IconFace mark;
        mark.vexil_mark = true;
        return mark;
    }
    IconFace face;
    face.grey = view.asleep;
    if (view.charge) {
        face.level = view.charge->level_percent;
        face.charging = view.charge->charging;
    }
    return face;
}

Pixmap render_icon(const IconFace& face, int size) {
    if (size <= 0) {
        return {};
    }
    if (face.vexil_mark) {
        return vexil_mark(size);
    }
    const Layout at = layout(size, face.charging);
    Canvas canvas{size};
    draw_battery(canvas, at, level_colour(face));
    if (face.charging) {
        draw_bolt(canvas, at, face.grey ? GREY_BOLT : BOLT);
    }
    draw_text(canvas, at, face.level ? std::to_string(*face.level) : "?");
    return canvas.pixmap();
}

}  // namespace vexil::tray
