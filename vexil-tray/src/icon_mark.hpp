// The Vexil application icon at any size, from the PNGs the build renders.
#pragma once

#include "icon.hpp"

namespace vexil::tray {

// The smallest embedded PNG at least `size` wide (else the largest), scaled
// to `size` by averaging the source pixels each one covers. Transparent when
// no PNG decodes.
[[nodiscard]] Pixmap vexil_mark(int size);

}  // namespace vexil::tray
