// Prints one AppStream <modalias> element per catalogue model, in catalogue
// order, so the metainfo's hardware list is generated from the catalogue.
#include <fmt/format.h>

#include <vexil/hid.hpp>

int main() {
    for (const vexil::DeviceSpec& spec : vexil::DEVICE_CATALOGUE) {
        fmt::print("    <modalias>usb:v{:04X}p{:04X}d*</modalias>\n", spec.vendor_id, spec.product_id);
    }
    return 0;
}
