// The Mouse selector: which of the supported mice present the window
// configures. Drawn only when there is another mouse to choose.
#include <string>
#include <vector>

#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {

bool mouse_selector(App& app) {
    if (!app.has_other_mice()) {
        return false;
    }
    std::vector<std::string> labels;
    // The connected mouse is shown as chosen; while none is connected,
    // nothing is until one is chosen.
    const std::string_view connected = app.connected_path();
    std::size_t chosen = app.present_mice.size();
    for (std::size_t i = 0; i < app.present_mice.size(); ++i) {
        labels.push_back(app.present_mice[i].label);
        if (!connected.empty() && app.present_mice[i].entry.path == connected) {
            chosen = i;
        }
    }
    if (combo("Mouse", chosen, labels)) {
        app.choose_mouse(app.present_mice[chosen]);
    }
    return true;
}

}  // namespace vexil::gui
