#include "fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vexil::gui {
namespace {

namespace fs = std::filesystem;

// fonts-dejavu-core, which scripts/setup installs.
const fs::path DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu";

std::optional<std::string> file_name(const std::optional<FontFace>& face) {
    if (!face) {
        return std::nullopt;
    }
    return fs::path(face->file).filename().string();
}

// Points fontconfig at a configuration whose only fonts are `fonts`
// (linked into a fresh directory), for the fixture's lifetime.
class FontconfigOverride {
public:
    explicit FontconfigOverride(const std::vector<std::string>& fonts)
        : root_(fs::temp_directory_path() / ("vexil-fonts-test-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "fonts");
        for (const std::string& font : fonts) {
            fs::create_symlink(DEJAVU_DIR / font, root_ / "fonts" / font);
        }
        std::ofstream(root_ / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root_ / "fonts").string()
            << "</dir><cachedir>" << (root_ / "cache").string() << "</cachedir></fontconfig>\n";
        const char* previous = std::getenv("FONTCONFIG_FILE");
        if (previous != nullptr) {
            previous_ = previous;
        }
        ::setenv("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str(), 1);
    }
    ~FontconfigOverride() {
        if (previous_) {
            ::setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
        } else {
            ::unsetenv("FONTCONFIG_FILE");
        }
        fs::remove_all(root_);
    }
    FontconfigOverride(const FontconfigOverride&) = delete;
    FontconfigOverride& operator=(const FontconfigOverride&) = delete;

private:
    fs::path root_;
    std::optional<std::string> previous_;
};

struct FindCase {
    const char* name;
    std::optional<std::vector<std::string>> installed;  // nullopt: the system's fonts
    std::optional<std::string> body;
    std::optional<std::string> heading;
};

class FindUiFonts : public testing::TestWithParam<FindCase> {};

TEST_P(FindUiFonts, AsksForDejaVuSansThenTheDefaultSans) {
    const FindCase& c = GetParam();
    std::optional<FontconfigOverride> fonts;
    if (c.installed) {
        fonts.emplace(*c.installed);
    }
    const UiFontFaces faces = find_ui_fonts();
    EXPECT_EQ(file_name(faces.body), c.body);
    EXPECT_EQ(file_name(faces.heading), c.heading);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FindUiFonts,
    testing::Values(FindCase{"SystemFonts", std::nullopt, "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                    FindCase{
                        "DejaVuSansAmongOthers",
                        std::vector<std::string>{"DejaVuSerif.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                        "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                    FindCase{"NoBoldFaceGivesTheRegularOne",
                             std::vector<std::string>{"DejaVuSerif.ttf", "DejaVuSans.ttf"}, "DejaVuSans.ttf",
                             "DejaVuSans.ttf"},
                    FindCase{"WithoutDejaVuSansTheDefaultFace", std::vector<std::string>{"DejaVuSerif.ttf"},
                             "DejaVuSerif.ttf", "DejaVuSerif.ttf"},
                    FindCase{"NoFontsAtAll", std::vector<std::string>{}, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string{info.param.name}; });

// What load_fonts put into the atlas.
enum class Loaded { Body, Heading, Builtin };

struct LoadCase {
    const char* name;
    bool body;          // a readable body face
    bool heading;       // a readable heading face
    bool missing_file;  // the body face names a file that is not there
    float scale;
    Loaded heading_from;
};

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
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(io.Fonts->ConfigData.Size, 2);

    const ImFontConfig& body_config = io.Fonts->ConfigData[0];
    const ImFontConfig& heading_config = io.Fonts->ConfigData[1];
    EXPECT_FLOAT_EQ(ui_scale(), c.scale);
    EXPECT_EQ(heading_font(), io.Fonts->Fonts[1]);
    if (c.heading_from == Loaded::Builtin) {
        EXPECT_STRNE(body_config.Name, "vexil body");
        EXPECT_FLOAT_EQ(body_config.SizePixels, 13.0F * c.scale);
        EXPECT_FLOAT_EQ(heading_config.SizePixels, 13.0F * c.scale);
        return;
    }
    EXPECT_STREQ(body_config.Name, "vexil body");
    EXPECT_FLOAT_EQ(body_config.SizePixels, 14.0F * c.scale);
    EXPECT_EQ(static_cast<std::uintmax_t>(body_config.FontDataSize), fs::file_size(body.file));
    EXPECT_STREQ(heading_config.Name, "vexil heading");
    EXPECT_FLOAT_EQ(heading_config.SizePixels, 18.0F * c.scale);
    const std::string& heading_file = c.heading_from == Loaded::Heading ? heading.file : body.file;
    EXPECT_EQ(static_cast<std::uintmax_t>(heading_config.FontDataSize), fs::file_size(heading_file));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, LoadFonts,
    testing::Values(LoadCase{"BothFaces", true, true, false, 1.0F, Loaded::Heading},
                    LoadCase{"BothFacesOnHiDpi", true, true, false, 2.0F, Loaded::Heading},
                    LoadCase{"NoHeadingFaceUsesTheBody", true, false, false, 1.0F, Loaded::Body},
                    LoadCase{"MissingBodyFileGivesTheBuiltinFont", true, true, true, 1.5F, Loaded::Builtin},
                    LoadCase{"NoFacesGiveTheBuiltinFont", false, false, false, 2.0F, Loaded::Builtin}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace vexil::gui
