// The window's icon: the application icon's embedded PNGs, decoded.
#pragma once

#include <cstddef>
#include <vector>

namespace vexil::gui {

// One decoded image: width * height pixels of 8-bit RGBA, rows top to bottom.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Every embedded size, smallest first; an image that does not decode is left
// out, so the window system gets what is usable.
[[nodiscard]] std::vector<IconImage> window_icon_images();

}  // namespace vexil::gui
