/*
 * Checks the decoded window icons: five square images from smallest to largest, four bytes per
 * pixel, clear in two opposite corners and opaque in the middle.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <desktop_integration.hpp>
#include <vector>

namespace vexil::gui {
namespace {

using data::IconImage;

unsigned char alpha_at(const IconImage& image, int x, int y) {
    // Pixels run row by row with alpha as the fourth byte. In a 16-pixel image, (15, 15) gives (15
    // * 16 + 15) * 4 + 3 = 1023, the last of 1024 bytes.
    const auto index =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
            4 +
        3;
    return image.rgba[index];
}

TEST(WindowIcon, EverySizeDecodesToRgbaOfTheMouseOnTransparency) {
    const std::vector<IconImage> images = data::icon_images();
    const std::vector<int> sizes{16, 32, 48, 64, 128};
    ASSERT_EQ(images.size(), sizes.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(image.width, sizes[i]);
        EXPECT_EQ(image.height, sizes[i]);
        // Must hold before alpha_at runs, which indexes without a bounds check.
        ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width * image.height * 4));
        // The silhouette leaves the corners clear and covers the middle.
        EXPECT_EQ(alpha_at(image, 0, 0), 0);
        EXPECT_EQ(alpha_at(image, image.width - 1, image.height - 1), 0);
        EXPECT_EQ(alpha_at(image, image.width / 2, image.height / 2), 255);
    }
}

}  // namespace
}  // namespace vexil::gui
