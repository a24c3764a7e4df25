// Font files for the font tests: DejaVu's faces and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "fonts.hpp"

namespace vexil::gui::test {

// fonts-dejavu-core, which scripts/setup installs.
inline const std::filesystem::path DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu";

// The file name of a face's file, nullopt without a face.
inline std::optional<std::string> file_name(const std::optional<FontFace>& face) {
    if (!face) {
        return std::nullopt;
    }
    return std::filesystem::path(face->file).filename().string();
}

// A fresh folder under the temporary folder, named after the test, removed
// with the fixture.
class TempFolder {
public:
    TempFolder() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("vexil-") + test->test_suite_name() + "-" + test->name() + "-" +
                           std::to_string(std::random_device{}());
        for (char& c : name) {
            if (c == '/') {
                c = '-';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vexil::gui::test
