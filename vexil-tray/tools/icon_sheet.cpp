// Writes the README's picture of the tray icon's states: for each size the
// host asks for, one row of states, on a light panel and on a dark one.
//
//   vexil_tray_icon_sheet OUTPUT.png
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "icon.hpp"

namespace {

using vexil::tray::IconFace;

IconFace battery(std::optional<std::uint8_t> level, bool charging = false, bool grey = false) {
    return {.vexil_mark = false, .level = level, .charging = charging, .grey = grey};
}

// The order the README describes, left to right.
const IconFace STATES[] = {
    battery(78),
    battery(35),
    battery(12),
    battery(78, true),
    battery(12, true),
    battery(78, false, true),
    battery(100),
    battery(std::nullopt),
    {.vexil_mark = true, .level = std::nullopt, .charging = false, .grey = false},
};
// Opaque ARGB colours, one per half of the sheet. Drawing relies on the full alpha, because it
// writes every blended pixel as opaque.
constexpr std::uint32_t PANELS[] = {0xFFEDEDED, 0xFF2B2B2B};
// Ascending: the last entry is used as the largest size, which sets the column width.
constexpr int SIZES[] = {22, 32, 48};
constexpr int GAP = 8;

// Four bytes per pixel, row after row from the top with no padding. No method checks its
// coordinates, so callers must stay within width and height.
struct Sheet {
    int width;
    int height;
    std::vector<unsigned char> rgba;

    // The right and bottom edges are exclusive, so neighbouring areas can share a bound.
    void fill(int left, int top, int right, int bottom, std::uint32_t argb) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                put(x, y, argb);
            }
        }
    }
    // Turns a packed ARGB value into the R, G, B, A byte order the PNG writer takes: 0x80112233 is
    // stored as 11 22 33 80. Each cast keeps only the low eight bits.
    void put(int x, int y, std::uint32_t argb) {
        const auto at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        rgba[at] = static_cast<unsigned char>(argb >> 16U);
        rgba[at + 1] = static_cast<unsigned char>(argb >> 8U);
        rgba[at + 2] = static_cast<unsigned char>(argb);
        rgba[at + 3] = static_cast<unsigned char>(argb >> 24U);
    }
    [[nodiscard]] std::uint32_t get(int x, int y) const {
        const auto at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return static_cast<std::uint32_t>(rgba[at + 3]) << 24U | static_cast<std::uint32_t>(rgba[at]) << 16U |
               static_cast<std::uint32_t>(rgba[at + 1]) << 8U | rgba[at + 2];
    }
    // The icon's straight ARGB over the opaque panel.
    void draw(const vexil::tray::Pixmap& icon, int left, int top) {
        for (int y = 0; y < icon.size; ++y) {
            for (int x = 0; x < icon.size; ++x) {
                const std::uint32_t source =
                    icon.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.size) +
                              static_cast<std::size_t>(x)];
                const std::uint32_t under = get(left + x, top + y);
                const std::uint32_t alpha = source >> 24U;
                std::uint32_t mixed = 0xFF000000;
                // Each colour channel is weighted by the icon's alpha, and adding 127 rounds the
                // division to the nearest value. With 200 over 43 at alpha 128, the sum 31061
                // gives 122, where plain division would give 121. Alpha 0 leaves the panel colour
                // unchanged.
                for (const unsigned shift : {0U, 8U, 16U}) {
                    const std::uint32_t channel = (((source >> shift) & 0xFFU) * alpha +
                                                   ((under >> shift) & 0xFFU) * (255 - alpha) + 127) /
                                                  255;
                    mixed |= channel << shift;
                }
                put(left + x, top + y, mixed);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vexil_tray_icon_sheet OUTPUT.png\n", stderr);
        return 2;
    }
    constexpr int COLUMNS = static_cast<int>(std::size(STATES));
    // One gap above the first row and one below each row: 8 + 30 + 40 + 56 = 134 pixels per panel.
    int panel_height = GAP;
    for (const int size : SIZES) {
        panel_height += size + GAP;
    }
    // Nine columns of 48 plus a gap, after the left gap, make 512 pixels.
    const int width = GAP + COLUMNS * (SIZES[std::size(SIZES) - 1] + GAP);
    Sheet sheet{width, panel_height * 2,
                std::vector<unsigned char>(static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(panel_height) * 2 * 4)};
    for (int panel = 0; panel < 2; ++panel) {
        const int panel_top = panel * panel_height;
        // The panel must be filled before its icons are drawn, since blending reads the pixels
        // already there.
        sheet.fill(0, panel_top, width, panel_top + panel_height, PANELS[panel]);
        int top = panel_top + GAP;
        for (const int size : SIZES) {
            // Each state sits in a column as wide as the largest icon, centred.
            const int cell = SIZES[std::size(SIZES) - 1];
            for (int column = 0; column < COLUMNS; ++column) {
                // A 22-pixel icon in a 48-pixel cell is shifted by 13, so the first one starts at
                // x = 21.
                const int left = GAP + column * (cell + GAP) + (cell - size) / 2;
                sheet.draw(vexil::tray::render_icon(STATES[column], size), left, top);
            }
            top += size + GAP;
        }
    }
    // The writer returns 0 on failure. The last argument is the length of a row in bytes, which
    // matches the unpadded buffer.
    if (stbi_write_png(argv[1], sheet.width, sheet.height, 4, sheet.rgba.data(), sheet.width * 4) == 0) {
        std::fprintf(stderr, "vexil_tray_icon_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
