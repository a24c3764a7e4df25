// The file of added models: one table of files, valid and broken, with the
// problems each gives and the records that survive; and what the writer
// writes, read back.
#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <vexil/session.hpp>

#include "temp_dir.hpp"

namespace vexil::session {
namespace {

// Texts of model files go through the parser, the writer and the two edit functions, and the
// results are compared as records, exact problem messages or JSON entries. The parser takes the
// text and a file name separately, so most tests touch no disk and the name serves only as the
// prefix of messages. Parsing skips a bad record and keeps the others, while an edit refuses a
// text that is not a JSON array. The last test uses a real file, which AddedModelsFile loads into
// a HidContext on each refresh that finds a change.
constexpr std::string_view FILE_NAME = "/etc/vexil/mice.json";

// A record as a probe writes it, with fields replaced or added by `extra`
// (a JSON fragment put before the closing brace, without a leading comma).
std::string model(const std::string& name, const std::string& id, const std::string& extra = "") {
    // The name goes in as raw JSON, so callers pass its quotes and escapes themselves, as in
    // R"("A")"; the id is quoted here. That lets a case place an escaped newline in a name.
    return R"({"name":)" + name + R"(,"id":")" + id +
           R"(","interface":0,"firmware_transaction_id":31,"serial_transaction_id":31)" +
           (extra.empty() ? "" : "," + extra) + "}";
}

struct FileCase {
    const char* name;
    std::string text;
    // Compared in full and in order, so a record that loads when it should not fails the case too.
    std::vector<std::string> names;     // of the records that load, in order
    std::vector<std::string> problems;  // exactly
};

// Defined ahead of the tables that use it: objects at namespace scope in one file are initialised
// from top to bottom, and the tables build their messages from this string.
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

// A broken file and a broken record both end up in problems; neither makes the call itself fail.
TEST_P(ModelsFileTable, LoadsWhatPassesAndNamesWhatDoesNot) {
    const FileCase& c = GetParam();
    const ModelsFile file = parse_models_file(c.text, FILE_NAME);
    std::vector<std::string> names;
    for (const ModelRecord& record : file.records) names.push_back(record.name);
    EXPECT_EQ(names, c.names);
    // The messages are matched word for word, including the part that comes from the JSON library,
    // so a change in that library's wording shows up here.
    EXPECT_EQ(file.problems, c.problems);
}

INSTANTIATE_TEST_SUITE_P(Files, ModelsFileTable, testing::ValuesIn(FILE_CASES),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // and hold only letters, digits and underscores.
                             return std::string{info.param.name};
                         });

TEST(ModelsFile, ReadsEveryFieldOfARecord) {
    // Index 1 is the one_of_each_group case, whose record fills in each optional group.
    const ModelsFile file = parse_models_file(FILE_CASES[1].text, FILE_NAME);
    ASSERT_EQ(file.records.size(), 1U);
    const ModelRecord& r = file.records[0];
    EXPECT_EQ(r.vendor_id, 0x1532);
    EXPECT_EQ(r.product_id, 0x00e0);
    // JSON has no hexadecimal numbers, so the file's 31 is 0x1f here; likewise 63 is 0x3f and 255
    // is 0xff.
    EXPECT_EQ(r.dpi, (DpiCaps{100, 26000, 5, 0x1f}));
    EXPECT_EQ(r.polling, (ModelRecord::Polling{{125, 500, 1000}, 0x1f}));
    EXPECT_EQ(r.idle, (IdleCaps{60, 900, 0xff}));
    EXPECT_EQ(r.battery, BatteryCaps{0x1f});
    // Fatal, because the lines after it dereference the lighting group.
    ASSERT_TRUE(r.lighting);
    // The file gives zones by name alone, and the parser supplies the led ids: Logo becomes 0x04
    // and Scroll 0x01.
    EXPECT_EQ(r.lighting->zones, (std::vector<Zone>{{"Logo", 0x04}, {"Scroll", 0x01}}));
    EXPECT_EQ(r.lighting->effects, (std::vector<EffectKind>{EffectKind::Static, EffectKind::Spectrum}));
    EXPECT_EQ(r.lighting->transaction_id, 0x3f);
    EXPECT_TRUE(r.lighting->quirks.static_as_colour_row);
}

