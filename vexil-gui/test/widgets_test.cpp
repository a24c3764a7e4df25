// The widget kinds, drawn headless and operated with real ImGui input.
#include "widgets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless.hpp"

namespace vexil::gui {
namespace {

using test::Harness;

// Shares its name with a struct of the Power page tests. The unnamed namespace keeps the two types
// apart when both files are linked into one program.
struct SliderCase {
    std::string name;
    int min;
    int max;
    int step;
    int start;
    int typed;
    int expected;
};

class SliderTyping : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderTyping, ClampsAndSnaps) {
    const SliderCase& c = GetParam();
    std::uint16_t field = static_cast<std::uint16_t>(c.start);
    // ImGui shows only the part before "##" and uses the whole label as the id. The lookups below
    // go by the visible part. The lambda captures the field by reference, so each frame draws its
    // current value.
    Harness h([&] { slider("counts per inch##dpi", field, c.min, c.max, c.step); });
    // Input is aimed at widgets recorded in the latest frame, so one frame must be drawn before
    // the first action.
    h.frame();
    ASSERT_TRUE(h.set_slider("counts per inch", c.typed));
    EXPECT_EQ(field, c.expected);
    // Draws once more so that the record is made from the changed field, not from the value it had
    // during the input.
    h.frame();
    EXPECT_EQ(h.find("counts per inch")->value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, SliderTyping,
    ::testing::Values(SliderCase{"StepRoundsUp", 100, 16000, 50, 800, 1234, 1250},
                      SliderCase{"StepRoundsDown", 100, 16000, 50, 800, 1224, 1200},
                      SliderCase{"StepIsCountedFromMin", 130, 1000, 50, 130, 200, 180},
                      SliderCase{"AboveMaxClamps", 100, 16000, 50, 800, 40000, 16000},
                      SliderCase{"BelowMinClamps", 100, 16000, 50, 800, 7, 100},
                      SliderCase{"MaxOffTheGridSnapsBelowIt", 100, 1020, 50, 800, 1020, 1000},
                      SliderCase{"NoStepTakesAnyWholeValue", 100, 16000, 0, 800, 1234, 1234},
                      SliderCase{"NoStepClampsToo", 5, 25, 0, 15, 26, 25}),
    [](const auto& info) { return info.param.name; });

struct PressCase {
    std::string name;
    int min;
    int max;
    int step;
    float fraction;
    int expected;
};

class SliderPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(SliderPress, ReachesTheEnds) {
    const PressCase& c = GetParam();
    // One byte wide, beside a 16-bit field in the same window, so both field types are drawn. In
    // the Right case the expected 255 is the largest value the byte can hold.
    std::uint8_t field = 128;
    std::uint16_t wide = 800;
    Harness h([&] {
        slider("##narrow", field, c.min, c.max, c.step);
        slider("##wide", wide, 100, 16000, 50);
    });
    h.frame();
    ASSERT_TRUE(h.press_slider("##narrow", c.fraction));
    EXPECT_EQ(field, c.expected);
    EXPECT_EQ(wide, 800) << "the other slider stays untouched";
}

INSTANTIATE_TEST_SUITE_P(Widgets, SliderPress,
                         ::testing::Values(PressCase{"Left", 0, 255, 0, 0.0F, 0},
                                           PressCase{"Right", 0, 255, 0, 1.0F, 255},
                                           PressCase{"LeftWithStep", 1, 4, 1, 0.0F, 1},
                                           PressCase{"RightWithStep", 1, 4, 1, 1.0F, 4}),
                         [](const auto& info) { return info.param.name; });

// Drawing alone brings the field into range and reports it as a change: the first frame turns
// 50000 into 16000 and returns true. The flag is overwritten in each frame, so after the second it
// tells that nothing changed again.
TEST(Slider, ClampsAFieldOutsideItsRangeWithoutInput) {
    std::uint16_t field = 50000;
    bool changed = false;
    Harness h([&] { changed = slider("X##stage", field, 100, 16000); });
    h.frame();
    EXPECT_EQ(field, 16000);
    EXPECT_TRUE(changed);
    h.frame();
    EXPECT_FALSE(changed) << "an in-range value is left alone";
}

// 1234 lies between the grid points 1200 and 1250 but inside the range, so merely showing it must
// not round it. Snapping belongs to user input, as in SliderTyping.
TEST(Slider, KeepsAnOffGridValueUntilTheUserMovesIt) {
    std::uint16_t field = 1234;
    Harness h([&] { slider("dpi", field, 100, 16000, 50); });
    h.frames(2);
    EXPECT_EQ(field, 1234);
}

// Radio buttons and selectable labels share their binding rules.
struct BindingCase {
    std::string name;
    WidgetKind kind;
};

class Binding : public ::testing::TestWithParam<BindingCase> {};

TEST_P(Binding, ShowsAndSetsTheBoundValue) {
    const WidgetKind kind = GetParam().kind;
    // Starts on the last option drawn, so a widget that always marked the first one as chosen
    // would fail.
    EffectKind field = EffectKind::Spectrum;
    int clicks = 0;
    // Draws one option with the widget under test. All three share the field, and clicks adds up
    // over all options and frames, which shows a click reported twice.
    const auto draw = [&](const char* label, EffectKind value) {
        const bool clicked =
            kind == WidgetKind::Radio ? radio(label, field, value) : selectable(label, field, value);
        clicks += clicked ? 1 : 0;
    };
    Harness h([&] {
        draw("Off", EffectKind::Off);
        draw("Static", EffectKind::Static);
        draw("Spectrum", EffectKind::Spectrum);
    });
    h.frame();
    // Reads the recorder anew at each call, so it tells what the latest frame drew as chosen.
    const auto chosen = [&] {
        std::vector<std::string> names;
        for (const WidgetRecord* w : h.recorder().of_kind(kind)) {
            if (w->chosen) {
                names.push_back(w->text);
            }
        }
        return names;
    };
    EXPECT_EQ(h.texts(kind), (std::vector<std::string>{"Off", "Static", "Spectrum"}));
    EXPECT_EQ(chosen(), std::vector<std::string>{"Spectrum"});
    // The record holds the option's own value, 1 for Static, although the field is still Spectrum,
    // which is 2.
    EXPECT_EQ(h.find("Static")->value, 1);

    ASSERT_TRUE(h.click("Static"));
    EXPECT_EQ(field, EffectKind::Static);
    EXPECT_EQ(clicks, 1);
    // Needed before reading the chosen marks: options drawn earlier in the click's frame may still
    // show the old choice.
    h.frame();
    EXPECT_EQ(chosen(), std::vector<std::string>{"Static"});

    ASSERT_TRUE(h.click("Static"));
    EXPECT_EQ(field, EffectKind::Static) << "clicking the chosen one keeps it";
}

INSTANTIATE_TEST_SUITE_P(Widgets, Binding,
                         ::testing::Values(BindingCase{"Radio", WidgetKind::Radio},
                                           BindingCase{"Selectable", WidgetKind::Selectable}),
                         [](const auto& info) { return info.param.name; });

// A click spans a press and a release, and the counter sums every frame, so a button that reported
// both, or kept reporting while idle, would exceed 1.
TEST(Button, ReportsAClickOnlyInTheReleaseFrame) {
    int clicks = 0;
    int other = 0;
    Harness h([&] {
        clicks += button("Apply DPI") ? 1 : 0;
        other += button("Apply stages") ? 1 : 0;
    });
    h.frame();
    ASSERT_TRUE(h.click("Apply DPI"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);
    h.frames(3);
    EXPECT_EQ(clicks, 1);
}

// A false result tells a test that its target was missing; the other tests assert on it so that a
// mistyped label cannot pass unnoticed.
TEST(Harness, DoesNotClickWhatWasNotDrawn) {
    int clicks = 0;
    Harness h([&] { clicks += button("Apply DPI") ? 1 : 0; });
    h.frame();
    EXPECT_FALSE(h.click("Apply idle"));
    EXPECT_EQ(clicks, 0);
}

TEST(ColorButton, WritesEveryPickerChangeAtOnce) {
    Rgb color{255, 0, 0};
    Harness h([&] { color_button("##first", color); });
    h.frame();
    // Records describe the latest frame only, so this pointer is used before the next frame is
    // drawn and the swatch is looked up again later.
    const WidgetRecord* swatch = h.find("##first");
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->kind, WidgetKind::ColorButton);
    // The colour is packed as 0xRRGGBB: red 255 shifted left by 16 bits gives 0xff0000.
    EXPECT_EQ(swatch->value, 0xff0000);
    EXPECT_EQ(h.find("##first")->kind, WidgetKind::ColorButton);
    EXPECT_TRUE(h.recorder().of_kind(WidgetKind::ColorPicker).empty());

    ASSERT_TRUE(h.click("##first"));
    // The click opens the picker; this frame makes sure it has been drawn and recorded before it
    // is looked up.
    h.frame();
    const std::vector<const WidgetRecord*> pickers = h.recorder().of_kind(WidgetKind::ColorPicker);
    ASSERT_EQ(pickers.size(), 1U);
    // The top left of the saturation/value square is white. Half a pixel in,
    // so the square's size (it follows the font) moves the colour little.
    h.click_at(ImVec2(pickers[0]->min.x + 0.5F, pickers[0]->min.y + 0.5F));
    // Green and blue started at 0, so reaching 250 proves that the picker wrote to the bound
    // colour without any confirming step. The margin of 5 allows for the half pixel.
    EXPECT_GE(color.r, 250);
    EXPECT_GE(color.g, 250);
    EXPECT_GE(color.b, 250);
    h.frame();
    EXPECT_EQ(h.find("##first")->value, std::int64_t{color.r} << 16 | std::int64_t{color.g} << 8 | color.b);
}

// The field shows the whole text; the button beside it copies all of it,
// whatever part of the field is selected. Two pairs in one window each copy
// their own.
TEST(CopyableText, CopiesItsWholeTextFromAFieldBesideIt) {
    // The two texts differ in a single digit, so a button that copied its neighbour's text would
    // be noticed.
    const std::string first = "sudo vexil probe 1532:00e0 --save";
    const std::string second = "sudo vexil probe 1532:00e1 --save";
    int copies = 0;
    Harness h([&] {
        copies += copyable_text("##first", first, Align::Centre) ? 1 : 0;
        copies += copyable_text("##second", second) ? 1 : 0;
    });
    h.frame();
    const WidgetRecord* field = h.find("##first");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, WidgetKind::TextField);
    EXPECT_EQ(field->text, first);
    const float padding = ImGui::GetStyle().FramePadding.x;
    // The frame's padding lies on both the left and the right of the text, hence twice.
    EXPECT_GE(field->max.x - field->min.x, text_width(first) + 2.0F * padding) << "the whole text fits";

