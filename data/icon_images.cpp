/*
 * Decodes the PNG window icons into RGBA pixels, in their given order, leaving out those that
 * fail, so the result may be empty.
 */
#include <stb_image.h>

#include <desktop_integration.hpp>
#include <limits>
#include <memory>
#include <span>

namespace vexil::data {
namespace {

// Frees stb_image's buffer on every way out, even when push_back throws.
struct ImageRelease {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::vector<IconImage> icon_images() {
    constexpr int RGBA = 4;
    std::vector<IconImage> images;
    for (const std::span<const unsigned char> png : window_icon_pngs()) {
        // stb_image takes the length as an int, so a larger size would not survive the cast.
        if (png.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            continue;
        }
        int width = 0;
        int height = 0;
        int channels = 0;
        const std::unique_ptr<unsigned char, ImageRelease> pixels{stbi_load_from_memory(
            png.data(), static_cast<int>(png.size()), &width, &height, &channels, RGBA)};
        if (pixels == nullptr || width <= 0 || height <= 0) {
            continue;
        }
        // Always four bytes per pixel, whatever the file holds: 32 x 32 gives 4096.
        const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * RGBA;
        images.push_back({.width = width, .height = height, .rgba = {pixels.get(), pixels.get() + size}});
    }
    return images;
}

}  // namespace vexil::data
