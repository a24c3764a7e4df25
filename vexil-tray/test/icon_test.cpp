/*
 * Checks what render_icon draws and which face icon_face picks for a battery view. The drawings
 * are not compared with stored images of the battery: helpers count opaque pixels and reduce a
 * pixmap to one dominant hue, and the tests compare that with the hue a level should have. Faces
 * that share a hue are compared pixel by pixel to show that they differ. The vexil mark is held
 * against the application icon's own pixels at the sizes the icon comes in, and only loosely at
 * the others.
 */
#include "icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <desktop_integration.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vexil::tray {
namespace {

// An empty level stands for no reading yet, which is a different face from a level of 0.
IconFace battery(std::optional<std::uint8_t> level, bool charging = false, bool grey = false) {
    return {.vexil_mark = false, .level = level, .charging = charging, .grey = grey};
}

IconFace mark() { return {.vexil_mark = true, .level = std::nullopt, .charging = false, .grey = false}; }

// Pixels are 0xAARRGGBB words, so 0x80FF2010 gives 0x80.
std::uint32_t alpha(std::uint32_t argb) { return argb >> 24U; }

// The limit of 200 out of 255 leaves out the fainter anti-aliased edge pixels, so a blurred
// outline cannot pass for a filled shape.
std::size_t opaque_pixels(const Pixmap& pixmap) {
    return static_cast<std::size_t>(
        std::ranges::count_if(pixmap.argb, [](std::uint32_t argb) { return alpha(argb) >= 200; }));
}

enum class Hue { Green, Amber, Red, Grey, Mixed };

// Lets a failed comparison print hue names instead of raw enum values.
std::string to_string(Hue hue) {
    switch (hue) {
        case Hue::Green:
            return "green";
        case Hue::Amber:
            return "amber";
        case Hue::Red:
            return "red";
        case Hue::Grey:
            return "grey";
        case Hue::Mixed:
            return "mixed";
    }
    return "?";
}

// The hue most of the icon's saturated, opaque pixels share (the bolt's
// yellow aside); grey when hardly any pixel is saturated (white digits, the
// dark outline and their anti-aliased edges are not).
Hue dominant_hue(const Pixmap& pixmap) {
    std::size_t green = 0;
    std::size_t amber = 0;
    std::size_t red = 0;
    for (const std::uint32_t argb : pixmap.argb) {
        if (alpha(argb) < 200) {
            continue;
        }
        const auto r = static_cast<float>((argb >> 16U) & 0xFFU) / 255;
        const auto g = static_cast<float>((argb >> 8U) & 0xFFU) / 255;
        const auto b = static_cast<float>(argb & 0xFFU) / 255;
        const float max = std::max({r, g, b});
        const float min = std::min({r, g, b});
        // Skips dark and washed-out pixels. Brightness is tested first, so black, with a max of 0,
        // never reaches the division.
        if (max < 0.3F || (max - min) / max < 0.5F) {
            continue;
        }
        // The usual hue angle in degrees, by which channel is largest. For 240, 160, 32 red leads,
        // giving 60 * 128 / 208, about 37, which counts as amber.
        float hue = 0;
        if (max == r) {
            hue = 60 * (g - b) / (max - min);
        } else if (max == g) {
            hue = 60 * (2 + (b - r) / (max - min));
        } else {
            hue = 60 * (4 + (r - g) / (max - min));
        }
        // Only the red branch can go below zero, when blue exceeds green: 255, 0, 51 gives -12,
        // which becomes 348 and counts as red.
        hue = hue < 0 ? hue + 360 : hue;
        // Red lies on both sides of 0. Hues from 48 up to 80, where the bolt's yellow falls, and
        // from 170 up to 340 are counted nowhere, so they do not weigh in the shares below.
        if (hue < 20 || hue >= 340) {
            ++red;
        } else if (hue < 48) {
            ++amber;
        } else if (hue >= 80 && hue < 170) {
            ++green;
        }
    }
    const std::size_t coloured = green + amber + red;
    // Under 2 percent coloured pixels means grey. At size 22 there are 484 pixels: 9 coloured ones
    // give 450 and stay grey, while 10 give 500 and go on. This also keeps a count of zero from
    // passing the next test as green.
    if (coloured * 50 < pixmap.argb.size()) {
        return Hue::Grey;
    }
    // A hue must hold at least nine tenths of the coloured pixels, so a face drawn in two colours
    // comes out as Mixed and matches no expected hue. Multiplying keeps the test in whole numbers.
    if (green * 10 >= coloured * 9) {
        return Hue::Green;
    }
    if (amber * 10 >= coloured * 9) {
        return Hue::Amber;
    }
    return red * 10 >= coloured * 9 ? Hue::Red : Hue::Mixed;
}

struct FaceCase {
    const char* name;
    IconFace face;
    Hue hue;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const FaceCase& face_case, std::ostream* out) { *out << face_case.name; }

class IconColour : public testing::TestWithParam<std::tuple<FaceCase, int>> {};

TEST_P(IconColour, IsASquareBatteryOfTheLevelsColour) {
    const auto& [face_case, size] = GetParam();
    const Pixmap pixmap = render_icon(face_case.face, size);
    // These two stop the test on a wrong size, since front() and back() below need a pixmap that
    // is not empty.
    ASSERT_EQ(pixmap.size, size);
    ASSERT_EQ(pixmap.argb.size(), static_cast<std::size_t>(size * size));
    // The battery fills most of the square, and leaves the corners clear.
    EXPECT_GT(opaque_pixels(pixmap) * 2, pixmap.argb.size());
    EXPECT_EQ(alpha(pixmap.argb.front()), 0U);
    EXPECT_EQ(alpha(pixmap.argb.back()), 0U);
    EXPECT_EQ(to_string(dominant_hue(pixmap)), to_string(face_case.hue));
}

// The levels sit on both sides of each colour change: 51 is green and 50 amber, 20 is amber and 19
// red. Charging does not change the colour, while grey overrides both level and charging. The
// Extremes suite below picks its faces from this array by index (Full, ChargingHigh and
// AsleepHigh), so a new entry belongs at the end.
const FaceCase FACES[] = {
    {"Full", battery(100), Hue::Green},
    {"JustAboveHalf", battery(51), Hue::Green},
    {"Half", battery(50), Hue::Amber},
    {"Twenty", battery(20), Hue::Amber},
    {"JustBelowTwenty", battery(19), Hue::Red},
    {"Empty", battery(0), Hue::Red},
    {"ChargingHigh", battery(78, true), Hue::Green},
    {"ChargingLow", battery(12, true), Hue::Red},
    {"AsleepHigh", battery(78, false, true), Hue::Grey},
    {"AsleepLowCharging", battery(12, true, true), Hue::Grey},
    {"NoReadingYet", battery(std::nullopt), Hue::Grey},
};

// Gives names such as Full_22. GoogleTest accepts only letters, digits and underscores here, and
// the size keeps the names unique.
std::string case_name(const testing::TestParamInfo<std::tuple<FaceCase, int>>& info) {
    return std::string{std::get<0>(info.param).name} + "_" + std::to_string(std::get<1>(info.param));
}

// Each of the 11 faces is drawn at each of the three sizes, 33 tests in all.
INSTANTIATE_TEST_SUITE_P(Faces, IconColour,
                         testing::Combine(testing::ValuesIn(FACES), testing::Values(22, 32, 48)), case_name);
// Any size a host may ask for.
INSTANTIATE_TEST_SUITE_P(Extremes, IconColour,
                         testing::Combine(testing::Values(FACES[0], FACES[6], FACES[8]),
                                          testing::Values(16, 256)),
                         case_name);

// What tells two faces of one colour apart is what they show: the digits,
// the bolt, the question mark.
TEST(IconDrawing, DiffersWhereOnlyTheDigitsOrTheBoltDiffer) {
    struct Pair {
        const char* name;
        IconFace one;
        IconFace other;
    };
    // The two faces of a pair mostly share a colour, so the hue test could not tell them apart. In
    // the last pair both are grey, and only the question mark against the digit 0 separates them.
    const Pair pairs[] = {
        {"78 and 87", battery(78), battery(87)},
        {"78 and 79", battery(78), battery(79)},
        {"10 and 100", battery(10), battery(100)},
        {"8 and 0", battery(8), battery(0)},
        {"bolt", battery(78), battery(78, true)},
        {"nothing read and asleep at 0", battery(std::nullopt), battery(0, false, true)},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // Digits must stay distinct at a small size too, where one stroke may be only a pixel or
        // so wide.
        for (const int size : {22, 48}) {
            EXPECT_NE(render_icon(pair.one, size).argb, render_icon(pair.other, size).argb) << size;
        }
    }
}

// Going through 0 to 100 covers one, two and three digits, 100 being the widest text to fit.
TEST(IconDrawing, EveryLevelFitsAndIsDrawnTheSameEachTime) {
    for (int level = 0; level <= 100; ++level) {
        SCOPED_TRACE(level);
        const IconFace face = battery(static_cast<std::uint8_t>(level));
        const Pixmap pixmap = render_icon(face, 22);
        EXPECT_EQ(pixmap.argb, render_icon(face, 22).argb);
        // White digit pixels are there, inside the battery (never in the
        // transparent corners' columns).
        const auto white = std::ranges::count(pixmap.argb, 0xFFFFFFFFU);
        EXPECT_GT(white, 10);
        // Index y * size is the first pixel of row y, so this walks the leftmost column, which
        // digits running over the battery's left edge would reach.
        for (int y = 0; y < pixmap.size; ++y) {
            EXPECT_NE(pixmap.argb[static_cast<std::size_t>(y * pixmap.size)], 0xFFFFFFFFU);
        }
    }
}

TEST(IconDrawing, NoSizeGivesAnEmptyPixmap) {
    for (const IconFace& face : {battery(78), mark()}) {
        for (const int size : {0, -1}) {
            const Pixmap pixmap = render_icon(face, size);
            EXPECT_EQ(pixmap.size, 0) << size;
            EXPECT_TRUE(pixmap.argb.empty()) << size;
        }
    }
}

TEST(VexilMark, IsTheApplicationIconAtItsOwnSizesAndScaledBetween) {
    const std::vector<data::IconImage> images = data::icon_images();
    // Without any images the loop below would pass while checking nothing.
    ASSERT_FALSE(images.empty());
    for (const data::IconImage& image : images) {
        SCOPED_TRACE(image.width);
        const Pixmap pixmap = render_icon(mark(), image.width);
        // Four bytes make one pixel. The counts must agree before the loop indexes both buffers.
        ASSERT_EQ(pixmap.argb.size(), image.rgba.size() / 4);
        for (std::size_t i = 0; i < pixmap.argb.size(); ++i) {
            // The icon stores bytes as red, green, blue, alpha, while the pixmap holds ARGB words:
            // bytes 11 22 33 44 (hex) become 0x44112233.
            const std::uint32_t expected = static_cast<std::uint32_t>(image.rgba[i * 4 + 3]) << 24U |
                                           static_cast<std::uint32_t>(image.rgba[i * 4]) << 16U |
                                           static_cast<std::uint32_t>(image.rgba[i * 4 + 1]) << 8U |
                                           image.rgba[i * 4 + 2];
            // Fully transparent pixels may carry any colour.
            if (alpha(expected) != 0) {
                ASSERT_EQ(pixmap.argb[i], expected) << i;
            } else {
                ASSERT_EQ(alpha(pixmap.argb[i]), 0U) << i;
            }
        }
    }
    // Scaled pixels are not predicted exactly. Clear corners, a solid centre and more than a
    // quarter of the area opaque are enough to catch an empty, shifted or badly cropped mark.
    for (const int size : {22, 24, 200, 256}) {
        SCOPED_TRACE(size);
        const Pixmap pixmap = render_icon(mark(), size);
        ASSERT_EQ(pixmap.argb.size(), static_cast<std::size_t>(size * size));
        EXPECT_EQ(alpha(pixmap.argb.front()), 0U);
        // Row size / 2, column size / 2: for 22 that is 11 * 22 + 11 = 253.
        EXPECT_EQ(alpha(pixmap.argb[static_cast<std::size_t>(size / 2 * size + size / 2)]), 255U);
        EXPECT_GT(opaque_pixels(pixmap) * 4, pixmap.argb.size());
    }
}

// The name is the same in every view, so only mouse, charge and asleep can account for a different
// face.
session::BatteryView view(session::BatteryView::Mouse mouse, std::optional<BatteryCharge> charge,
                          bool asleep) {
    session::BatteryView result;
    result.mouse = mouse;
    result.name = "Razer Viper V2 Pro (Wireless)";
    result.charge = charge;
    result.asleep = asleep;
    return result;
}

TEST(IconFace, FollowsTheView) {
    using Mouse = session::BatteryView::Mouse;
    struct Case {
        const char* name;
        session::BatteryView view;
        IconFace face;
    };
    // Without a usable mouse, absent or refused, the mark is shown. Sleep only turns the battery
    // grey: the last level of 78 stays, and a missing reading stays missing rather than becoming
    // 0.
    const Case cases[] = {
        {"no mouse", view(Mouse::None, std::nullopt, false), mark()},
        {"refused", view(Mouse::Refused, std::nullopt, false), mark()},
        {"not read yet", view(Mouse::Present, std::nullopt, false), battery(std::nullopt)},
        {"read", view(Mouse::Present, BatteryCharge{78, false}, false), battery(78)},
        {"charging", view(Mouse::Present, BatteryCharge{78, true}, false), battery(78, true)},
        {"asleep", view(Mouse::Present, BatteryCharge{78, false}, true), battery(78, false, true)},
        {"asleep before any reading", view(Mouse::Present, std::nullopt, true),
         battery(std::nullopt, false, true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icon_face(c.view), c.face) << c.name;
    }
}

}  // namespace
}  // namespace vexil::tray
