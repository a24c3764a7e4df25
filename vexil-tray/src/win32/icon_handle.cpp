// A 32-bit DIB's bytes are B, G, R, A: one 0xAARRGGBB word per pixel on a
// little-endian machine, the pixmap's own layout. Icons take straight
// alpha (as .ico files store it); Windows premultiplies when it draws, so
// the pixels are copied as they are.
#include "icon_handle.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vexil::tray::win32 {
namespace {

struct ObjectDelete {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDelete>;

Bitmap colour_bitmap(const Pixmap& pixmap) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = pixmap.size;
    header.bV5Height = -pixmap.size;  // negative: rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    Bitmap bitmap{CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0)};
    if (bitmap == nullptr || bits == nullptr) {
        return nullptr;
    }
    std::memcpy(bits, pixmap.argb.data(), pixmap.argb.size() * sizeof(std::uint32_t));
    return bitmap;
}

// One bit a pixel, rows padded to 16 bits: set where the pixel is fully
// transparent, so drawing without alpha leaves the background there.
Bitmap mask_bitmap(const Pixmap& pixmap) {
    const auto size = static_cast<std::size_t>(pixmap.size);
    const std::size_t stride = (size + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(stride * size, 0);
    for (std::size_t y = 0; y < size; ++y) {
        for (std::size_t x = 0; x < size; ++x) {
            if ((pixmap.argb[y * size + x] >> 24) == 0) {
                bits[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
            }
        }
    }
    return Bitmap{CreateBitmap(pixmap.size, pixmap.size, 1, 1, bits.data())};
}

}  // namespace

IconHandle make_icon(const Pixmap& pixmap) {
    if (pixmap.size <= 0 ||
        pixmap.argb.size() != static_cast<std::size_t>(pixmap.size) * static_cast<std::size_t>(pixmap.size)) {
        return nullptr;
    }
    const Bitmap colour = colour_bitmap(pixmap);
    const Bitmap mask = mask_bitmap(pixmap);
    if (colour == nullptr || mask == nullptr) {
        return nullptr;
    }
    // The icon keeps its own copies of both bitmaps.
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.get();
    info.hbmColor = colour.get();
    return IconHandle{CreateIconIndirect(&info)};
}

}  // namespace vexil::tray::win32