// What the writer writes, the reader reads back unchanged.
TEST(ModelsFile, WrittenRecordsReadBackTheSame) {
    ModelRecord full;
    // The last character takes two bytes in UTF-8, which checks that text outside ASCII survives
    // writing and reading.
    full.name = "Razer New \xc3\xa9";
    full.vendor_id = 0x1532;
    full.product_id = 0x00e0;
    full.interface = 1;
    // The two identity transaction ids differ from each other, so writing one in place of the
    // other would not go unnoticed.
    full.firmware_transaction_id = 0x3f;
    full.serial_transaction_id = 0x08;
    full.dpi = DpiCaps{100, 30000, 4, 0x1f};
    full.polling = ModelRecord::Polling{{125, 1000}, 0xff};
    full.idle = IdleCaps{60, 900, 0x1f};
    full.battery = BatteryCaps{0x3f};
    full.lighting = ModelRecord::Lighting{
        {{"Matrix", 0x00}}, {EffectKind::Static}, 0x1f, LightingQuirks{std::nullopt, true}};
    // Has none of the optional groups, so the writer must leave them out in a way the reader takes
    // as absent. The remaining members keep their defaults, which have to survive the trip too.
    ModelRecord bare;
    bare.name = "Bare";
    bare.vendor_id = 0x1532;
    bare.product_id = 0x00e1;
    const std::vector<ModelRecord> records{full, bare};
    const ModelsFile file = parse_models_file(models_file_text(records), FILE_NAME);
    // Checked ahead of the records, because a record the reader skipped would give its reason
    // here.
    EXPECT_EQ(file.problems, std::vector<std::string>{});
    EXPECT_EQ(file.records, records);
    // model_record_json yields one object without the array around it, so the brackets are added
    // by hand to make a file of it.
    const ModelsFile one = parse_models_file("[" + model_record_json(full) + "]", FILE_NAME);
    EXPECT_EQ(one.records, std::vector<ModelRecord>{full});
}

// Saving and forgetting edit the file's JSON: the entry of the record's ids
// is replaced or removed, and every other entry stays as it was, also one
// that does not load (a later release may read it, or its owner fix it).
struct EditCase {
    const char* name;
    // An empty text stands for a file that does not exist, and saving into it starts a new array.
    std::string before;
    bool save;                               // save NEW_RECORD, else forget 1532:00e0
    // Both sides are parsed and dumped again before they are compared, so spacing does not matter,
    // but the order of entries and of keys does.
    std::vector<std::string> entries_after;  // each entry, as compact JSON
    // Counts only what forgetting removes; it stays 0 for a save, even one that replaces an entry.
    std::size_t removed = 0;
    // Empty means the edit must succeed. Otherwise the message alone is checked, and entries_after
    // is not looked at.
    std::string problem;  // when the edit is refused
};

// Shares its ids with OLD_NEWEST but not its name, so the entries show whether the old record was
// replaced.
ModelRecord new_record() {
    return ModelRecord{.name = "Razer Newest",
                       .vendor_id = 0x1532,
                       .product_id = 0x00e0,
                       .dpi = std::nullopt,
                       .idle = std::nullopt,
                       .polling = std::nullopt,
                       .lighting = std::nullopt,
                       .battery = std::nullopt,
                       .firmware_transaction_id = 0x1f,
                       .serial_transaction_id = 0x1f};
}

// Built by the writer itself, so the expected entry follows the writer's own choice of keys and
// their order.
const std::string NEWEST = model_record_json(new_record());
const std::string OTHER = model(R"("Other")", "1532:00e1");
// Well-formed JSON that the parser would skip, for its unknown key among other things. An edit
// must carry it over untouched.
const std::string BROKEN = R"({"name":"Broken","id":"1532:00e2","wheel":true})";
// The id is written with a capital E, so finding this entry takes a comparison of the numbers and
// not of the text.
const std::string OLD_NEWEST = model(R"("Old")", "1532:00E0");

