// Changing the models file: `vexil probe --save` and `vexil forget`.
#pragma once

#include <iosfwd>
#include <vexil/hid.hpp>

#include "command_line.hpp"

namespace vexil::cli {

// hidapi, with the models file's records added to the built-in catalogue
// (its problems logged on stderr).
[[nodiscard]] Result<HidContext> hid_with_added_models();

// Puts the record into the models file (in place of one of the same ids),
// keeping every other entry as it stands, by writing a new file and
// renaming it over the old; then gives the local user access to the added
// models. An unreadable file, or one that is not a JSON array, is left as
// it is and nothing is written. Returns the exit status.
[[nodiscard]] int save_model(const ModelRecord& record, std::ostream& out, std::ostream& err);

// Removes the model's entries from the models file the same way; exit 1
// when it held none.
[[nodiscard]] int run_forget(const ForgetCommand& command, std::ostream& out, std::ostream& err);

}  // namespace vexil::cli
