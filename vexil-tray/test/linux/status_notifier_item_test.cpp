// The item's IconPixmap bytes: ARGB32 in network byte order, whatever the
// host's own byte order.
#include "status_notifier_item.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vexil::tray::Pixmap;
using vexil::tray::dbus::network_order;

TEST(IconPixmapBytes, AlphaRedGreenBlueInThatOrderPerPixelRowByRow) {
    const Pixmap pixmap{.size = 2, .argb = {0x80ff2010, 0xff000000, 0x00123456, 0x01020304}};
    const auto icon = network_order(pixmap);
    EXPECT_EQ(icon.size, 2);
    EXPECT_EQ(icon.argb, (std::vector<std::uint8_t>{0x80, 0xff, 0x20, 0x10, 0xff, 0x00, 0x00, 0x00,  //
                                                    0x00, 0x12, 0x34, 0x56, 0x01, 0x02, 0x03, 0x04}));
}

}  // namespace
