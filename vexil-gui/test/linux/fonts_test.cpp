// The Linux lookup of the UI's faces through fontconfig, against
// configurations of our own.
#include "fonts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "font_files.hpp"

namespace vexil::gui::test {
namespace {

namespace fs = std::filesystem;

// Points fontconfig at a configuration whose only fonts are `fonts`
// (linked into a fresh directory), for the fixture's lifetime.
class FontconfigOverride {
public:
    // `root_` is made from `folder_`, which therefore has to be declared before it.
    explicit FontconfigOverride(const std::vector<std::string>& fonts) : root_(folder_.path()) {
        fs::create_directories(root_ / "fonts");
        for (const std::string& font : fonts) {
            // Links rather than copies. Creating a link does not check its target, so a font
            // missing from DEJAVU_DIR raises no error here.
            fs::create_symlink(DEJAVU_DIR / font, root_ / "fonts" / font);
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // fontconfig is pointed at it. The cache lies in the same folder, apart from the user's
        // own.
        std::ofstream(root_ / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root_ / "fonts").string()
            << "</dir><cachedir>" << (root_ / "cache").string() << "</cachedir></fontconfig>\n";
        const char* previous = std::getenv("FONTCONFIG_FILE");
        if (previous != nullptr) {
            // Copied into a string, because the setenv below may invalidate the pointer getenv
            // returned.
            previous_ = previous;
        }
        ::setenv("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str(), 1);
    }
    ~FontconfigOverride() {
        // A variable that was not set before is removed again, not left behind empty.
        if (previous_) {
            ::setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
        } else {
            ::unsetenv("FONTCONFIG_FILE");
        }
    }
    // A copy would restore the environment a second time, and at the wrong moment.
    FontconfigOverride(const FontconfigOverride&) = delete;
    FontconfigOverride& operator=(const FontconfigOverride&) = delete;

private:
    TempFolder folder_;
    fs::path root_;
    std::optional<std::string> previous_;
};

struct FindCase {
    const char* name;
    std::optional<std::vector<std::string>> installed;  // nullopt: the system's fonts
    // The expected file name of each face; nullopt when none is to be found.
    std::optional<std::string> body;
    std::optional<std::string> heading;
};

class FindUiFonts : public testing::TestWithParam<FindCase> {};

TEST_P(FindUiFonts, AsksForDejaVuSansThenTheDefaultSans) {
    const FindCase& c = GetParam();
    // Declared outside the `if`, so that the override lasts until the end of the test and covers
    // the lookup.
    std::optional<FontconfigOverride> fonts;
    if (c.installed) {
        fonts.emplace(*c.installed);
    }
    const UiFontFaces faces = find_ui_fonts();
    EXPECT_EQ(file_name(faces.body), c.body);
    EXPECT_EQ(file_name(faces.heading), c.heading);
}

// The first case needs DejaVu Sans installed on the machine itself. The serif face in the others
// shows that it is passed over while the sans is there and taken for both faces when it is not.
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

}  // namespace
}  // namespace vexil::gui::test
