// The XDG autostart entry: written where the session looks, carrying the
// options, removed again; nothing else in the folder is touched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <temp_dir.hpp>
#include <vector>

#include "platform.hpp"

namespace {

using vexil::test::read_file;
using vexil::test::TempDir;
using vexil::test::write_file;

// Sets an environment variable for one test and restores it after.
class ScopedVariable {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    // A variable that was not set is removed again rather than left empty, since the two can mean
    // different things to the code that reads it.
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Autostart, WritesAndRemovesTheEntry) {
    // Declared before the variable, so the environment is restored before the folder object is
    // destroyed.
    const TempDir config;
    const ScopedVariable xdg("XDG_CONFIG_HOME", config.path().string());
    const auto entry = config.path() / "autostart" / "vexil-tray.desktop";
    write_file(config.path() / "kept.txt", "other\n");

    const std::vector<std::string> options{"--warn=20", "--device=1532:00a6"};
    ASSERT_EQ(vexil::tray::set_autostart(true, options), std::nullopt);
    const std::string text = read_file(entry);
    EXPECT_NE(text.find("Exec="), std::string::npos) << text;
    // The newline after the last option shows that nothing follows it on its line.
    EXPECT_NE(text.find(" --warn=20 --device=1532:00a6\n"), std::string::npos) << text;
    // A leftover temporary file would mean the entry was not moved into its final place.
    EXPECT_FALSE(std::filesystem::exists(entry.string() + ".partial"));

    ASSERT_EQ(vexil::tray::set_autostart(false, {}), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Turning off what is already off is no error.
    EXPECT_EQ(vexil::tray::set_autostart(false, {}), std::nullopt);
    EXPECT_EQ(read_file(config.path() / "kept.txt"), "other\n");
}

// The XDG base directory specification has relative paths ignored, so the default, .config under
// HOME, must be used.
TEST(Autostart, IgnoresARelativeConfigFolder) {
    const TempDir home;
    const ScopedVariable xdg("XDG_CONFIG_HOME", "relative/config");
    // Keeps the test out of the real user's autostart folder.
    const ScopedVariable home_variable("HOME", home.path().string());
    ASSERT_EQ(vexil::tray::set_autostart(true, {}), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".config" / "autostart" / "vexil-tray.desktop"));
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

// A file in the folder's place blocks the write even for root, which permission bits would not.
TEST(Autostart, ReportsAFolderItCannotWrite) {
    const TempDir config;
    // A file where the autostart folder should be.
    write_file(config.path() / "autostart", "not a folder\n");
    const ScopedVariable xdg("XDG_CONFIG_HOME", config.path().string());
    const auto failed = vexil::tray::set_autostart(true, {});
    // Stops here if no error came back, since the message is dereferenced next.
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("autostart"), std::string::npos) << *failed;
}

}  // namespace
