/*
 * Edits the models file and loads its records into the hid context. save_model and run_forget
 * share one path: find the file, read its text, compute the new text in memory, then hand that to
 * write_models, which replaces the file and grants access to the records in it. Errors found
 * before write_models leave the file untouched. The success line is printed last, once both the
 * write and the grant have returned 0.
 */
#include "models_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vexil/session.hpp>

#include "file_writing.hpp"
#include "output.hpp"
#include "platform_commands.hpp"

namespace vexil::cli {
namespace {

// The models file's text now; empty when there is none yet.
std::expected<std::string, std::string> current_text(const std::filesystem::path& path) {
    // A missing file counts as empty text, so the first save can create it. Any other read error
    // is passed up, because treating it as empty would let a save replace entries that could not
    // be read.
    auto text = session::read_text_file(path);
    if (text) return std::move(*text);
    if (text.error() == std::errc::no_such_file_or_directory) return std::string{};
    return std::unexpected(fmt::format("cannot read {}: {}", path.string(), text.error().message()));
}

std::string cannot_write(const std::filesystem::path& path, std::error_code error) {
    std::string message = fmt::format("cannot write {}: {}", path.string(), error.message());
    // EACCES and EPERM both mean a lack of rights, so both add the advice about root.
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        message += ". The models file is the system's: run the command as root";
    return message;
}

// Writes the new text in place of the file, then grants access to what it
// now holds. The file's folder is made when missing (readable by all).
int write_models(const std::filesystem::path& path, const std::string& text, std::string_view command,
                 std::ostream& out, std::ostream& err) {
    // A bare file name has an empty parent path, which create_directories would reject;
    // "models.json" therefore gives ".".
    const std::filesystem::path dir =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path{"."};
    std::error_code error;
    // True only when the folder was newly made, so the permissions of an existing folder are not
    // changed. They are set explicitly because the umask may have narrowed them, and a failure
    // there lands in the same error check below.
    if (std::filesystem::create_directories(dir, error)) {
        std::filesystem::permissions(dir,
                                     std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec,
                                     error);
    }
    if (error) {
        fmt::print(err, "Error: {}\n", cannot_write(path, error));
        return FAILURE;
    }
    const auto written = write_file_atomically(dir, path.filename().string(), text);
    if (!written) {
        fmt::print(err, "Error: {}\n", cannot_write(path, written.error()));
        return FAILURE;
    }
    // The new file is already in place here, so a failed sync is a warning and the grant still
    // goes ahead.
    if (written->sync_error) {
        fmt::print(err, "Warning: cannot sync {}: {}. The file is in place, but a crash may undo it.\n",
                   dir.string(), written->sync_error->message());
    }
    // Only the records that load get access: the same ones every program uses.
    const session::ModelsFile models = session::parse_models_file(text, path.string());
    // A failed grant gives the caller a non-zero status although the file has already been
    // replaced.
    return grant_added_models_access(models.records, command, out, err);
}

// The models file's place, or why there is none.
std::expected<std::filesystem::path, std::string> models_file() {
    std::filesystem::path path = session::models_file_path();
    if (path.empty())
        return std::unexpected(fmt::format("no place for the models file: set {}", session::MODELS_FILE_ENV));
    return path;
}

}  // namespace

Result<HidContext> hid_with_added_models() {
    Result<HidContext> hid = HidContext::create();
    // The result of the refresh is dropped on purpose: a problem with the models file still leaves
    // a context with the built-in catalogue.
    if (hid) (void)session::AddedModelsFile(session::models_file_path()).refresh(*hid);
    return hid;
}

int save_model(const ModelRecord& record, std::ostream& out, std::ostream& err) {
    const auto path = models_file();
    if (!path) {
        fmt::print(err, "Error: {}\n", path.error());
        return FAILURE;
    }
    const auto current = current_text(*path);
    // A read error and an edit error end up in the same expected, so one check below reports
    // either before anything is written.
    auto text = current ? session::models_file_with(*current, record, path->string())
                        : std::unexpected(current.error());
    if (!text) {
        fmt::print(err, "Error: {}; nothing was written\n", text.error());
        return FAILURE;
    }
    // The command line that repeats this save, passed along for the access step.
    const std::string command =
        fmt::format("vexil probe {} --save", vid_pid_text(record.vendor_id, record.product_id));
    if (const int status = write_models(*path, *text, command, out, err); status != 0) return status;
    fmt::print(out, "Added {} ({}) to {}\n", record.name, vid_pid_text(record.vendor_id, record.product_id),
               path->string());
    return 0;
}

int run_forget(const ForgetCommand& command, std::ostream& out, std::ostream& err) {
    const std::string id = vid_pid_text(command.device.vendor_id, command.device.product_id);
    const auto path = models_file();
    if (!path) {
        fmt::print(err, "Error: {}\n", path.error());
        return FAILURE;
    }
    const auto current = current_text(*path);
    auto edit = current ? session::models_file_without(*current, command.device, path->string())
                        : std::unexpected(current.error());
    if (!edit) {
        fmt::print(err, "Error: {}; nothing was written\n", edit.error());
        return FAILURE;
    }
    // Checked before writing, so forgetting an unknown id neither rewrites the file nor touches
    // the access rule.
    if (edit->removed == 0) {
        fmt::print(err, "Error: {} is not an added model in {}\n", id, path->string());
        return FAILURE;
    }
    if (const int status = write_models(*path, edit->text, "vexil forget " + id, out, err); status != 0)
        return status;
    fmt::print(out, "Removed {} from {}\n", id, path->string());
    return 0;
}

}  // namespace vexil::cli
