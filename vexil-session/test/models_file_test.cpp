// The file of added models: one table of files, valid and broken, with the
// problems each gives and the records that survive; and what the writer
// writes, read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <vexil/session.hpp>

namespace vexil::session {
namespace {

constexpr std::string_view FILE_NAME = "/etc/vexil/mice.json";

// A record as a probe writes it, with fields replaced or added by `extra`
// (a JSON fragment put before the closing brace, without a leading comma).
std::string model(const std::string& name, const std::string& id, const std::string& extra = "") {
    return R"({"name":)" + name + R"(,"id":")" + id +
           R"(","interface":0,"firmware_transaction_id":31,"serial_transaction_id":31)" +
           (extra.empty() ? "" : "," + extra) + "}";
}

struct FileCase {
    const char* name;
    std::string text;
    std::vector<std::string> names;     // of the records that load, in order
    std::vector<std::string> problems;  // exactly
};

const std::string P = std::string(FILE_NAME);

const std::vector<FileCase> FILE_CASES{
    {"empty_array", "[]", {}, {}},
    {"one_of_each_group",
     "[" +
         model(R"("Razer New")", "1532:00e0",
               R"("dpi":{"min":100,"max":26000,"stages":5,"transaction_id":31},)"
               R"("polling":{"rates_hz":[125,500,1000],"transaction_id":31},)"
               R"("idle":{"min_seconds":60,"max_seconds":900,"transaction_id":255},)"
               R"("battery":{"transaction_id":31},)"
               R"("lighting":{"zones":["Logo","Scroll"],"effects":["static","spectrum"],"transaction_id":63,)"
               R"("static_as_colour_row":true})") +
         "]",
     {"Razer New"},
     {}},
    {"not_json",
     "[{\"name\":\n  \"x\",,]",
     {},
     {P +
      ":2: not valid JSON: syntax error while parsing object key - unexpected ','; expected string literal"}},
    {"number_overflow", "[1e999]", {}, {P + ": not valid JSON: number overflow parsing '1e999'"}},
    {"not_an_array", R"({"name":"x"})", {}, {P + ": not a JSON array of models"}},
    {"ill_formed_utf8",
     "[\"\xff\"]",
     {},
     {P + ":1: not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
          "last read: '\"\xff'"}},
    {"bad_record_skipped_others_load",
     "[" + model(R"("A")", "1532:00e0") + "," + model(R"("B")", "1532:00zz") + "," +
         model(R"("C")", "1532:00e2") + "]",
     {"A", "C"},
     {P + ": model 2 (\"B\"): \"id\" must be VID:PID, four hex digits each (\"1532:00e0\"); skipped"}},
    {"missing_id",
     R"([{"name":"A","firmware_transaction_id":31,"serial_transaction_id":31}])",
     {},
     {P + ": model 1 (\"A\"): \"id\" must be VID:PID, four hex digits each (\"1532:00e0\"); skipped"}},
    {"short_id",
     "[" + model(R"("A")", "1532:e0") + "]",
     {},
     {P + ": model 1 (\"A\"): \"id\" must be VID:PID, four hex digits each (\"1532:00e0\"); skipped"}},
    {"transaction_id_above_255",
     "[" + model(R"("A")", "1532:00e0", R"("battery":{"transaction_id":256})") + "]",
     {},
     {P + ": model 1 (\"A\"): \"transaction_id\" must be a whole number from 0 to 255; skipped"}},
    {"negative_transaction_id",
     R"([{"name":"A","id":"1532:00e0","firmware_transaction_id":-1,"serial_transaction_id":31}])",
     {},
     {P + ": model 1 (\"A\"): \"firmware_transaction_id\" must be a whole number from 0 to 255; skipped"}},
    {"max_dpi_above_45000",
     "[" + model(R"("A")", "1532:00e0", R"("dpi":{"min":100,"max":45001,"stages":5,"transaction_id":31})") +
         "]",
     {},
     {P + ": model 1 (\"A\"): \"max\" must be a whole number from 100 to 45000; skipped"}},
    {"max_dpi_below_100",
     "[" + model(R"("A")", "1532:00e0", R"("dpi":{"min":100,"max":99,"stages":5,"transaction_id":31})") + "]",
     {},
     {P + ": model 1 (\"A\"): \"max\" must be a whole number from 100 to 45000; skipped"}},
    {"unknown_zone",
     "[" +
         model(R"("A")", "1532:00e0",
               R"("lighting":{"zones":["Wheel"],"effects":["static"],"transaction_id":31})") +
         "]",
     {},
     {P + ": model 1 (\"A\"): unknown zone \"Wheel\"; skipped"}},
    {"unknown_effect",
     "[" +
         model(R"("A")", "1532:00e0",
               R"("lighting":{"zones":["Logo"],"effects":["rainbow"],"transaction_id":31})") +
         "]",
     {},
     {P + ": model 1 (\"A\"): unknown effect \"rainbow\"; skipped"}},
    {"name_of_65_bytes",
     "[" + model("\"" + std::string(65, 'n') + "\"", "1532:00e0") + "]",
     {},
     {P + ": model 1 (\"" + std::string(65, 'n') + "\"): \"name\" is longer than 64 bytes; skipped"}},
    {"name_of_64_bytes",
     "[" + model("\"" + std::string(64, 'n') + "\"", "1532:00e0") + "]",
     {std::string(64, 'n')},
     {}},
    {"unknown_key",
     "[" + model(R"("A")", "1532:00e0", R"("RUN":"/bin/sh")") + "]",
     {},
     {P + ": model 1 (\"A\"): unknown key \"RUN\"; skipped"}},
    {"unknown_key_in_a_group",
     "[" + model(R"("A")", "1532:00e0", R"("battery":{"transaction_id":31,"level":5})") + "]",
     {},
     {P + ": model 1 (\"A\"): unknown key \"level\" in \"battery\"; skipped"}},
    {"polling_rate_unknown",
     "[" + model(R"("A")", "1532:00e0", R"("polling":{"rates_hz":[250],"transaction_id":31})") + "]",
     {},
     {P + ": model 1 (\"A\"): \"rates_hz\" holds 250, not 125, 500 or 1000; skipped"}},
    // A name is text of its own: a newline or a udev key in it loads as a
    // name and nothing more.
    {"name_with_newline_and_udev_key",
     "[" + model(R"("Evil\nRUN+=\"/bin/sh\"")", "1532:00e0") + "]",
     {"Evil\nRUN+=\"/bin/sh\""},
     {}},
    {"built_in_ids_win",
     "[" + model(R"("Mine")", "1532:0084") + "]",
     {},
     {P + ": model 1 (\"Mine\"): 1532:0084 is the built-in Razer DeathAdder V2, which wins; skipped"}},
    {"same_ids_twice",
     "[" + model(R"("First")", "1532:00e0") + "," + model(R"("Second")", "1532:00E0") + "]",
     {"First"},
     {P + ": model 2 (\"Second\"): 1532:00e0 is already added as First; skipped"}},
    {"not_an_object", R"([5])", {}, {P + ": model 1: not a JSON object; skipped"}},
};

