// The atlas and the style for a content scale, and the Windows lookup of
// named files in a fonts folder.
#include "fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "font_files.hpp"
#include "headless.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

namespace fs = std::filesystem;
using test::DEJAVU_DIR;
using test::file_name;
using test::TempFolder;

// A font size at a content scale as the atlas holds it: in whole pixels,
// rounded down.
float whole_pixels(float size, float scale) { return std::floor(size * scale); }

// What load_fonts put into the atlas.
enum class Loaded { Body, Heading, Builtin };

// One row of the load_fonts table. missing_file has an effect only when body is true, because the
// test sets no body face otherwise. heading_from names the source expected for the heading font,
// and Builtin there means that the body font is ImGui's own too.
struct LoadCase {
    const char* name;
    bool body;          // a readable body face
    bool heading;       // a readable heading face
    bool missing_file;  // the body face names a file that is not there
    float scale;
    Loaded heading_from;
};

// Gives a test its own ImGui context, so fonts loaded for one row cannot leak into the next.
// CreateContext makes the new context current only if none is current yet, so an earlier context
// has to be destroyed before this one is made.
class LoadFonts : public testing::TestWithParam<LoadCase> {
protected:
    LoadFonts() : context_(ImGui::CreateContext()) {}
    ~LoadFonts() override { ImGui::DestroyContext(context_); }

private:
    ImGuiContext* context_;
};

TEST_P(LoadFonts, FillsTheAtlasForTheScale) {
    const LoadCase& c = GetParam();
    const FontFace body{.file = (DEJAVU_DIR / "DejaVuSans.ttf").string()};
    const FontFace heading{.file = (DEJAVU_DIR / "DejaVuSans-Bold.ttf").string()};
    UiFontFaces faces;
    if (c.body) {
        faces.body = c.missing_file ? FontFace{.file = (DEJAVU_DIR / "missing.ttf").string()} : body;
    }
    if (c.heading) {
        faces.heading = heading;
    }

    load_fonts(faces, c.scale);
    load_fonts(faces, c.scale);  // replaces the fonts rather than adding to them
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Fetching the pixels builds the atlas if it isn't built yet, so this also shows that the
    // loaded fonts can be rasterized.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_NE(pixels, nullptr);
    // Two entries, body and heading. Had the second load_fonts call appended its fonts, there
    // would be four.
    ASSERT_EQ(font_configs().Size, 2);

    const ImFontConfig& body_config = font_configs()[0];
    const ImFontConfig& heading_config = font_configs()[1];
    // The body font is asked for at 13 points when it is ImGui's own and at 14 when it comes from
    // a file.
    const float body_size = c.heading_from == Loaded::Builtin ? 13.0F : 14.0F;
    // The UI scale follows the rounded font size, not the requested scale. The builtin font at 1.5
    // gives 19.5, cut to 19, so ui_scale is 19/13, about 1.46, and sizes derived from it stay in
    // step with the text.
    EXPECT_FLOAT_EQ(ui_scale(), whole_pixels(body_size, c.scale) / body_size);
    EXPECT_EQ(heading_font(), io.Fonts->Fonts[1]);
    // Without a usable body file both fonts are the builtin one at 13 points, so the heading is
    // not enlarged to 18. The return skips the file checks below, which have no file to compare
    // with here.
    if (c.heading_from == Loaded::Builtin) {
        EXPECT_STRNE(body_config.Name, "vexil body");
        EXPECT_FLOAT_EQ(body_config.SizePixels, whole_pixels(13.0F, c.scale));
        EXPECT_FLOAT_EQ(heading_config.SizePixels, whole_pixels(13.0F, c.scale));
        return;
    }
    EXPECT_STREQ(body_config.Name, "vexil body");
    EXPECT_FLOAT_EQ(body_config.SizePixels, whole_pixels(14.0F, c.scale));
    // ImGui keeps the number of bytes it was given, so comparing it with the file's length shows
    // which file the font was read from.
    EXPECT_EQ(static_cast<std::uintmax_t>(body_config.FontDataSize), fs::file_size(body.file));
    EXPECT_STREQ(heading_config.Name, "vexil heading");
    EXPECT_FLOAT_EQ(heading_config.SizePixels, whole_pixels(18.0F, c.scale));
    // With no heading face the heading is read from the body's file, but keeps its own name and
    // its 18 points.
    const std::string& heading_file = c.heading_from == Loaded::Heading ? heading.file : body.file;
    EXPECT_EQ(static_cast<std::uintmax_t>(heading_config.FontDataSize), fs::file_size(heading_file));
}

