/*
 * Measures how far a point lies from a shape's edge and keeps the pixels that shapes are blended
 * onto. Box and polygon distances are negative inside, so a caller widens a shape by subtracting
 * from its distance. Blending follows call order, later shapes covering earlier ones, and the
 * pixmap is converted from premultiplied colour at the end.
 */
#include "icon_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vexil::tray {

float rounded_box_distance(Point p, Bounds box, float radius) {
    const float centre_x = (box.left + box.right) / 2;
    const float centre_y = (box.top + box.bottom) / 2;
    const float dx = std::abs(p.x - centre_x) - ((box.right - box.left) / 2 - radius);
    const float dy = std::abs(p.y - centre_y) - ((box.bottom - box.top) / 2 - radius);
    const float outside = std::hypot(std::max(dx, 0.0F), std::max(dy, 0.0F));
    // For a box from 0 to 10 with radius 2, the point (10, 5) gives 2 + 0 - 2 = 0, on the edge;
    // the centre gives 0 - 3 - 2 = -5.
    return outside + std::min(std::max(dx, dy), 0.0F) - radius;
}

float segment_distance(Point p, Point a, Point b) {
    const float ab_x = b.x - a.x;
    const float ab_y = b.y - a.y;
    const float length_squared = ab_x * ab_x + ab_y * ab_y;
    float t = 0;
    // A segment of no length keeps t at 0, giving the distance to a instead of dividing by zero.
    if (length_squared > 0) {
        t = std::clamp(((p.x - a.x) * ab_x + (p.y - a.y) * ab_y) / length_squared, 0.0F, 1.0F);
    }
    return std::hypot(p.x - (a.x + t * ab_x), p.y - (a.y + t * ab_y));
}

float polygon_distance(Point p, std::span<const Point> polygon) {
    float nearest = INFINITY;
    bool inside = false;
    // Starting j at the last point closes the outline.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i];
        const Point b = polygon[j];
        nearest = std::min(nearest, segment_distance(p, a, b));
        // Even-odd rule: count the edges a ray to the right crosses.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside ? -nearest : nearest;
}

Canvas::Canvas(int size)
    : size_{size},
      premultiplied_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), Colour{0, 0, 0, 0}) {}

// Can return size_ itself, one past the last pixel.
int Canvas::clamped(float coordinate) const noexcept {
    return std::clamp(static_cast<int>(std::floor(coordinate)), 0, size_);
}

// The colour comes in straight and is stored premultiplied; x and y must lie below size_, as
// nothing checks them.
void Canvas::blend(int x, int y, Colour colour, float coverage) {
    Colour& pixel = premultiplied_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) +
                                   static_cast<std::size_t>(x)];
    const float alpha = colour.alpha * coverage;
    const float keep = 1 - alpha;
    pixel = {colour.red * alpha + pixel.red * keep, colour.green * alpha + pixel.green * keep,
             colour.blue * alpha + pixel.blue * keep, alpha + pixel.alpha * keep};
}

Pixmap Canvas::pixmap() const {
    const auto byte = [](float value) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255));
    };
    Pixmap pixmap{.size = size_, .argb = {}};
    pixmap.argb.reserve(premultiplied_.size());
    for (const Colour& pixel : premultiplied_) {
        // Half-covered white is stored as 0.5 throughout and comes out as 0x80FFFFFF; an untouched
        // pixel stays 0.
        const float unpremultiply = pixel.alpha > 0 ? 1 / pixel.alpha : 0;
        pixmap.argb.push_back(byte(pixel.alpha) << 24U | byte(pixel.red * unpremultiply) << 16U |
                              byte(pixel.green * unpremultiply) << 8U | byte(pixel.blue * unpremultiply));
    }
    return pixmap;
}

}  // namespace vexil::tray
