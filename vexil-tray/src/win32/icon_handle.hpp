// The rendered icon as a Windows icon handle.
#pragma once

// First: windows.h defines `interface`, a name the library's header uses.
#include "icon.hpp"
// clang-format off
#include <windows.h>
// clang-format on

#include <memory>
#include <type_traits>

namespace vexil::tray::win32 {

struct IconDestroy {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroy>;

// An icon from a 32-bit top-down DIB section carrying the pixmap's alpha,
// with a mask for whatever draws without alpha; null when Windows refuses.
[[nodiscard]] IconHandle make_icon(const Pixmap& pixmap);

}  // namespace vexil::tray::win32
