// The models file on a POSIX system: one file for the whole machine, in
// /etc, which every user reads and only root writes.
#include <cstdlib>

#include "vexil/session.hpp"

namespace vexil::session {

std::filesystem::path models_file_path() {
    if (const char* named = std::getenv(MODELS_FILE_ENV); named != nullptr && *named != '\0') return named;
    return "/etc/vexil/mice.json";
}

}  // namespace vexil::session
