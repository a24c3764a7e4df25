// `vexil list`'s warning about udev rule files, which exist on Linux only.
#include <gtest/gtest.h>

#include <filesystem>
#include <hidsim/hidsim.hpp>
#include <sstream>
#include <string>

#include "list_command.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The local rule file shadows the packaged one only when both exist.
TEST(ListCommandRun, WarnsWhenALocalRuleShadowsThePackagedOne) {
    // With no mouse on the bus, stdout is a fixed text in either format and only the warning
    // varies.
    hidsim::reset();
    const vexil::test::TempDir local;
    const vexil::test::TempDir package;
    // Both files have the same name but sit in separate temporary directories, so the rules
    // installed on the machine play no part.
    const vexil::cli::RuleFiles rules{.local = local.path() / "70-vexil.rules",
                                      .packaged = package.path() / "70-vexil.rules"};
    const std::string warning =
        "Warning: " + rules.local.string() + " shadows the packaged rule " + rules.packaged.string() +
        ", so package upgrades do not reach it. Remove it with: sudo vexil udev uninstall\n";
    struct Case {
        bool local;
        bool packaged;
        std::string err;
    };
    for (const Case& c :
         {Case{false, false, ""}, Case{true, false, ""}, Case{false, true, ""}, Case{true, true, warning}}) {
        // `fs::remove` returns false for a missing file instead of throwing, so each combination
        // starts with neither file, including the first.
        fs::remove(rules.local);
        fs::remove(rules.packaged);
        if (c.local) vexil::test::write_file(rules.local, "local\n");
        if (c.packaged) vexil::test::write_file(rules.packaged, "packaged\n");
        // The warning goes to stderr in both formats, which keeps the JSON on stdout parseable. It
        // doesn't change the exit status either.
        for (const bool json : {false, true}) {
            std::ostringstream out;
            std::ostringstream err;
            EXPECT_EQ(vexil::cli::run_list({.json = json}, rules, out, err), 0);
            EXPECT_EQ(out.str(), json ? "{\"devices\":[],\"unknown\":[]}\n" : "No supported mouse found.\n");
            EXPECT_EQ(err.str(), c.err) << "local " << c.local << ", packaged " << c.packaged;
        }
    }
}

}  // namespace
