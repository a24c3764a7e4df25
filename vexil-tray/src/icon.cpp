#include "icon.hpp"

#include <algorithm>
#include <array>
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
constexpr std::array<Point, 7> BOLT_SHAPE{
    {{0.62F, 0.0F}, {0.08F, 0.58F}, {0.44F, 0.58F}, {0.30F, 1.0F}, {0.92F, 0.38F}, {0.56F, 0.38F}, {0.82F, 0.0F}}};

// Where things go, in pixels, for an icon `size` wide.
struct Layout {
    float outline;  // the dark edge around the battery, the digits and the bolt
    float pen;      // the digits' stroke width
    Bounds body;    // the battery, its outline included
    float radius;
    Bounds nub;
    Bounds bolt;
    Bounds text;  // where the digits' centre lines (and pens) fit
};

Layout layout(int size, bool charging) {
    const auto s = static_cast<float>(size);
    const float outline = std::max(1.0F, s * 0.045F);
    const Bounds body{s * 0.02F, s * 0.14F, s * 0.86F, s * 0.86F};
    return {
        .outline = outline,
        .pen = std::max(1.9F, s * 0.1F),
        .body = body,
        .radius = s * 0.1F,
        .nub = {body.right - outline * 2, s * 0.34F, s * 0.98F, s * 0.66F},
        .bolt = {s * 0.66F, s * 0.0F, s * 1.0F, s * 1.0F},
        .text = {body.left + outline, body.top + outline, (charging ? s * 0.74F : body.right) - outline,
                 body.bottom - outline},
    };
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
    const float half_pen = at.pen / 2;
    const Bounds lines = grown(at.text, -half_pen);
    // Narrow glyphs with room between them, so the battery's colour shows
    // around each digit's outline.
    const float height = lines.bottom - lines.top;
    const std::vector<Stroke> strokes =
        text_strokes(text, lines, height, height * 0.42F, at.pen + at.outline * 2 + 1);
    const auto distance = [&](Point p) {
        float nearest = at.text.right;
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