// clang-format off
const std::vector<EditCase> EDIT_CASES{
    {"save_into_no_file", "", true, {NEWEST}, 0, ""},
    {"save_into_blank_file", " \n", true, {NEWEST}, 0, ""},
    {"save_keeps_others_in_place", "[" + OTHER + "," + BROKEN + "]", true, {OTHER, BROKEN, NEWEST}, 0, ""},
    {"save_replaces_the_same_ids", "[" + BROKEN + "," + OLD_NEWEST + "," + OTHER + "]", true,
     {BROKEN, NEWEST, OTHER}, 0, ""},
    {"save_refuses_a_broken_file", "[{", true, {}, 0,
     P + ":1: not valid JSON: syntax error while parsing object key - unexpected end of input; "
         "expected string literal"},
    {"save_refuses_an_object", R"({"models":[]})", true, {}, 0, P + ": not a JSON array of models"},
    {"forget_removes_every_entry_of_the_ids", "[" + OLD_NEWEST + "," + BROKEN + "," + NEWEST + "]", false,
     {BROKEN}, 2, ""},
    {"forget_of_what_is_not_there", "[" + OTHER + "]", false, {OTHER}, 0, ""},
    {"forget_in_no_file", "", false, {}, 0, ""},
    {"forget_refuses_a_broken_file", "[1,", false, {}, 0,
     P + ":1: not valid JSON: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
};
// clang-format on

class ModelsFileEdits : public testing::TestWithParam<EditCase> {};

TEST_P(ModelsFileEdits, KeepEveryOtherEntryOrRefuseTheWholeFile) {
    const EditCase& c = GetParam();
    // Starts out holding an empty string, and one of the two branches below replaces it.
    std::expected<std::string, std::string> after;
    std::size_t removed = 0;
    if (c.save) {
        after = models_file_with(c.before, new_record(), FILE_NAME);
    } else {
        // Forgetting goes by ids alone; the name of the entry plays no part.
        auto edit = models_file_without(c.before, DeviceSelector{0x1532, 0x00e0}, FILE_NAME);
        if (edit) {
            removed = edit->removed;
            after = edit->text;
        } else {
            // The error is wrapped again so that saving and forgetting share the checks below.
            after = std::unexpected(edit.error());
        }
    }
    if (!c.problem.empty()) {
        // A refused edit yields no text at all, so there is nothing a caller could write over the
        // broken file.
        ASSERT_FALSE(after.has_value());
        EXPECT_EQ(after.error(), c.problem);
        return;
    }
    ASSERT_TRUE(after.has_value()) << after.error();
    // Forgetting 1532:00e0 from OLD_NEWEST, BROKEN, NEWEST gives 2, as both spellings of the id
    // match and BROKEN alone is left.
    EXPECT_EQ(removed, c.removed);
    // Holds for an empty result too: forgetting in no file still produces an array and a final
    // newline.
    EXPECT_TRUE(after->ends_with("]\n")) << *after;
    // The ordered variant keeps keys as they stand in the text. The plain json type sorts them,
    // which would hide an edit that reordered the keys of an entry it should leave alone.
    const auto json = nlohmann::ordered_json::parse(*after);
    std::vector<std::string> entries;
    for (const auto& entry : json) entries.push_back(entry.dump());
    std::vector<std::string> expected;
    for (const std::string& entry : c.entries_after)
        expected.push_back(nlohmann::ordered_json::parse(entry).dump());
    // Order counts: a replaced record keeps its place between its neighbours, and a new one goes
    // to the end.
    EXPECT_EQ(entries, expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, ModelsFileEdits, testing::ValuesIn(EDIT_CASES),
                         [](const testing::TestParamInfo<EditCase>& info) {
                             return std::string{info.param.name};
                         });

// A running program follows the file: read again only when it changed,
// silent while there is none, and a broken file costs only its own models.
TEST(AddedModelsFile, FollowsTheFileAsItChanges) {
    const vexil::test::TempDir dir;
    const std::filesystem::path path = dir.path() / "mice.json";
    Result<HidContext> hid = HidContext::create();
    ASSERT_TRUE(hid.has_value());
    // Created while the path does not exist yet, as when a program starts before any model has
    // been added.
    AddedModelsFile file(path);
    const auto added_names = [&] {
        std::vector<std::string> names;
        // The context may hold no set of added models, and the helper treats that like an empty
        // one.
        if (hid->added_models()) {
            for (const ModelRecord& record : hid->added_models()->records()) names.push_back(record.name);
        }
        return names;
    };

    EXPECT_EQ(file.refresh(*hid), std::vector<std::string>{}) << "no file is no problem";
    EXPECT_EQ(added_names(), std::vector<std::string>{});

    vexil::test::write_file(path, "[" + NEWEST + "]");
    EXPECT_EQ(file.refresh(*hid), std::vector<std::string>{});
    EXPECT_EQ(added_names(), std::vector<std::string>{"Razer Newest"});
    // The set itself is kept for the next comparison, since its names would be the same after a
    // needless second read.
    const auto first_set = hid->added_models();
    EXPECT_EQ(file.refresh(*hid), std::vector<std::string>{});
    EXPECT_EQ(hid->added_models(), first_set) << "an unchanged file is not read again";

    vexil::test::write_file(path, "[" + NEWEST + "," + OTHER + "]");
    (void)file.refresh(*hid);
    // A changed file replaces the whole set, and the new names come in file order.
    EXPECT_EQ(added_names(), (std::vector<std::string>{"Razer Newest", "Other"}));

    // Cut off after the comma, as a half-written file might be: the first record is complete, but
    // the text as a whole is not valid JSON.
    vexil::test::write_file(path, "[" + NEWEST + ",");
    const std::string name = path.string();
    EXPECT_EQ(
        file.refresh(*hid),
        std::vector<std::string>{name + ":1: not valid JSON: syntax error while parsing value - unexpected "
                                        "end of input; expected '[', '{', or a literal"});
    // The models loaded earlier are withdrawn and not kept from the last good read, and the
    // complete first record is not rescued either.
    EXPECT_EQ(added_names(), std::vector<std::string>{});
    // 1532:0084 is a built-in model, so it has to be found whatever the file holds.
    EXPECT_NE(find_model(*hid, 0x1532, 0x0084), nullptr) << "the built-in catalogue stays";

    std::filesystem::remove(path);
    // A directory at the path exists but cannot be read as a file, which is a problem to report,
    // unlike a missing file.
    std::filesystem::create_directory(path);
    EXPECT_EQ(file.refresh(*hid), std::vector<std::string>{name + ": cannot read: Is a directory"});

    std::filesystem::remove(path);
    // With the path gone the refresh is silent again, so the earlier error does not stick.
    EXPECT_EQ(file.refresh(*hid), std::vector<std::string>{});
    EXPECT_EQ(added_names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexil::session
