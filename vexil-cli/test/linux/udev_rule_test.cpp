// The generated rule against the catalogue and against kernel device names.
#include "linux/udev_rule.hpp"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <vexil/hid.hpp>

namespace {

using vexil::cli::udev_rule_text;

// Splits at newlines and drops them, so text with and without a final newline gives the same
// lines. Whether the last line is terminated has to be checked on the text itself.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> rule_lines() {
    std::vector<std::string> rules;
    for (const std::string& line : lines_of(udev_rule_text("1.2.3"))) {
        if (!line.starts_with("#")) rules.push_back(line);
    }
    return rules;
}

// The KERNELS pattern of every rule line, which must have the one fixed form.
std::vector<std::string> kernel_patterns() {
    // The raw string needs its re delimiter because the pattern contains a parenthesis followed by
    // a quote, which would end a plain one. The only group captures the KERNELS value, upper-case
    // hex digits only.
    const std::regex form{
        R"re(SUBSYSTEM=="hidraw", KERNELS=="(\*:[0-9A-F]{4}:[0-9A-F]{4}\.\*)", TAG\+="uaccess")re"};
    std::vector<std::string> patterns;
    for (const std::string& line : rule_lines()) {
        std::smatch match;
        // regex_match must cover the whole line, so an extra key at either end fails. The loop
        // goes on after a failure, with match[1] empty and an empty pattern added.
        EXPECT_TRUE(std::regex_match(line, match, form)) << line;
        patterns.push_back(match[1]);
    }
    return patterns;
}

bool any_rule_matches(const std::string& kernel_name) {
    for (const std::string& pattern : kernel_patterns()) {
        // With flags 0 the pattern must cover the entire name. For *:1532:00A6.* the stars take
        // 0003 and 000F from 0003:1532:00A6.000F, while 00A60 fails because a dot must follow
        // 00A6.
        if (fnmatch(pattern.c_str(), kernel_name.c_str(), 0) == 0) return true;
    }
    return false;
}

TEST(UdevRule, EveryCataloguedProductOnceInUppercase) {
    std::map<std::string, int> seen;
    for (const std::string& pattern : kernel_patterns()) {
        ++seen[pattern];
    }
    for (const vexil::DeviceSpec& spec : vexil::DEVICE_CATALOGUE) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "*:%04X:%04X.*", spec.vendor_id, spec.product_id);
        // Looking up a missing key inserts it with count 0, so an absent product fails here, as
        // does one listed twice. After the loop the map holds every catalogued pattern, and a
        // larger size can only come from a rule outside the catalogue.
        EXPECT_EQ(seen[expected], 1) << spec.name;
    }
    // Nothing beyond the catalogue.
    EXPECT_EQ(seen.size(), vexil::DEVICE_CATALOGUE.size());
}

TEST(UdevRule, MatchesKernelNamesOfCataloguedMiceOnly) {
    struct Case {
        const char* kernel_name;
        bool matches;
    };
    for (const Case& c : {
             Case{"0003:1532:00A6.000F", true},   // USB
             Case{"0005:1532:00A6.0002", true},   // Bluetooth
             Case{"0003:1532:0013.0001", true},   // another catalogued model
             Case{"0003:1532:00a6.000F", false},  // the kernel never writes lowercase
             Case{"0003:046D:00A6.000F", false},  // another vendor
             Case{"0003:1532:0000.0001", false},  // not in the catalogue
             Case{"0003:1532:FFFF.0001", false},
             Case{"0003:1532:00A60.0001", false},
         }) {
        EXPECT_EQ(any_rule_matches(c.kernel_name), c.matches) << c.kernel_name;
    }
}

TEST(UdevRule, GrantsOnlyThroughUaccess) {
    for (const std::string& line : rule_lines()) {
        for (const char* key : {"MODE", "GROUP", "OWNER"}) {
            EXPECT_EQ(line.find(key), std::string::npos) << line;
        }
    }
}

TEST(UdevRule, HeaderNamesProgramAndVersionAndSaysGenerated) {
    const std::vector<std::string> lines = lines_of(udev_rule_text("abc1234 (build)"));
    std::string header;
    for (const std::string& line : lines) {
        // Stops at the first rule line, so a comment further down stays out of header and makes
        // the line count compared below come out too high.
        if (!line.starts_with("#")) break;
        header += line + "\n";
    }
    EXPECT_NE(header.find("vexil abc1234 (build)"), std::string::npos) << header;
    EXPECT_NE(header.find("Generated"), std::string::npos) << header;
    // Comments come first, then only rule lines, each ending in a newline.
    EXPECT_EQ(lines.size(),
              rule_lines().size() + static_cast<std::size_t>(std::count(header.begin(), header.end(), '\n')));
    EXPECT_TRUE(udev_rule_text("x").ends_with("\"uaccess\"\n"));
}

}  // namespace

namespace {

// The added models' rule holds a line per record's ids and nothing else of
// the record: a name carrying a newline and a udev key stays out.
TEST(AddedUdevRule, OnlyTheIdsOfTheRecordsReachIt) {
    vexil::ModelRecord evil;
    // Were the name copied even into a comment, its newline would start a fresh line that udev
    // reads as a rule.
    evil.name = "Evil\nRUN+=\"/bin/sh\"";
    evil.vendor_id = 0x1532;
    evil.product_id = 0x00e0;
    vexil::ModelRecord other = evil;
    other.name = "Other";
    other.product_id = 0x00e1;
    // The repeated record must not give a second line: three records, two distinct pairs of ids,
    // two rules.
    const std::vector<vexil::ModelRecord> records{evil, other, evil};
    const std::string text = vexil::cli::added_rule_text(records);
    std::vector<std::string> rules;
    for (const std::string& line : lines_of(text)) {
        if (!line.starts_with("#")) rules.push_back(line);
    }
    EXPECT_EQ(rules, (std::vector<std::string>{
                         R"(SUBSYSTEM=="hidraw", KERNELS=="*:1532:00E0.*", TAG+="uaccess")",
                         R"(SUBSYSTEM=="hidraw", KERNELS=="*:1532:00E1.*", TAG+="uaccess")",
                     }));
    EXPECT_EQ(text.find("RUN"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("# 71-vexil-added.rules: ")) << text;
}

}  // namespace