// The row at 1.5 is the one where rounding down matters: 13 times 1.5 is 19.5 and becomes 19,
// while the other rows give whole sizes. It also has a readable heading face and still expects the
// builtin font, so a failed body load drops the heading face too.
INSTANTIATE_TEST_SUITE_P(
    Fonts, LoadFonts,
    testing::Values(LoadCase{"BothFaces", true, true, false, 1.0F, Loaded::Heading},
                    LoadCase{"BothFacesOnHiDpi", true, true, false, 2.0F, Loaded::Heading},
                    LoadCase{"NoHeadingFaceUsesTheBody", true, false, false, 1.0F, Loaded::Body},
                    LoadCase{"MissingBodyFileGivesTheBuiltinFont", true, true, true, 1.5F, Loaded::Builtin},
                    LoadCase{"NoFacesGiveTheBuiltinFont", false, false, false, 2.0F, Loaded::Builtin}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string{info.param.name}; });

// Which files lie in the folder and which file names the lookup must return. nullopt means that no
// face is expected for that role.
struct FolderCase {
    const char* name;
    std::vector<std::string> present;  // files in the folder
    std::optional<std::string> body;
    std::optional<std::string> heading;
};

class FacesInFolder : public testing::TestWithParam<FolderCase> {};

// The Windows lookup, with DejaVu's files standing in for Segoe UI's.
TEST_P(FacesInFolder, TakesOnlyTheNamedFilesThatCanBeRead) {
    const FolderCase& c = GetParam();
    const TempFolder folder;
    // Each file is a copy of the same readable font, so nothing but its name can decide whether
    // the lookup takes it.
    for (const std::string& file : c.present) {
        fs::copy_file(DEJAVU_DIR / "DejaVuSans.ttf", folder.path() / file);
    }
    const UiFontFaces faces = faces_in_folder(folder.path(), "segoeui.ttf", "segoeuib.ttf");
    // file_name turns a missing face into nullopt, so one comparison checks both whether a face
    // was found and what its file is called.
    EXPECT_EQ(file_name(faces.body), c.body);
    EXPECT_EQ(file_name(faces.heading), c.heading);
    if (faces.body) {
        EXPECT_EQ(fs::path(faces.body->file), folder.path() / "segoeui.ttf");
        EXPECT_EQ(faces.body->index, 0);
    }
}

// Body and heading are looked up independently: BoldOnly yields a heading without a body.
// segoeuil.ttf differs from the wanted names by one letter and must not be taken for either of
// them.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FacesInFolder,
    testing::Values(
        FolderCase{"BothFaces", {"segoeui.ttf", "segoeuib.ttf", "arial.ttf"}, "segoeui.ttf", "segoeuib.ttf"},
        FolderCase{"RegularOnly", {"segoeui.ttf"}, "segoeui.ttf", std::nullopt},
        FolderCase{"BoldOnly", {"segoeuib.ttf"}, std::nullopt, "segoeuib.ttf"},
        FolderCase{"OtherFontsOnly", {"arial.ttf", "segoeuil.ttf"}, std::nullopt, std::nullopt},
        FolderCase{"EmptyFolder", {}, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string{info.param.name}; });

// The folder is not created here, so the lookup has to answer with two empty faces. An exception
// for the missing folder would fail the test.
TEST(FacesInFolderMissing, AFolderThatIsNotThereHasNoFaces) {
    const UiFontFaces faces =
        faces_in_folder(fs::temp_directory_path() / "vexil-no-such-folder", "segoeui.ttf", "segoeuib.ttf");
    EXPECT_FALSE(faces.body);
    EXPECT_FALSE(faces.heading);
}