    // Both buttons carry the same visible label and come in drawing order: index 0 belongs to the
    // first pair and index 1 to the second.
    const std::vector<const WidgetRecord*> buttons = h.find_all("Copy");
    ASSERT_EQ(buttons.size(), 2U);
    EXPECT_NEAR(buttons[0]->centre().y, field->centre().y, 1.0F) << "on the field's line";
    EXPECT_GT(buttons[0]->min.x, field->max.x);
    const float content_left = ImGui::GetStyle().WindowPadding.x;
    const float content_right = h.display.x - ImGui::GetStyle().WindowPadding.x;
    // The space left of the field equals the space right of its button, so field and button are
    // centred together. Centring the field alone would make the right side smaller.
    EXPECT_NEAR(field->min.x - content_left, content_right - buttons[0]->max.x, 1.0F) << "centred as a pair";
    EXPECT_NEAR(h.find("##second")->min.x, content_left, 1.0F);

    // The second pair goes first, so the clipboard has to change with each click and cannot pass
    // on a value left from the other.
    ASSERT_TRUE(h.click("Copy", 1));
    EXPECT_EQ(h.clipboard(), second);
    ASSERT_TRUE(h.click("Copy", 0));
    EXPECT_EQ(h.clipboard(), first);
    EXPECT_EQ(copies, 2);
}

TEST(Recorder, HoldsTheLatestFrameOnly) {
    bool second = true;
    Harness h([&] {
        heading("Effect");
        colored_label("set DPI: failed", ImVec4(1.0F, 0.5F, 0.5F, 1.0F));
        if (second) {
            label("Level: 73% (charging)");
        }
        gap(16);
        separator();
    });
    h.frame();
    // A reference to the harness's own recorder, so the checks after the second frame see the new
    // contents through it.
    const WidgetRecorder& r = h.recorder();
    ASSERT_EQ(r.widgets.size(), 5U);
    EXPECT_EQ(r.widgets[0].kind, WidgetKind::Heading);
    EXPECT_EQ(r.widgets[1].kind, WidgetKind::Label);
    EXPECT_EQ(r.widgets[1].color.y, 0.5F);
    EXPECT_EQ(r.widgets[2].text, "Level: 73% (charging)");
    EXPECT_EQ(r.widgets[3].kind, WidgetKind::Gap);
    EXPECT_EQ(r.widgets[3].max.y - r.widgets[3].min.y, 16.0F);
    EXPECT_EQ(r.widgets[4].kind, WidgetKind::Separator);
    for (const WidgetRecord& w : r.widgets) {
        EXPECT_LE(w.min.y, w.max.y) << w.text;
    }
    EXPECT_LT(r.widgets[0].max.y, r.widgets[1].min.y + 1.0F) << "drawn top to bottom";

    second = false;
    h.frame();
    // Five widgets less the label left out. A recorder that kept earlier frames would hold nine.
    EXPECT_EQ(r.widgets.size(), 4U);
    EXPECT_FALSE(h.shows("Level: 73% (charging)"));
}

// A gap of N puts N points more between two widgets than they would have
// without it, and at the top of a window the first widget starts N below.
TEST(Gap, AddsExactlyItsSizeToTheUsualSpacing) {
    Harness h([&] {
        gap(40);
        label("first");
        label("second");
        gap(16);
        label("third");
    });
    h.frame();
    const float start = ImGui::GetStyle().WindowPadding.y;
    const float spacing = h.find("second")->min.y - h.find("first")->max.y;
    EXPECT_FLOAT_EQ(h.find("first")->min.y - start, 40.0F);
    EXPECT_FLOAT_EQ(h.find("third")->min.y - h.find("second")->max.y, spacing + 16.0F);
}

// ImGui needs distinct ids for two sliders that both read "X". A full label picks out one of them,
// while the visible text matches both in drawing order.
TEST(Recorder, MatchesFullLabelsAndVisibleTexts) {
    std::uint16_t x1 = 800;
    std::uint16_t x2 = 1600;
    Harness h([&] {
        slider("X##1", x1, 100, 16000);
        slider("X##2", x2, 100, 16000);
    });
    h.frame();
    EXPECT_EQ(h.find("X##2")->value, 1600);
    ASSERT_EQ(h.find_all("X").size(), 2U);
    EXPECT_EQ(h.find_all("X")[1]->value, 1600);
    EXPECT_EQ(h.find("X")->text, "X");
}

// The current recorder is kept in the ImGui context's UserData, so a bare context without a
// harness shows each change. The braces end the inner scope before the outer one, and the context
// is destroyed last because both scopes restore UserData through it.
TEST(Recorder, ScopeRestoresThePreviousRecorder) {
    ImGuiContext* context = ImGui::CreateContext();
    WidgetRecorder outer;
    WidgetRecorder inner;
    {
        RecorderScope outer_scope(outer);
        {
            RecorderScope inner_scope(inner);
            EXPECT_EQ(ImGui::GetIO().UserData, &inner);
        }
        EXPECT_EQ(ImGui::GetIO().UserData, &outer);
    }
    EXPECT_EQ(ImGui::GetIO().UserData, nullptr);
    ImGui::DestroyContext(context);
}

TEST(Row, CentresWidgetsOfDifferentHeightsOnOneLine) {
    Harness h([&] {
        // The row is as tall as its tallest widget, which leaves room to centre the lower ones.
        const float height = std::max(heading_height(), frame_height());
        Row row(height);
        row.next(heading_height());
        heading("Vexil Configurator");
        row.next(text_height());
        label("Overview");
        // Aligning to the right edge needs the button's width before the button is drawn.
        row.next_at_right(frame_height(), button_width("Reconnect"));
        button("Reconnect");
    });
    h.frame();
    const float heading_y = h.find("Vexil Configurator")->centre().y;
    EXPECT_NEAR(h.find("Overview")->centre().y, heading_y, 1.0F);
    EXPECT_NEAR(h.find("Reconnect")->centre().y, heading_y, 1.0F);
    EXPECT_LT(h.find("Vexil Configurator")->max.x, h.find("Overview")->min.x);
    const float right_edge = h.display.x - ImGui::GetStyle().WindowPadding.x;
    EXPECT_NEAR(h.find("Reconnect")->max.x, right_edge, 1.0F);
}

TEST(WrapRow, ContinuesOnANewLineWhenTheNextWidgetDoesNotFit) {
    const std::vector<std::string> names{
        "Off", "Static", "Spectrum", "Breath (random)", "Breath (single)", "Breath (dual)", "Reactive"};
    int chosen = 0;
    Harness h(
        [&] {
            WrapRow row;
            for (int i = 0; i < static_cast<int>(names.size()); ++i) {
                // The width is passed before the widget is drawn, because the row has to choose
                // between this line and a new one first.
                row.next(text_width(names[static_cast<std::size_t>(i)]));
                selectable(names[static_cast<std::size_t>(i)].c_str(), chosen, i);
            }
        },
        ImVec2(260.0F, 300.0F));
    h.frame();
    float lowest = 0.0F;
    int lines = 1;
    for (const WidgetRecord* w : h.recorder().of_kind(WidgetKind::Selectable)) {
        EXPECT_LE(w->max.x, h.display.x) << w->text << " fits the width";
        // Counts line starts: a widget more than a pixel below the lowest top so far begins a new
        // line. The second condition skips the first widget, whose line is already counted.
        if (w->min.y > lowest + 1.0F && lowest > 0.0F) {
            ++lines;
        }
        lowest = std::max(lowest, w->min.y);
    }
    EXPECT_GT(lines, 1);
    EXPECT_NEAR(h.find("Static")->min.y, h.find("Off")->min.y, 1.0F) << "short labels share the first line";
}

}  // namespace
}  // namespace vexil::gui
