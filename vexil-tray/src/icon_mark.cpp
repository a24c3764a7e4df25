/*
 * Produces the application icon as a square pixmap of the size asked for. vexil_mark chooses a
 * source image and scaled resamples it: box_taps works out, once per axis, which source pixels lie
 * under each destination pixel, and scaled multiplies the row and column weights of each pair. The
 * output is straight colour packed as 0xAARRGGBB. Width and height are scaled separately, so a
 * source that is not square is stretched to fill the square.
 */
#include "icon_mark.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <desktop_integration.hpp>
#include <vector>

namespace vexil::tray {
namespace {

// One source pixel's share in a destination pixel along one axis.
struct Tap {
    int index = 0;
    float weight = 0;
};

// For each of `to` destination pixels, the source pixels of `from` it
// covers and how much of each (a box filter; enlarging repeats pixels).
std::vector<std::vector<Tap>> box_taps(int from, int to) {
    // Source pixels per destination pixel: above 1 when shrinking, below 1 when enlarging.
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    for (int d = 0; d < to; ++d) {
        const float low = static_cast<float>(d) * scale;
        const float high = static_cast<float>(d + 1) * scale;
        // The min with `from` keeps a rounding error in `high` from reaching past the last source
        // pixel.
        for (int s = static_cast<int>(std::floor(low)); s < std::min(from, static_cast<int>(std::ceil(high)));
             ++s) {
            // The overlap of the two pixels' spans. Going from 3 to 2, scale is 1.5 and
            // destination 0 covers 0 to 1.5: source 0 overlaps by 1 and source 1 by 0.5, stored as
            // 2/3 and 1/3. Dividing by scale makes each destination's weights add up to 1.
            const float weight =
                std::min(high, static_cast<float>(s + 1)) - std::max(low, static_cast<float>(s));
            if (weight > 0) {
                taps[static_cast<std::size_t>(d)].push_back({s, weight / scale});
            }
        }
    }
    return taps;
}

Pixmap scaled(const data::IconImage& image, int size) {
    const auto columns = box_taps(image.width, size);
    const auto rows = box_taps(image.height, size);
    Pixmap pixmap{.size = size, .argb = {}};
    pixmap.argb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (const auto& row : rows) {
        for (const auto& column : columns) {
            // Colours are averaged weighted by alpha, so transparent pixels
            // (black or not) leave no dark fringe.
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& y : row) {
                for (const Tap& x : column) {
                    const std::size_t at =
                        (static_cast<std::size_t>(y.index) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x.index)) *
                        4;
                    // As the weights add up to 1 on both axes, the sum of these is already the
                    // averaged alpha on the 0..255 scale.
                    const float alpha = static_cast<float>(image.rgba[at + 3]) * x.weight * y.weight;
                    for (std::size_t c = 0; c < 3; ++c) {
                        sum[c] += static_cast<float>(image.rgba[at + c]) * alpha;
                    }
                    sum[3] += alpha;
                }
            }
            // Float sums can stray slightly above 255; without the clamp, the extra bit would
            // spill into the neighbouring channel when shifted.
            const auto byte = [](float value) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0F, 255.0F)));
            };
            // Half opaque red and half transparent gives a red sum of 255 * 127.5 and an alpha sum
            // of 127.5, so red comes back as 255 with alpha 128. A fully transparent pixel has no
            // colour to recover, and 0 avoids dividing by zero.
            const float unpremultiply = sum[3] > 0 ? 1 / sum[3] : 0;
            pixmap.argb.push_back(byte(sum[3]) << 24U | byte(sum[0] * unpremultiply) << 16U |
                                  byte(sum[1] * unpremultiply) << 8U | byte(sum[2] * unpremultiply));
        }
    }
    return pixmap;
}

}  // namespace

Pixmap vexil_mark(int size) {
    const std::vector<data::IconImage> images = data::icon_images();
    if (images.empty()) {
        return {.size = size,
                .argb = std::vector<std::uint32_t>(static_cast<std::size_t>(size) *
                                                   static_cast<std::size_t>(size))};
    }
    // This takes the first image that is large enough and falls back on the last, so "smallest"
    // and "largest" hold only while the images come in ascending order of size.
    const auto source = std::ranges::find_if(
        images, [&](const data::IconImage& image) { return image.width >= size && image.height >= size; });
    return scaled(source != images.end() ? *source : images.back(), size);
}

}  // namespace vexil::tray