// Sizes of the window's base style at scale 1 that ScaleAllSizes multiplies
// (and floors); chosen so that 1.5 times each is a whole number.
struct StyleSizes {
    float window_padding;
    float item_spacing_x;
    float item_spacing_y;
    float scrollbar;
    float grab_min;
};

// At 1.5 these become 12, 12, 6, 21 and 15, so the floor in ScaleAllSizes changes nothing and the
// test can multiply directly. A base size of 5 would give 7.5, floored to 7, and break that
// comparison.
constexpr StyleSizes BASE_SIZES{8.0F, 8.0F, 4.0F, 14.0F, 10.0F};

// One set_scale call and its expected result: reloads is the return value, made_for the scale in
// force after it. The two scales differ when the window reports 0, which counts as 1.
struct ScaleStep {
    float scale;  // what the window reports
    bool reloads;
    float made_for;  // the scale the fonts and style are made for afterwards
};

struct ScaleCase {
    const char* name;
    bool builtin;  // no faces: ImGui's font
    std::vector<ScaleStep> steps;
};

class UiScalerSteps : public testing::TestWithParam<ScaleCase> {
protected:
    // The base style has to be in place before the test builds its UiScaler, which is constructed
    // from the current style.
    UiScalerSteps() : context_(ImGui::CreateContext()) { ImGui::GetStyle() = base_style(); }
    ~UiScalerSteps() override { ImGui::DestroyContext(context_); }

private:
    ImGuiContext* context_;
};

TEST_P(UiScalerSteps, RebuildsFontsAndStyleForEachNewScaleWithoutCompounding) {
    const ScaleCase& c = GetParam();
    UiFontFaces faces;
    if (!c.builtin) {
        faces.body = FontFace{.file = (DEJAVU_DIR / "DejaVuSans.ttf").string()};
        faces.heading = FontFace{.file = (DEJAVU_DIR / "DejaVuSans-Bold.ttf").string()};
    }
    // The expected sizes below are multiples of BASE_SIZES, so a changed base style stops the test
    // here with a clear message instead of failing at each step.
    ASSERT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, BASE_SIZES.window_padding) << "the base style changed";
    UiScaler scaler{faces, ImGui::GetStyle()};
    // Constructing the scaler applies no scale. That is why a first set_scale(1.0) still reports a
    // reload, although 1 is also the scale of the base style.
    EXPECT_EQ(scaler.scale(), std::nullopt);
    ImGuiIO& io = ImGui::GetIO();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const ScaleStep& step = c.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << ": scale " << step.scale);
        EXPECT_EQ(scaler.set_scale(step.scale), step.reloads);
        EXPECT_EQ(scaler.scale(), step.made_for);
        const float s = step.made_for;

        // The atlas holds the two fonts of this scale only, and builds.
        ASSERT_EQ(font_configs().Size, 2);
        ASSERT_EQ(io.Fonts->Fonts.Size, 2);
        const float body_size = c.builtin ? 13.0F : 14.0F;
        EXPECT_FLOAT_EQ(font_configs()[0].SizePixels, whole_pixels(body_size, s));
        EXPECT_FLOAT_EQ(font_configs()[1].SizePixels, whole_pixels(c.builtin ? 13.0F : 18.0F, s));
        // For example, 14 points at 1.5 is exactly 21 pixels, so ui_scale is 1.5 with no rounding
        // loss.
        EXPECT_FLOAT_EQ(ui_scale(), whole_pixels(body_size, s) / body_size);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ASSERT_NE(pixels, nullptr);
        EXPECT_FLOAT_EQ(loaded_size(*io.Fonts->Fonts[0]), whole_pixels(body_size, s));

        // The sizes must come from the base style, not from the style of the previous step. Going
        // from 2 to 1.5, the padding has to be 8 times 1.5, which is 12; scaling the current 16
        // again would give 24.
        const ImGuiStyle& style = ImGui::GetStyle();
        EXPECT_FLOAT_EQ(style.WindowPadding.x, BASE_SIZES.window_padding * s);
        EXPECT_FLOAT_EQ(style.WindowPadding.y, BASE_SIZES.window_padding * s);
        EXPECT_FLOAT_EQ(style.ItemSpacing.x, BASE_SIZES.item_spacing_x * s);
        EXPECT_FLOAT_EQ(style.ItemSpacing.y, BASE_SIZES.item_spacing_y * s);
        EXPECT_FLOAT_EQ(style.ScrollbarSize, BASE_SIZES.scrollbar * s);
        EXPECT_FLOAT_EQ(style.GrabMinSize, BASE_SIZES.grab_min * s);
    }
}

