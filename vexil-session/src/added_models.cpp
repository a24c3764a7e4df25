// Following the models file while a program runs: read again when it
// changes, its records handed to the library, its problems logged.
#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

#include "vexil/session.hpp"

namespace vexil::session {

// Keeps the library's added models in step with a file on disk. refresh compares the file's time
// and size with those of the last read and, when they differ, passes the text from read_text_file
// through parse_models_file and hands the records to the library. Problems do not stop that
// handover; they are logged and returned.
std::expected<std::string, std::error_code> read_text_file(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return std::unexpected(error);
    // A folder or a device is no models file; reading one could block.
    if (std::filesystem::is_directory(status))
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (!std::filesystem::is_regular_file(status))
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::unexpected(std::make_error_code(std::errc::permission_denied));
    std::ostringstream text;
    // An empty file sets failbit on text, not on file, so it comes back as an empty string instead
    // of an error.
    text << file.rdbuf();
    if (file.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    return std::move(text).str();
}

std::vector<std::string> AddedModelsFile::refresh(HidContext& hid) {
    if (path_.empty()) return {};
    std::error_code error;
    std::optional<Stamp> stamp;
    const auto time = std::filesystem::last_write_time(path_, error);
    if (!error) {
        const auto size = std::filesystem::file_size(path_, error);
        if (!error) stamp = Stamp{time, size};
    }
    // Without read_, a first call with no file would find nullopt equal to nullopt and hand
    // nothing over. The stamp is taken before the text is read, so a write in between can still
    // show as a change next time.
    if (read_ && stamp == stamp_) return {};
    read_ = true;
    stamp_ = stamp;

    std::vector<std::string> problems;
    std::vector<ModelRecord> records;
    const std::string name = path_.string();
    if (auto text = read_text_file(path_)) {
        ModelsFile file = parse_models_file(*text, name);
        records = std::move(file.records);
        problems = std::move(file.problems);
    } else if (text.error() != std::errc::no_such_file_or_directory) {
        problems.push_back(fmt::format("{}: cannot read: {}", name, text.error().message()));
    }
    const auto logger = spdlog::get(std::string{SESSION_LOG_TARGET});
    for (const std::string& problem : problems) {
        if (logger) logger->warn("{}", problem);
    }
    // Reached with no records too: nullptr then takes the place of what an earlier read handed
    // over.
    hid.set_added_models(records.empty() ? nullptr : std::make_shared<const AddedModels>(std::move(records)));
    return problems;
}

}  // namespace vexil::session
