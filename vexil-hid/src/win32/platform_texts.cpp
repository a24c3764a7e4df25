// The library's texts on Windows, where another program holding the mouse
// is the usual reason it cannot be opened.
#include "platform_texts.hpp"

namespace vexil {

std::string_view permission_denied_text() noexcept {
    return "permission denied opening Razer HID device. Close other programs that control the mouse, or "
           "run Vexil as administrator";
}

}  // namespace vexil