// The rows go up and back down, since compounding shows only after a second change. Repeating a
// scale must report no reload, and 0 followed by 1 counts as a repeat.
INSTANTIATE_TEST_SUITE_P(
    Fonts, UiScalerSteps,
    testing::Values(
        ScaleCase{"OneTwoOne", false, {{1.0F, true, 1.0F}, {2.0F, true, 2.0F}, {1.0F, true, 1.0F}}},
        ScaleCase{"TwoTwoOneAndAHalf", false, {{2.0F, true, 2.0F}, {2.0F, false, 2.0F}, {1.5F, true, 1.5F}}},
        ScaleCase{"TheSameScaleKeepsTheAtlas", false, {{1.0F, true, 1.0F}, {1.0F, false, 1.0F}}},
        ScaleCase{"NoScaleCountsAsOne", false, {{0.0F, true, 1.0F}, {1.0F, false, 1.0F}}},
        ScaleCase{
            "BuiltinFontOneTwoOne", true, {{1.0F, true, 1.0F}, {2.0F, true, 2.0F}, {1.0F, true, 1.0F}}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string{info.param.name}; });

// The drawing code follows a scale change in the next frame: headings and
// gaps (sized in points) grow with the scale and come back with it.
TEST(UiScalerFrames, TheNextFrameIsDrawnAtTheNewScale) {
    test::Harness h([] {
        heading("Scaled heading");
        gap(10);
        label("after the gap");
    });
    // The harness comes first because GetStyle needs a current ImGui context and this test creates
    // none itself.
    UiScaler scaler{find_ui_fonts(), ImGui::GetStyle()};
    // Applies a scale between two frames, draws one frame, and returns the heading's height and
    // the distance from its bottom edge to the label below.
    const auto measure = [&h, &scaler](float scale) {
        scaler.set_scale(scale);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // as the renderer does
        h.frame();
        const WidgetRecord* title = h.find("Scaled heading");
        const WidgetRecord* below = h.find("after the gap");
        EXPECT_NE(title, nullptr);
        EXPECT_NE(below, nullptr);
        // ASSERT_NE returns void, so it can't be used in a lambda that returns a pair. The EXPECT
        // lines have already recorded the failure, and this return just avoids reading through a
        // null pointer.
        if (title == nullptr || below == nullptr) {
            return std::pair{0.0F, 0.0F};
        }
        return std::pair{title->max.y - title->min.y, below->min.y - title->max.y};
    };
    const auto [title_1, spacing_1] = measure(1.0F);
    const auto [title_2, spacing_2] = measure(2.0F);
    const auto [title_back, spacing_back] = measure(1.0F);
    // Font sizes are cut to whole pixels and glyph layout rounds too, so doubling is checked to
    // within a pixel. The return to scale 1 below repeats the first measurement's inputs and has
    // to match it.
    EXPECT_NEAR(title_2, 2.0F * title_1, 1.0F);
    EXPECT_NEAR(spacing_2, 2.0F * spacing_1, 1.0F);
    EXPECT_FLOAT_EQ(title_back, title_1);
    EXPECT_FLOAT_EQ(spacing_back, spacing_1);
}

}  // namespace
}  // namespace vexil::gui
