// The Razer devices present that Vexil does not know, each with the command
// that probes it and adds its model. They are listed, never opened; a
// keyboard or a dock can list a mouse collection too, so nothing here calls
// them mice.
#include <fmt/format.h>

#include <string>

#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {

void unknown_devices_list(const App& app) {
    label("Razer devices Vexil does not know:", Align::Centre);
    for (std::size_t i = 0; i < app.unknown_devices.size(); ++i) {
        const UnknownDevice& device = app.unknown_devices[i];
        const std::string ids = vid_pid_text(device.vendor_id, device.product_id);
        gap(4);
        label(device.product.empty() ? ids : fmt::format("{}  {}", ids, device.product), Align::Centre);
        copyable_text(fmt::format("##add {}", i).c_str(),
                      add_model_command(device.vendor_id, device.product_id), Align::Centre);
    }
    gap(4);
    label("Each command only reads from its device, then adds its model.", Align::Centre);
}

}  // namespace vexil::gui
