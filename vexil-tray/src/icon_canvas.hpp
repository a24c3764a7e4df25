// A small anti-aliased rasteriser for the tray icon: shapes are signed
// distances (negative inside, in pixels), painted one over another, each
// pixel's coverage taken from a grid of samples.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "icon.hpp"

namespace vexil::tray {

struct Point {
    float x = 0;
    float y = 0;
};

// A rectangle in pixels, y down.
struct Bounds {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Straight (not premultiplied) colour, each channel 0..1.
struct Colour {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

// Distances from a point to a rounded rectangle, a line segment and a
// closed polygon: negative inside (0 on a segment).
[[nodiscard]] float rounded_box_distance(Point p, Bounds box, float radius);
[[nodiscard]] float segment_distance(Point p, Point a, Point b);
[[nodiscard]] float polygon_distance(Point p, std::span<const Point> polygon);

class Canvas {
public:
    explicit Canvas(int size);

    // Paints `colour` where distance(point) <= 0, over what is there. Only
    // pixels touching `bounds` are visited, so it must hold the shape.
    template <class Distance>
    void paint(Bounds bounds, Colour colour, const Distance& distance) {
        const int left = clamped(bounds.left);
        const int top = clamped(bounds.top);
        const int right = clamped(bounds.right + 1);
        const int bottom = clamped(bounds.bottom + 1);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                int inside = 0;
                for (int sy = 0; sy < SAMPLES; ++sy) {
                    for (int sx = 0; sx < SAMPLES; ++sx) {
                        const Point p{static_cast<float>(x) + (static_cast<float>(sx) + 0.5F) / SAMPLES,
                                      static_cast<float>(y) + (static_cast<float>(sy) + 0.5F) / SAMPLES};
                        inside += distance(p) <= 0 ? 1 : 0;
                    }
                }
                if (inside > 0) {
                    blend(x, y, colour, static_cast<float>(inside) / (SAMPLES * SAMPLES));
                }
            }
        }
    }

    [[nodiscard]] Pixmap pixmap() const;

private:
    // Samples per pixel along each axis: 16 levels of coverage.
    static constexpr int SAMPLES = 4;

    [[nodiscard]] int clamped(float coordinate) const noexcept;
    void blend(int x, int y, Colour colour, float coverage);

    int size_;
    std::vector<Colour> premultiplied_;
};

}  // namespace vexil::tray