class ModelsFileTable : public testing::TestWithParam<FileCase> {};

TEST_P(ModelsFileTable, LoadsWhatPassesAndNamesWhatDoesNot) {
    const FileCase& c = GetParam();
    const ModelsFile file = parse_models_file(c.text, FILE_NAME);
    std::vector<std::string> names;
    for (const ModelRecord& record : file.records) names.push_back(record.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(file.problems, c.problems);
}

INSTANTIATE_TEST_SUITE_P(Files, ModelsFileTable, testing::ValuesIn(FILE_CASES),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return std::string{info.param.name};
                         });

TEST(ModelsFile, ReadsEveryFieldOfARecord) {
    const ModelsFile file = parse_models_file(FILE_CASES[1].text, FILE_NAME);
    ASSERT_EQ(file.records.size(), 1U);
    const ModelRecord& r = file.records[0];
    EXPECT_EQ(r.vendor_id, 0x1532);
    EXPECT_EQ(r.product_id, 0x00e0);
    EXPECT_EQ(r.dpi, (DpiCaps{100, 26000, 5, 0x1f}));
    EXPECT_EQ(r.polling, (ModelRecord::Polling{{125, 500, 1000}, 0x1f}));
    EXPECT_EQ(r.idle, (IdleCaps{60, 900, 0xff}));
    EXPECT_EQ(r.battery, BatteryCaps{0x1f});
    ASSERT_TRUE(r.lighting);
    EXPECT_EQ(r.lighting->zones, (std::vector<Zone>{{"Logo", 0x04}, {"Scroll", 0x01}}));
    EXPECT_EQ(r.lighting->effects, (std::vector<EffectKind>{EffectKind::Static, EffectKind::Spectrum}));
    EXPECT_EQ(r.lighting->transaction_id, 0x3f);
    EXPECT_TRUE(r.lighting->quirks.static_as_colour_row);
}

// What the writer writes, the reader reads back unchanged.
TEST(ModelsFile, WrittenRecordsReadBackTheSame) {
    ModelRecord full;
    full.name = "Razer New \xc3\xa9";
    full.vendor_id = 0x1532;
    full.product_id = 0x00e0;
    full.interface = 1;
    full.firmware_transaction_id = 0x3f;
    full.serial_transaction_id = 0x08;
    full.dpi = DpiCaps{100, 30000, 4, 0x1f};
    full.polling = ModelRecord::Polling{{125, 1000}, 0xff};
    full.idle = IdleCaps{60, 900, 0x1f};
    full.battery = BatteryCaps{0x3f};
    full.lighting = ModelRecord::Lighting{
        {{"Matrix", 0x00}}, {EffectKind::Static}, 0x1f, LightingQuirks{std::nullopt, true}};
    ModelRecord bare;
    bare.name = "Bare";
    bare.vendor_id = 0x1532;
    bare.product_id = 0x00e1;
    const std::vector<ModelRecord> records{full, bare};
    const ModelsFile file = parse_models_file(models_file_text(records), FILE_NAME);
    EXPECT_EQ(file.problems, std::vector<std::string>{});
    EXPECT_EQ(file.records, records);
    const ModelsFile one = parse_models_file("[" + model_record_json(full) + "]", FILE_NAME);
    EXPECT_EQ(one.records, std::vector<ModelRecord>{full});
}

}  // namespace
}  // namespace vexil::session
